#include "host/sdl2/key_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// Keys by USB HID usage (keyboard page), which is what SDL scancodes are.
enum Hid : int {
    kA = 4,
    kZ = 29,
    k1 = 30,
    k0 = 39,
    kEnter = 40,
    kEsc = 41,
    kBackspace = 42,
    kTab = 43,
    kSpace = 44,
    kEquals = 46,
    kF1 = 58,
    kF10 = 67,
    kHome = 74,
    kDelete = 76,
    kRight = 79,
    kUp = 82,
    kKpDivide = 84,
    kKpMinus = 86,
    kKpPlus = 87,
    kKpEnter = 88,
    kKp7 = 95,
    kLeftCtrl = 224,
    kLeftShift = 225,
    kRightCtrl = 228,
    kRightAlt = 230,
};

TEST(KeyTranslation, KeysGiveTheirSet1CodesWithE0BeforeTheEnhancedOnes) {
    struct Case {
        int hid;
        uint8_t code;
        bool extended;
    };
    const Case cases[] = {
        {kA, 0x1E, false},         {kZ, 0x2C, false},         {k1, 0x02, false},
        {k0, 0x0B, false},         {kEnter, 0x1C, false},     {kEsc, 0x01, false},
        {kBackspace, 0x0E, false}, {kTab, 0x0F, false},       {kSpace, 0x39, false},
        {kEquals, 0x0D, false},    {kF1, 0x3B, false},        {kF10, 0x44, false},
        {kKpMinus, 0x4A, false},   {kKpPlus, 0x4E, false},    {kKp7, 0x47, false},
        {kLeftCtrl, 0x1D, false},  {kLeftShift, 0x2A, false}, {kKpEnter, 0x1C, true},
        {kKpDivide, 0x35, true},   {kRightCtrl, 0x1D, true},  {kRightAlt, 0x38, true},
        {kHome, 0x47, true},       {kDelete, 0x53, true},     {kRight, 0x4D, true},
        {kUp, 0x48, true},
    };
    for (const Case& c : cases) {
        const pc::Set1Key k = set1_key(c.hid);
        EXPECT_EQ(k.code, c.code) << "HID " << c.hid;
        EXPECT_EQ(k.extended, c.extended) << "HID " << c.hid;
    }
    EXPECT_EQ(set1_key(0).code, 0) << "no key";
    EXPECT_EQ(set1_key(-1).code, 0);
    EXPECT_EQ(set1_key(100000).code, 0);
}

