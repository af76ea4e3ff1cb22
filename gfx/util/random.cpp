#include "gfx/util/random.h"

#include "pc/dos.h"

namespace gfx {

void randomize() {
    dos::srand(static_cast<uint16_t>(dos::time()));
}

int16_t random(int16_t num) {
    // |32767 × num| < 2^30: the 32-bit product cannot overflow, and / truncates
    // toward zero as the 16-bit runtime's signed long division did.
    const int32_t product = int32_t{dos::rand()} * num;
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(product / 32768)));
}

}  // namespace gfx
