#include "pc/keyboard.h"

#include <cctype>

namespace pc {

void KeyboardController::deliver(uint8_t code, uint64_t now_ns) {
    if (code == scan::kExtended) {
        // Shown with the byte it prefixes: the port holds only one, and no read
        // comes between the two bytes of one key.
        if (prefix_pending_) latest_ = scan::kExtended;  // two in a row: the first stands alone
        prefix_pending_ = true;
        return;
    }
    const bool prefixed = prefix_pending_;
    prefix_pending_ = false;
    const bool breaks_latest =
        (code & scan::kBreak) != 0 && (code & 0x7F) == latest_ && prefixed == latest_prefixed_;
    if (breaks_latest && !latest_read_ && now_ns - latest_at_ns_ < kSampleNs) {
        held_ = true;
        held_code_ = code;
        return;
    }
    held_ = false;
    latest_ = code;
    latest_prefixed_ = prefixed;
    latest_read_ = false;
    latest_at_ns_ = now_ns;
}

uint8_t KeyboardController::read_p60() {
    const uint8_t shown = prefix_pending_ ? scan::kExtended : latest_;
    latest_read_ = true;
    if (held_ && !prefix_pending_) {
        // The make has been seen once: its release is the port's byte from now on.
        held_ = false;
        latest_ = held_code_;
    }
    return shown;
}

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

}  // namespace pc