// The whole table against the keyboard's set-1 chart, written in scan-code
// order with each key's USB HID usage; every other usage has no PC key.
TEST(KeyTranslation, EveryKeyMatchesTheSet1Chart) {
    struct ChartKey {
        uint8_t code;
        bool extended;
        int hid;
    };
    static constexpr ChartKey kChart[] = {
        {0x01, false, 41},  // Esc
        {0x02, false, 30},  {0x03, false, 31},
        {0x04, false, 32},  {0x05, false, 33},
        {0x06, false, 34},  {0x07, false, 35},
        {0x08, false, 36},  {0x09, false, 37},
        {0x0A, false, 38},  {0x0B, false, 39},  // 1..9 0
        {0x0C, false, 45},  {0x0D, false, 46},
        {0x0E, false, 42},  {0x0F, false, 43},  // - = Backspace Tab
        {0x10, false, 20},  {0x11, false, 26},
        {0x12, false, 8},   {0x13, false, 21},
        {0x14, false, 23},  // Q W E R T
        {0x15, false, 28},  {0x16, false, 24},
        {0x17, false, 12},  {0x18, false, 18},
        {0x19, false, 19},  // Y U I O P
        {0x1A, false, 47},  {0x1B, false, 48},
        {0x1C, false, 40},  {0x1D, false, 224},  // [ ] Enter LCtrl
        {0x1E, false, 4},   {0x1F, false, 22},
        {0x20, false, 7},   {0x21, false, 9},
        {0x22, false, 10},  // A S D F G
        {0x23, false, 11},  {0x24, false, 13},
        {0x25, false, 14},  {0x26, false, 15},  // H J K L
        {0x27, false, 51},  {0x28, false, 52},
        {0x29, false, 53},  {0x2A, false, 225},  // ; ' ` LShift
        {0x2B, false, 49},  {0x2B, false, 50},   // backslash, and the ISO key beside Enter
        {0x2C, false, 29},  {0x2D, false, 27},
        {0x2E, false, 6},   {0x2F, false, 25},
        {0x30, false, 5},                       // Z X C V B
        {0x31, false, 17},  {0x32, false, 16},  // N M
        {0x33, false, 54},  {0x34, false, 55},
        {0x35, false, 56},  {0x36, false, 229},  // , . / RShift
        {0x37, false, 85},  {0x38, false, 226},
        {0x39, false, 44},  {0x3A, false, 57},  // KP* LAlt Space Caps
        {0x3B, false, 58},  {0x3C, false, 59},
        {0x3D, false, 60},  {0x3E, false, 61},
        {0x3F, false, 62},  // F1..F5
        {0x40, false, 63},  {0x41, false, 64},
        {0x42, false, 65},  {0x43, false, 66},
        {0x44, false, 67},                      // F6..F10
        {0x45, false, 83},  {0x46, false, 71},  // Num Lock, Scroll Lock
        {0x47, false, 95},  {0x48, false, 96},
        {0x49, false, 97},  {0x4A, false, 86},  // KP7 KP8 KP9 KP-
        {0x4B, false, 92},  {0x4C, false, 93},
        {0x4D, false, 94},  {0x4E, false, 87},  // KP4 KP5 KP6 KP+
        {0x4F, false, 89},  {0x50, false, 90},
        {0x51, false, 91},  {0x52, false, 98},
        {0x53, false, 99},  // KP1 2 3 0 .
        {0x56, false, 100}, {0x57, false, 68},
        {0x58, false, 69},  // ISO backslash, F11, F12
        {0x1C, true, 88},   {0x1D, true, 228},
        {0x35, true, 84},   {0x38, true, 230},  // KP Enter RCtrl KP/ RAlt
        {0x47, true, 74},   {0x48, true, 82},
        {0x49, true, 75},                      // Home Up PgUp
        {0x4B, true, 80},   {0x4D, true, 79},  // Left Right
        {0x4F, true, 77},   {0x50, true, 81},
        {0x51, true, 78},   {0x52, true, 73},
        {0x53, true, 76},  // End Down PgDn Ins Del
        {0x5B, true, 227},  {0x5C, true, 231},
        {0x5D, true, 101},  // left and right Windows keys, Menu
    };
    std::vector<pc::Set1Key> want(1024, pc::Set1Key{0, false});
    for (const ChartKey& k : kChart) want[static_cast<size_t>(k.hid)] = {k.code, k.extended};
    for (int hid = 0; hid < static_cast<int>(want.size()); ++hid) {
        const pc::Set1Key got = set1_key(hid);
        EXPECT_EQ(got.code, want[static_cast<size_t>(hid)].code) << "HID " << hid;
        EXPECT_EQ(got.extended, want[static_cast<size_t>(hid)].extended) << "HID " << hid;
    }
}

TEST(KeyTranslation, KeysThatDecideTheirOwnAsciiCodeGiveItOtherKeysLeaveItToTheText) {
    struct Case {
        int hid, keycode;
        bool ctrl;
        int ascii;
    };
    const Case cases[] = {
        {kEsc, 27, false, 27},
        {kEnter, 13, false, 13},
        {kKpEnter, 13, false, 13},
        {kBackspace, 8, false, 8},
        {kTab, 9, false, 9},
        {kA, 'a', true, 1},
        {kZ, 'z', true, 26},
        {kA, 'q', true, 17},  // the layout's letter (AZERTY puts Q
                              // there), not the position
        {kF1, 0, false, 0},
        {kRight, 0, false, 0},
        {kHome, 0, false, 0},
        {kDelete, 127, false, 0},
        {kA, 'a', false, -1},
        {kSpace, ' ', false, -1},
        {kKpPlus, '+', false, -1},
        {kKpDivide, '/', false, -1},
        {kLeftShift, 0, false, -1},
        {kRightCtrl, 0, true, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keydown_ascii(c.hid, c.keycode, c.ctrl), c.ascii) << "HID " << c.hid;
    }
}

}  // namespace
}  // namespace host
