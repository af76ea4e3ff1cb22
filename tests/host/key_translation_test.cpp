#include "host/sdl2/key_translation.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

// Keys by USB HID usage (keyboard page), which is what SDL scancodes are.
enum Hid : int {
    kA = 4, kZ = 29, k1 = 30, k0 = 39, kEnter = 40, kEsc = 41, kBackspace = 42, kTab = 43, kSpace = 44,
    kEquals = 46, kF1 = 58, kF10 = 67, kHome = 74, kDelete = 76, kRight = 79, kUp = 82, kKpDivide = 84,
    kKpMinus = 86, kKpPlus = 87, kKpEnter = 88, kKp7 = 95, kLeftCtrl = 224, kLeftShift = 225,
    kRightCtrl = 228, kRightAlt = 230,
};

TEST(KeyTranslation, KeysGiveTheirSet1CodesWithE0BeforeTheEnhancedOnes) {
    struct Case {
        int hid;
        uint8_t code;
        bool extended;
    };
    const Case cases[] = {
        {kA, 0x1E, false},       {kZ, 0x2C, false},        {k1, 0x02, false},        {k0, 0x0B, false},
        {kEnter, 0x1C, false},   {kEsc, 0x01, false},      {kBackspace, 0x0E, false}, {kTab, 0x0F, false},
        {kSpace, 0x39, false},   {kEquals, 0x0D, false},   {kF1, 0x3B, false},       {kF10, 0x44, false},
        {kKpMinus, 0x4A, false}, {kKpPlus, 0x4E, false},   {kKp7, 0x47, false},      {kLeftCtrl, 0x1D, false},
        {kLeftShift, 0x2A, false},
        {kKpEnter, 0x1C, true},  {kKpDivide, 0x35, true},  {kRightCtrl, 0x1D, true}, {kRightAlt, 0x38, true},
        {kHome, 0x47, true},     {kDelete, 0x53, true},    {kRight, 0x4D, true},     {kUp, 0x48, true},
    };
    for (const Case& c : cases) {
        const Set1Key k = set1_key(c.hid);
        EXPECT_EQ(k.code, c.code) << "HID " << c.hid;
        EXPECT_EQ(k.extended, c.extended) << "HID " << c.hid;
    }
    EXPECT_EQ(set1_key(0).code, 0) << "no key";
    EXPECT_EQ(set1_key(-1).code, 0);
    EXPECT_EQ(set1_key(100000).code, 0);
}

TEST(KeyTranslation, KeysThatDecideTheirOwnAsciiCodeGiveItOtherKeysLeaveItToTheText) {
    struct Case {
        int hid, keycode;
        bool ctrl;
        int ascii;
    };
    const Case cases[] = {
        {kEsc, 27, false, 27},      {kEnter, 13, false, 13},  {kKpEnter, 13, false, 13},
        {kBackspace, 8, false, 8},  {kTab, 9, false, 9},
        {kA, 'a', true, 1},         {kZ, 'z', true, 26},
        {kA, 'q', true, 17},        // the layout's letter (AZERTY puts Q there), not the position
        {kF1, 0, false, 0},         {kRight, 0, false, 0},    {kHome, 0, false, 0},  {kDelete, 127, false, 0},
        {kA, 'a', false, -1},       {kSpace, ' ', false, -1}, {kKpPlus, '+', false, -1},
        {kKpDivide, '/', false, -1}, {kLeftShift, 0, false, -1}, {kRightCtrl, 0, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keydown_ascii(c.hid, c.keycode, c.ctrl), c.ascii) << "HID " << c.hid;
    }
}

}  // namespace
}  // namespace pc
