/*
 * Works out what the three timer channels show at a given moment from the cycle their period
 * began, instead of stepping them clock by clock. Port writes reach control() for the mode and
 * load() for the count; counts, levels and edges then follow from start and period by division. In
 * modes 2 and 3 a new count waits in next_period until settle() folds it in, so even a query can
 * change a channel. After such a fold the old period is gone, so times handed in must not run back
 * past it.
 */
#include "pc/pit.h"

namespace pc {

namespace {
constexpr uint64_t kNsPerSecond = 1'000'000'000;

bool gated_mode(uint8_t mode) {
    return mode == 2 || mode == 3;  // the gate stops and restarts the count
}
bool triggered_mode(uint8_t mode) {
    return mode == 1 || mode == 5;  // the count starts at the gate's rise
}

// Takes four decimal digits packed in four bits each: 1234h gives 1234.
uint32_t from_bcd(uint16_t v) {
    return (v >> 12 & 0xF) * 1000u + (v >> 8 & 0xF) * 100u + (v >> 4 & 0xF) * 10u + (v & 0xF);
}
// The largest BCD count, 10000, wraps to 0000, the same digits that are written to ask for it.
uint16_t to_bcd(uint32_t v) {
    v %= 10000;
    return static_cast<uint16_t>((v / 1000) << 12 | (v / 100 % 10) << 8 | (v / 10 % 10) << 4 |
                                 (v % 10));
}
}  // namespace

// Whole seconds and the rest apart, so that no product passes 64 bits.
uint64_t Pit::cycle_at(uint64_t ns) {
    // Rounds down to the cycle in progress: 838 ns is still in cycle 0, 839 ns is in cycle 1.
    return ns / kNsPerSecond * kInputHz + ns % kNsPerSecond * kInputHz / kNsPerSecond;
}

// Rounds up, so that cycle_at() of the result gives the same cycle back: cycle 1 begins at about
// 838.1 ns and yields 839, where 838 would still fall in cycle 0.
uint64_t Pit::ns_at(uint64_t cycle) {
    return cycle / kInputHz * kNsPerSecond +
           (cycle % kInputHz * kNsPerSecond + kInputHz - 1) / kInputHz;
}

Pit::Pit() {
    // As the BIOS leaves them: channel 0 at 18.2 Hz from power-on, channel 1
    // refreshing memory every 15 µs, channel 2 set for the beep, its gate low.
    Channel& timer = channels_[0];
    // Mode 3, low-then-high access, a count of 65536 and a start at cycle 0 come from the defaults
    // of Channel.
    timer.counting = true;
    timer.null_count = false;
    Channel& refresh = channels_[1];
    refresh.mode = 2;
    refresh.access = 1;
    refresh.period = 18;
    refresh.counting = true;
    refresh.null_count = false;
    Channel& speaker = channels_[2];
    speaker.period = 1331;  // 896 Hz
    speaker.counting = true;
    speaker.null_count = false;
    // A low gate in mode 3 holds the output high and the count at its full period until set_gate()
    // raises it.
    speaker.gate = false;
}

void Pit::load(Channel& ch, uint32_t value, uint64_t cycle) {
    // A 0 becomes the largest count, which the written digits cannot express. This also keeps
    // ch.period from being 0, on which the divisions by it elsewhere rely.
    const uint32_t period = ch.bcd ? (value == 0 ? 10000 : from_bcd(static_cast<uint16_t>(value)))
                                   : (value == 0 ? 0x10000 : value);
    if (gated_mode(ch.mode) && ch.counting) {
        // A rate generator or square wave finishes the period it is in.
        settle(ch, cycle);
        // The number of the period in progress, counted from 1. With start 100, period 10 and
        // cycle 125 it is 3, so the new count is taken at cycle 130. Before start the first period
        // is the one to finish.
        const uint64_t into = cycle >= ch.start ? (cycle - ch.start) / ch.period + 1 : 1;
        ch.next_period = period;
        ch.next_at = ch.start + into * ch.period;
        return;
    }
    ch.period = period;
    ch.null_count = false;
    ch.next_period = 0;
    if (triggered_mode(ch.mode)) {
        ch.counting = false;  // armed: the gate's next rise starts it
        ch.armed = true;
        return;
    }
    // A read in the writing cycle itself therefore comes before start and shows the full count.
    ch.start = cycle + 1;  // the count is taken on the next clock
    ch.counting = true;
}

// The new period starts at next_at, not at the cycle asked for, so a late call does not shift the
// phase: a count due at 130 and folded in at 500 still runs from 130. Calling it again for the
// same cycle changes nothing.
void Pit::settle(Channel& ch, uint64_t cycle) {
    if (ch.next_period != 0 && cycle >= ch.next_at) {
        ch.start = ch.next_at;
        ch.period = ch.next_period;
        ch.next_period = 0;
        ch.null_count = false;
    }
}

uint32_t Pit::count_at(Channel& ch, uint64_t cycle) {
    settle(ch, cycle);
    // This must come before the subtraction: right after a load, cycle is one less than start and
    // the unsigned difference would wrap.
    if (!ch.counting || cycle < ch.start || (gated_mode(ch.mode) && !ch.gate)) return ch.period;
    const uint64_t elapsed = cycle - ch.start;
    switch (ch.mode) {
        case 2: return static_cast<uint32_t>(ch.period - elapsed % ch.period);
        // The count falls by two a clock and runs down once for each half of the wave: a period of
        // 4 shows 4, 2, 4, 2 while the output is high, high, low, low.
        case 3: {
            const uint64_t phase = elapsed % ch.period;
            const uint64_t high = (ch.period + 1) / 2;
            const uint64_t half = phase < high ? high : ch.period - high;
            const uint64_t into = phase < high ? phase : phase - high;
            return static_cast<uint32_t>(2 * (half - into));
        }
        default: {  // 0, 1, 4, 5: down through 0 and on round (4 BCD digits or 16 bits)
            const uint64_t round = ch.bcd ? 10000 : 0x10000;
            // Adding a whole round keeps the unsigned difference from going below zero: a count of
            // 3 after 5 clocks in binary gives 65534.
            return static_cast<uint32_t>((ch.period + round - elapsed % round) % round);
        }
    }
}

bool Pit::output_at(Channel& ch, uint64_t cycle) {
    settle(ch, cycle);
    const bool before = !ch.counting || cycle < ch.start;
    switch (ch.mode) {
        case 0:
        case 1: return !before && cycle - ch.start >= ch.period;
        case 2:
            if (before || !ch.gate) return true;
            // With a period of 5, phases 0 to 3 are high and phase 4 is low.
            return (cycle - ch.start) % ch.period != ch.period - 1u;
        case 3:
            if (before || !ch.gate) return true;
            // An odd count gives its extra cycle to the high half: 5 is 3 cycles high and 2 low.
            return (cycle - ch.start) % ch.period < (ch.period + 1u) / 2;
        default: return before || cycle - ch.start != ch.period;  // 4, 5
    }
}

std::optional<uint64_t> Pit::rising_edge_after(int channel, uint64_t after) {
    Channel& ch = channels_[channel];
    settle(ch, after + 1);
    if (!ch.counting) return std::nullopt;
    switch (ch.mode) {
        case 2:
        case 3: {
            if (!ch.gate) return std::nullopt;
            // The end of the period holding `after`, strictly later than it: with start 0 and
            // period 10, 25 gives 30 and 30 gives 40. The start itself is no edge, as the output
            // is already high before it.
            const uint64_t k = after >= ch.start ? (after - ch.start) / ch.period + 1 : 1;
            return ch.start + k * ch.period;
        }
        case 0:
        case 1: {
            // These modes rise once per load or trigger, so an edge already passed leaves nothing
            // to find.
            const uint64_t edge = ch.start + ch.period;
            if (edge > after) return edge;
            return std::nullopt;
        }
        default: {
            // The strobe is low during cycle start + period and rises on the one after.
            const uint64_t edge = ch.start + ch.period + 1;
            if (edge > after) return edge;
            return std::nullopt;
        }
    }
}

std::optional<uint64_t> Pit::change_with_count(const Channel& ch, uint64_t after) {
    if (!ch.counting) return std::nullopt;  // held where it is
    const uint64_t p = ch.period;
    switch (ch.mode) {
        case 0:
        case 1: {  // low from the load, high from the count's end on
            const uint64_t edge = ch.start + p;
            if (edge > after) return edge;
            return std::nullopt;
        }
        case 2:
        case 3: {
            if (!ch.gate) return std::nullopt;  // held high
            // Within each period: high for `low_from` cycles, then low to its end.
            const uint64_t low_from = ch.mode == 2 ? p - 1 : (p + 1) / 2;
            if (low_from == p) return std::nullopt;  // a square wave of 1: always high
            if (after < ch.start) {
                if (low_from == 0) return ch.start;  // a rate of 1: low from its start
                return ch.start + low_from;
            }
            if (low_from == 0) return std::nullopt;
            // With start 0 and a period of 10 in mode 2, low_from is 9: from cycle 5 the next
            // change is the fall at 9, from cycle 9 the rise at 10.
            const uint64_t phase = (after - ch.start) % p;
            const uint64_t period_start = after - phase;
            return phase < low_from ? period_start + low_from : period_start + p;
        }
        default: {  // 4, 5: one cycle low at the count's end
            const uint64_t low = ch.start + p;
            if (low > after) return low;
            if (low + 1 > after) return low + 1;
            return std::nullopt;
        }
    }
}

std::optional<uint64_t> Pit::output_change_after(int channel, uint64_t after, uint64_t limit) {
    Channel& ch = channels_[channel];
    // Taken once, before any reload, since the result is measured against the level at the
    // original `after`.
    const bool level = output_at(ch, after);
    for (;;) {
        const auto change = change_with_count(ch, after);
        // A waiting count matters only if it is taken within the limit and before the present
        // count would change the output.
        const bool reload_first =
            ch.next_period != 0 && ch.next_at <= limit && (!change || *change > ch.next_at);
        if (!reload_first) {
            if (change && *change <= limit) return change;
            return std::nullopt;
        }
        // The period ends and the new count is taken: carry on from there.
        after = ch.next_at;
        settle(ch, after);
        // The new period's first cycle may itself differ from the old level. If it does not, the
        // search goes on with the new count.
        if (output_at(ch, after) != level) return after;
    }
}

uint16_t Pit::shown(const Channel& ch, uint32_t value) const {
    return ch.bcd ? to_bcd(value) : static_cast<uint16_t>(value & 0xFFFF);
}

bool Pit::output(int channel, uint64_t now_ns) {
    return output_at(channels_[channel], cycle_at(now_ns));
}

uint32_t Pit::count(int channel, uint64_t now_ns) {
    return count_at(channels_[channel], cycle_at(now_ns));
}

void Pit::set_gate(int channel, bool high, uint64_t now_ns) {
    Channel& ch = channels_[channel];
    const uint64_t cycle = cycle_at(now_ns);
    // Only a change from low to high acts on the count; setting a gate that is already high leaves
    // the count running undisturbed.
    const bool rose = high && !ch.gate;
    if (!high && ch.gate && gated_mode(ch.mode)) settle(ch, cycle);
    ch.gate = high;
    if (!rose) return;
    if (gated_mode(ch.mode) && ch.counting) {
        // The restart cuts the old period short, so a count waiting for its end is taken now.
        ch.start = cycle + 1;  // the count starts again from the top
        if (ch.next_period != 0) {
            ch.period = ch.next_period;
            ch.next_period = 0;
        }
    } else if (triggered_mode(ch.mode) && (ch.armed || ch.counting)) {
        // Also reached while a count is running, which then begins again with the same period.
        ch.start = cycle + 1;  // retriggered
        ch.counting = true;
        ch.armed = false;
    }
}

void Pit::control(uint8_t value, uint64_t cycle) {
    const int select = value >> 6;
    const uint8_t access = (value >> 4) & 3;
    if (select == 3) {
        // Read-back: bit 5 clear latches the counts, bit 4 clear the status.
        for (int i = 0; i < 3; ++i) {
            // Bits 1, 2 and 3 select channels 0, 1 and 2, and several may be set at once.
            if ((value & (2 << i)) == 0) continue;
            Channel& ch = channels_[i];
            if ((value & 0x10) == 0 && !ch.status) {
                // Bit 7 is the output, 6 the null count, 5-4 the access, 3-1 the mode, 0 BCD.
                // Channel 0 at power-on gives B6h. A status byte not yet read is kept.
                ch.status = static_cast<uint8_t>((output_at(ch, cycle) ? 0x80 : 0) |
                                                 (ch.null_count ? 0x40 : 0) | ch.access << 4 |
                                                 ch.mode << 1 | (ch.bcd ? 1 : 0));
            }
            if ((value & 0x20) == 0 && !ch.latched) {
                ch.latched = shown(ch, count_at(ch, cycle));
                ch.latched_high_next = false;
            }
        }
        return;
    }
    Channel& ch = channels_[select];
    if (access == 0) {
        if (!ch.latched) {  // a second latch before the first is read is ignored
            ch.latched = shown(ch, count_at(ch, cycle));
            ch.latched_high_next = false;
        }
        return;
    }
    uint8_t mode = (value >> 1) & 7;
    if (mode > 5) mode -= 4;  // 6 and 7 are 2 and 3
    ch.mode = mode;
    ch.access = access;
    ch.bcd = (value & 1) != 0;
    // The channel stops until load() is given a new count. Half-written counts, half-read ones and
    // pending latches are dropped, so the next byte either way is a first byte.
    ch.counting = false;
    ch.armed = false;
    ch.null_count = true;
    ch.next_period = 0;
    ch.write_high_next = false;
    ch.read_high_next = false;
    ch.latched.reset();
    ch.status.reset();
}

uint8_t Pit::read(uint16_t port, uint64_t now_ns) {
    if (port == 0x43) return 0xFF;  // the control word cannot be read
    Channel& ch = channels_[port - 0x40];
    // Pending data goes out in a fixed order: the status byte, then the latched count, then the
    // live one.
    if (ch.status) {
        const uint8_t s = *ch.status;
        ch.status.reset();
        return s;
    }
    if (ch.latched) {
        const uint16_t v = *ch.latched;
        bool high = ch.access == 2;
        if (ch.access == 3) {
            // A latched 1234h reads as 34h, then 12h; the latch is released only with the high
            // byte.
            high = ch.latched_high_next;
            ch.latched_high_next = !high;
            if (high) ch.latched.reset();
        } else {
            ch.latched.reset();
        }
        return static_cast<uint8_t>(high ? v >> 8 : v);
    }
    // Each read takes the count afresh, so two reads without a latch may give bytes of different
    // counts.
    const uint16_t v = shown(ch, count_at(ch, cycle_at(now_ns)));
    bool high = ch.access == 2;
    if (ch.access == 3) {
        high = ch.read_high_next;
        ch.read_high_next = !high;
    }
    return static_cast<uint8_t>(high ? v >> 8 : v);
}

void Pit::write(uint16_t port, uint8_t value, uint64_t now_ns) {
    const uint64_t cycle = cycle_at(now_ns);
    if (port == 0x43) {
        control(value, cycle);
        return;
    }
    // The port must be 40h to 42h here, as it is the index into channels_.
    Channel& ch = channels_[port - 0x40];
    switch (ch.access) {
        case 1: load(ch, value, cycle); break;
        case 2: load(ch, uint32_t{value} << 8, cycle); break;
        default:
            if (!ch.write_high_next) {
                ch.written = value;
                ch.write_high_next = true;
                ch.null_count = true;
                if (ch.mode == 0) ch.counting = false;  // the first byte stops the count
            } else {
                ch.write_high_next = false;
                // 33h followed by 05h loads 0533h, which is 1331.
                load(ch, uint32_t{ch.written} | uint32_t{value} << 8, cycle);
            }
            break;
    }
}

}  // namespace pc
