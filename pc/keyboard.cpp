#include "pc/keyboard.h"

#include <cctype>

namespace pc {

bool KeyBuffer::push(uint8_t ascii, uint8_t scan) {
    if (words_.size() >= kCapacity) return false;
    words_.push_back({ascii, scan});
    return true;
}

int KeyBuffer::read() {
    if (pending_scan_ >= 0) {
        const int s = pending_scan_;
        pending_scan_ = -1;
        return s;
    }
    if (words_.empty()) return -1;
    const Word w = words_.front();
    words_.pop_front();
    if (w.ascii == 0) pending_scan_ = w.scan;
    return w.ascii;
}

void KeyBuffer::clear() {
    words_.clear();
    pending_scan_ = -1;
}

uint8_t scancode_for_ascii(uint8_t ascii, bool* shifted) {
    // Rows of the US layout in set-1 order: unshifted and shifted characters.
    struct Row {
        uint8_t first;
        const char* plain;
        const char* shift;
    };
    static constexpr Row rows[] = {
        {0x02, "1234567890-=", "!@#$%^&*()_+"},
        {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
        {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    };
    if (shifted) *shifted = false;
    switch (ascii) {
        case 27: return 0x01;
        case 8: return 0x0E;
        case 9: return 0x0F;
        case 13: case 10: return 0x1C;
        case ' ': return 0x39;
        default: break;
    }
    for (const Row& row : rows) {
        for (int i = 0; row.plain[i] != '\0'; ++i) {
            if (static_cast<uint8_t>(row.plain[i]) == ascii) return static_cast<uint8_t>(row.first + i);
            if (static_cast<uint8_t>(row.shift[i]) == ascii) {
                if (shifted) *shifted = true;
                return static_cast<uint8_t>(row.first + i);
            }
        }
    }
    if (ascii >= 1 && ascii <= 26) return scancode_for_ascii(static_cast<uint8_t>('a' + ascii - 1));  // Ctrl+letter
    return 0;
}

}  // namespace pc
