#include "gfx/effects/fire_pass.h"

#include <cstring>

#include "gfx/simd/dispatch.h"

namespace gfx::detail {

namespace {

constexpr uint8_t kHeatCeiling = 220;

inline uint8_t next_heat(uint8_t* p, uint32_t row, uint8_t max_height, uint8_t cooling, uint8_t heating) {
    const auto sum = static_cast<uint16_t>(p[1] + p[row - 1] + p[row] + p[row + 1]);
    const auto v = static_cast<uint8_t>(sum >> 2);
    if (v < max_height && v != 0) return static_cast<uint8_t>(v - cooling);
    if (v < kHeatCeiling) return static_cast<uint8_t>(v + heating);
    return v;
}

}  // namespace

void fire_pass_bytewise(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height, uint8_t cooling,
                        uint8_t heating) {
    for (uint32_t x = 0; x < pixels; ++x) field[x] = next_heat(field + x, row, max_height, cooling, heating);
}

#if WAVE_HAVE_VECTOR_EXTENSIONS

namespace {
constexpr uint32_t kLanes = 32;
using Bytes = uint8_t __attribute__((vector_size(kLanes)));
using Words = uint16_t __attribute__((vector_size(2 * kLanes)));

}  // namespace

// Each block of 32 pixels loads all its neighbours before it stores: the
// neighbours lie at x + 1 or beyond, so they are the bytes the byte loop would
// read there, not yet rewritten.
WAVE_VECTOR_CLONES
void fire_pass(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height, uint8_t cooling, uint8_t heating) {
    const Bytes max_v = Bytes{} + max_height;
    const Bytes cool_v = Bytes{} + cooling;
    const Bytes heat_v = Bytes{} + heating;
    const Bytes ceiling_v = Bytes{} + kHeatCeiling;
    uint32_t x = 0;
    for (; x + kLanes <= pixels; x += kLanes) {
        uint8_t* p = field + x;
        Bytes n[4];  // the four neighbours of the block
        std::memcpy(&n[0], p + 1, sizeof(Bytes));
        std::memcpy(&n[1], p + row - 1, sizeof(Bytes));
        std::memcpy(&n[2], p + row, sizeof(Bytes));
        std::memcpy(&n[3], p + row + 1, sizeof(Bytes));
        const Words sum = __builtin_convertvector(n[0], Words) + __builtin_convertvector(n[1], Words) +
                          __builtin_convertvector(n[2], Words) + __builtin_convertvector(n[3], Words);
        const Bytes v = __builtin_convertvector(sum >> 2, Bytes);
        const Bytes cools = reinterpret_cast<Bytes>((v < max_v) & (v != 0));
        const Bytes heats = reinterpret_cast<Bytes>(v < ceiling_v) & ~cools;
        const Bytes out = v - (cool_v & cools) + (heat_v & heats);
        std::memcpy(p, &out, sizeof out);
    }
    fire_pass_bytewise(field + x, pixels - x, row, max_height, cooling, heating);
}

#else

void fire_pass(uint8_t* field, uint32_t pixels, uint32_t row, uint8_t max_height, uint8_t cooling, uint8_t heating) {
    fire_pass_bytewise(field, pixels, row, max_height, cooling, heating);
}

#endif

}  // namespace gfx::detail
