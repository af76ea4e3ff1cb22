#include "gfx/util/numeric.h"

#include <cmath>

namespace gfx {

namespace {

constexpr float kOne = 255.0f;

// Results are 16-bit patterns; the conversion to signed is modular in C++20.
constexpr int16_t low16(uint32_t v) {
    return static_cast<int16_t>(static_cast<uint16_t>(v));
}

struct Division {
    uint16_t quotient, remainder;
};

// The 8086's unsigned DIV. It raised a divide-error interrupt on a zero
// divisor, which ended the program; here a zero divisor gives quotient 0, so a
// loop that divides until the quotient is 0 still ends, and keeps the identity
// dividend = quotient × divisor + remainder.
constexpr Division divide(int16_t dividendo, int16_t divisore) {
    const auto n = static_cast<uint16_t>(dividendo);
    const auto d = static_cast<uint16_t>(divisore);
    if (d == 0) return {0, n};
    return {static_cast<uint16_t>(n / d), static_cast<uint16_t>(n % d)};
}

}  // namespace

float fixed2float(int16_t x) {
    return static_cast<float>(x) / kOne;
}

int16_t float2fixed(float x) {
    // A float's 24-bit mantissa times 255 fits a double's 53 bits, so the
    // product, the truncation and the reduction modulo 65536 below are all
    // exact and untouched by the rounding mode. That gives the true low 16
    // bits of the truncated product for every finite x, however large.
    // NaN and ±infinity have no integer to take bits from: 0.
    if (!std::isfinite(x)) return 0;
    const double product = std::trunc(static_cast<double>(x) * static_cast<double>(kOne));
    double low = std::fmod(product, 65536.0);  // exact; keeps the sign of product
    if (low < 0) low += 65536.0;               // exact: 0 < low + 65536 < 65536
    return low16(static_cast<uint32_t>(low));
}

int16_t char_to_int(int8_t num) {
    return static_cast<uint8_t>(num - 48);
}

int8_t int_to_char(int16_t num) {
    return static_cast<int8_t>(static_cast<uint8_t>(num + 48));
}

int16_t divres(int16_t dividendo, int16_t divisore) {
    return low16(uint32_t{divide(dividendo, divisore).remainder} + 48u);
}

int16_t divris(int16_t dividendo, int16_t divisore) {
    return low16(divide(dividendo, divisore).quotient);
}

}  // namespace gfx
