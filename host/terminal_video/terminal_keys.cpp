/*
 * Decodes a terminal's byte stream into PC scancodes and keystrokes. feed passes ordinary bytes on
 * at once, but gathers everything from an ESC on in pending_ and calls parse after each byte,
 * which delivers a key as soon as the sequence is complete. tick calls parse again once the
 * timeout has passed, to settle a sequence that got no further. Both must be called with times
 * from the same clock.
 */
#include "host/terminal_video/terminal_keys.h"

#include <cstdlib>

#include "host/terminal/terminal_input.h"
#include "pc/keyboard.h"

namespace host {

namespace {

constexpr char kEsc = 0x1B;

using SequenceKey = pc::Set1Key;

constexpr SequenceKey kUp = pc::key("ArrowUp"), kDown = pc::key("ArrowDown"),
                      kRight = pc::key("ArrowRight"), kLeft = pc::key("ArrowLeft"),
                      kHome = pc::key("Home"), kEnd = pc::key("End");
constexpr SequenceKey kNone{};
constexpr SequenceKey kEnter = pc::key("Enter"), kBackspace = pc::key("Backspace");

SequenceKey function_key(int n) {  // F1..F12
    static constexpr SequenceKey kF[] = {pc::key("F1"),  pc::key("F2"),  pc::key("F3"),
                                         pc::key("F4"),  pc::key("F5"),  pc::key("F6"),
                                         pc::key("F7"),  pc::key("F8"),  pc::key("F9"),
                                         pc::key("F10"), pc::key("F11"), pc::key("F12")};
    return n >= 1 && n <= 12 ? kF[n - 1] : kNone;
}

// The key of "ESC O x" (SS3) or the final byte of a CSI sequence without a number.
SequenceKey letter_key(char final) {
    switch (final) {
        case 'A': return kUp;
        case 'B': return kDown;
        case 'C': return kRight;
        case 'D': return kLeft;
        case 'H': return kHome;
        case 'F': return kEnd;
        case 'P': return function_key(1);
        case 'Q': return function_key(2);
        case 'R': return function_key(3);
        case 'S': return function_key(4);
        default: return kNone;
    }
}

// "ESC [ n ~": the VT220 numbering of the editing and function keys.
SequenceKey tilde_key(int n) {
    switch (n) {
        case 1:
        case 7: return kHome;
        case 2: return pc::key("Insert");
        case 3: return pc::key("Delete");
        case 4:
        case 8: return kEnd;
        case 5: return pc::key("PageUp");
        case 6: return pc::key("PageDown");
        case 11:
        case 12:
        case 13:
        case 14:
        // The numbering skips 16 and 22, hence three offsets: 15 is F5, 17 is F6, 21 is F10 and 23
        // is F11.
        case 15: return function_key(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return function_key(n - 11);
        case 23:
        case 24: return function_key(n - 12);
        default: return kNone;
    }
}

void deliver(SequenceKey key, pc::InputSink& sink) {
    // kNone has code 0, so sequences without a PC key end here and send nothing.
    if (key.code != 0) deliver_key(key.code, key.extended, 0, sink);
}

}  // namespace

// The prefix goes before the make and again before the break, as the keyboard sends it: the up
// arrow is E0h 48h, its keystroke, then E0h C8h.
void deliver_key(uint8_t scan, bool extended, uint8_t ascii, pc::InputSink& sink) {
    if (extended) sink.scancode(pc::scan::kExtended);
    sink.scancode(scan);
    sink.keystroke(ascii, scan);
    if (extended) sink.scancode(pc::scan::kExtended);
    sink.scancode(scan | pc::scan::kBreak);
}

void TerminalKeys::feed(const uint8_t* bytes, int count, uint64_t now_ns, pc::InputSink& sink) {
    for (int i = 0; i < count; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (discarding_) {  // the rest of an overlong sequence, up to its final byte
            if (c >= 0x20 && c <= 0x3F) continue;
            // A final byte belongs to the dropped sequence and is swallowed. Any other byte, such
            // as a new ESC, falls through and is handled as fresh input.
            discarding_ = false;
            if (c >= 0x40 && c <= 0x7E) continue;
        }
        if (pending_.empty() && c != kEsc) {
            if (c == '\r' || c == '\n') {
                deliver_key(kEnter.code, kEnter.extended, 13, sink);
            } else if (c == 0x7F) {
                deliver_key(kBackspace.code, kBackspace.extended, 8,
                            sink);  // the terminal's Backspace
            } else {
                deliver_typed_byte(static_cast<uint8_t>(c), sink);
            }
            continue;
        }
        // Set by the first byte only; later bytes of the sequence do not extend the time.
        if (pending_.empty()) since_ns_ = now_ns;
        pending_.push_back(c);
        parse(sink, false);
    }
}

void TerminalKeys::tick(uint64_t now_ns, pc::InputSink& sink) {
    if (!pending_.empty() && now_ns >= since_ns_ + kEscTimeoutNs) parse(sink, true);
}

void TerminalKeys::parse(pc::InputSink& sink, bool timed_out) {
    // pending_ starts with ESC.
    const size_t n = pending_.size();
    // An ESC alone is undecided until the timeout: it may be the key or the start of a sequence.
    if (n == 1) {
        if (timed_out) {
            pending_.clear();
            deliver_key(pc::scan::kEsc, false, 27, sink);
        }
        return;
    }
    const char kind = pending_[1];
    if (kind == kEsc) {  // Esc pressed twice: the first was a key
        // The second ESC stays and may begin a sequence of its own: ESC ESC [ A gives Esc, then
        // the up arrow.
        pending_.erase(0, 1);
        deliver_key(pc::scan::kEsc, false, 27, sink);
        return parse(sink, timed_out);
    }
    if (kind == 'O') {  // SS3: one letter follows
        if (n < 3) {
            if (timed_out) pending_.clear();  // Alt+O: dropped
            return;
        }
        deliver(letter_key(pending_[2]), sink);
        pending_.clear();
        return;
    }
    if (kind != '[') {  // Alt+key: the PC sees the key alone
        const auto c = static_cast<uint8_t>(kind);
        pending_.clear();
        deliver_typed_byte(c, sink);
        return;
    }
    // CSI: parameters and intermediates, then a final byte in 40h..7Eh.
    if (n == 3 && pending_[2] == '[') return;  // the Linux console's F1-F5: ESC [ [ A..E
    // Has to precede the general test below, where the second '[' (5Bh) would pass for a final
    // byte. ESC [ [ C gives function_key(3); letters beyond E are dropped.
    if (n == 4 && pending_[2] == '[') {
        const char f = pending_[3];
        pending_.clear();
        if (f >= 'A' && f <= 'E') deliver(function_key(f - 'A' + 1), sink);
        return;
    }
    const char last = pending_.back();
    // n > 2 keeps the introducing '[' from being taken for the final byte, as it lies in the same
    // range.
    if (n > 2 && last >= 0x40 && last <= 0x7E) {
        // atoi stops at the ';': ESC [ 15 ; 2 ~ gives 15, F5. Without digits it gives 0, which
        // letter_key does not need: ESC [ 1 ; 5 C and ESC [ C are both the right arrow.
        const int number =
            std::atoi(pending_.c_str() + 2);  // the first parameter; modifiers follow ';'
        const SequenceKey key = last == '~' ? tilde_key(number) : letter_key(last);
        pending_.clear();
        deliver(key, sink);
        return;
    }
    // feed then swallows the remainder, whose digits would otherwise be typed as keys.
    if (n > 32) discarding_ = true;  // no terminal sends this: dropped
    if (n > 32 || timed_out) pending_.clear();
}

}  // namespace host
