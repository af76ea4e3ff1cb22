/*
 * Pins down the edge behaviour of the small numeric helpers: conversion between 16-bit values and
 * floats in units of 1/255, digit characters, and unsigned division. Tables pair each input with
 * its exact result, mostly where values truncate or wrap. The helpers are called independently of
 * one another.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <limits>

#include "gfx/util/numeric.h"
#include "tests/support/headless_machine.h"

namespace {

class NumericHelpers : public testing_support::HeadlessMachine {};

TEST_F(NumericHelpers, Fixed2FloatDividesBy255KeepingTheFraction) {
    const struct {
        int16_t x;
        float expected;
    } cases[] = {{255, 1.0f},
                 {-255, -1.0f},
                 {0, 0.0f},
                 {1, 1.0f / 255.0f},
                 {128, 128.0f / 255.0f},
                 {32767, 32767.0f / 255.0f},
                 {-32768, -32768.0f / 255.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(gfx::fixed2float(c.x), c.expected) << c.x;
}

// The value is multiplied by 255, truncated toward zero, then cut to 16 bits: 200 gives 51000, and
// 51000 - 65536 = -14536. The product needs more precision than a float has: 25500127.5 would
// round to 25500128 and give 6624 instead of 6623.
TEST_F(NumericHelpers, Float2FixedTruncatesAndKeepsTheLow16Bits) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float x;
        int16_t expected;
    } cases[] = {
        {0.5f, 127},  // 127.5, not rounded up
        {-0.5f, -127},
        {1.0f, 255},
        {-1.0f, -255},
        {0.0f, 0},
        {-0.003f, 0},       // -0.765 truncates to 0
        {200.0f, -14536},   // 51000 wrapped
        {128.6f, -32743},   // 32793 wrapped
        {100000.5f, 6623},  // 25500127, beyond 16 bits
        {-100000.5f, -6623},
        {16777218.0f, 510},  // 4278190590, beyond 32 bits: still its low 16 bits
        {-16777218.0f, -510},
        {FLT_MAX, 0},  // a multiple of 2^104
        {kInf, 0},     // no integer: 0
        {-kInf, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx::float2fixed(c.x), c.expected) << c.x;
}

TEST_F(NumericHelpers, Float2FixedIgnoresTheRoundingMode) {
    const int saved = std::fegetround();
    for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        // Results are stored first and checked after the mode is restored, so the assertions do
        // not run under a changed rounding mode. Rounding 127.5 upward would give 128.
        const int16_t plus = gfx::float2fixed(0.5f), minus = gfx::float2fixed(-0.5f),
                      big = gfx::float2fixed(100000.5f);
        std::fesetround(saved);
        EXPECT_EQ(plus, 127) << mode;
        EXPECT_EQ(minus, -127) << mode;
        EXPECT_EQ(big, 6623) << mode;
    }
}

TEST_F(NumericHelpers, DigitCharactersAndValuesWrapOn8Bits) {
    // Subtracts 48 and keeps 8 bits as a non-negative value: '/' is 47, so -1 becomes 255, and
    // -128 - 48 = -176 becomes 80.
    const struct {
        int8_t c;
        int16_t value;
    } to_int[] = {{'0', 0}, {'9', 9}, {'/', 255}, {'A', 17}, {0, 208}, {-128, 80}, {127, 79}};
    for (const auto& t : to_int) EXPECT_EQ(gfx::char_to_int(t.c), t.value) << int{t.c};

    // Adds 48 and keeps the low 8 bits, read as signed: 207 + 48 = 255 comes back as -1, and 256
    // acts like 0.
    const struct {
        int16_t value;
        int8_t c;
    } to_char[] = {{0, '0'}, {9, '9'},  {10, ':'},     {256, '0'},
                   {-48, 0}, {207, -1}, {-32768, '0'}, {32767, 47}};
    for (const auto& t : to_char) EXPECT_EQ(gfx::int_to_char(t.value), t.c) << t.value;
}

// divres returns the remainder plus 48, a digit character when the divisor is 10; divris returns
// the quotient. Both read their arguments as unsigned, so -32768 / 256 is 32768 / 256 = 128.
TEST_F(NumericHelpers, DivisionIsUnsigned16Bit) {
    const struct {
        int16_t dividendo, divisore;
        int16_t divres, divris;
    } cases[] = {
        {1234, 10, 52, 123},  // '4'
        {-1, 10, 53, 6553},   // 65535: '5'
        {9, 10, 57, 0},
        {-1, 1, 48, -1},                  // quotient 65535 in 16 bits
        {1000, -1, 1048, 0},              // divisore 65535
        {-2, -1, 48 + 65534 - 65536, 0},  // remainder 65534, + 48 wraps
        {-32768, 256, 48, 128},
        // A zero divisor: quotient 0, the dividend as remainder.
        {1234, 0, 1282, 0},
        {0, 0, 48, 0},
        {-1, 0, 47, 0},  // 65535 + 48 wraps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dividendo << " / " << c.divisore);
        EXPECT_EQ(gfx::divres(c.dividendo, c.divisore), c.divres);
        EXPECT_EQ(gfx::divris(c.dividendo, c.divisore), c.divris);
    }
}

}  // namespace
