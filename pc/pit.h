// The programmable interval timer: three 16-bit down-counters on a 1 193 182 Hz
// input clock, ports 40h-43h.
//
//   40h, 41h, 42h  channel 0, 1, 2: the count written, the count read
//   43h            control word: bits 7-6 channel (11 read-back), 5-4 access
//                  (00 latch the count, 01 low byte, 10 high byte, 11 low then
//                  high), 3-1 mode, 0 BCD
//
// Channel 0 drives interrupt request 0 (the BIOS programs it in mode 3 with a
// count of 0, 65536: 18.2 Hz); channel 1 once refreshed memory; channel 2's gate
// and output are on port 61h (the speaker). Time is counted in input clock
// cycles from power-on: cycle c begins at ceil(c × 10^9 / 1 193 182) ns of
// machine time, so a count's period is exact on the machine's clock and the same
// on every run.
//
// Modes: 0 (interrupt on terminal count: output low from the write, high after
// the count), 2 (rate generator: low for the count's last cycle), 3 (square
// wave: high for the first half of the count, low for the second) and 4
// (software strobe: one cycle low at the end of the count). Modes 1 and 5 wait
// for a rising gate: on channel 2 the gate of port 61h starts them, on channels
// 0 and 1, whose gates are always high, they never start. A count of 0 is 65536
// (10000 in BCD). A new count written without a control word takes effect at the
// end of the period in modes 2 and 3, at once in the others.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

class Pit {
public:
    static constexpr uint64_t kInputHz = 1'193'182;

    // The input clock cycle in progress at machine time `ns`, and when cycle
    // `cycle` begins.
    static uint64_t cycle_at(uint64_t ns);
    static uint64_t ns_at(uint64_t cycle);

    Pit();

    uint8_t read(uint16_t port, uint64_t now_ns);
    void write(uint16_t port, uint8_t value, uint64_t now_ns);

    // How channel `channel` is programmed, for state dumps: its mode, the
    // count it runs with (1..65536) and one waiting for its period's end (0: none).
    struct Programmed {
        uint8_t mode = 3;
        bool bcd = false;
        bool counting = false;
        bool gate = true;
        uint32_t period = 0x10000;
        uint32_t next_period = 0;
    };
    Programmed programmed(int channel) const {
        const Channel& ch = channels_[channel];
        return {ch.mode, ch.bcd, ch.counting, ch.gate, ch.period, ch.next_period};
    }

    // Channel `channel`'s output at machine time `now_ns`.
    bool output(int channel, uint64_t now_ns);
    // Its counting element at `now_ns` (1..65536 as a period goes; what a read
    // of the port would show, before BCD).
    uint32_t count(int channel, uint64_t now_ns);
    // The gate: high for channels 0 and 1; channel 2's is bit 0 of port 61h.
    void set_gate(int channel, bool high, uint64_t now_ns);

    // The first rising edge of channel `channel`'s output at a cycle after
    // `after`, or none (a one-shot already past, a channel not counting). An
    // edge found is final: the caller passes it back as `after` for the next.
    std::optional<uint64_t> rising_edge_after(int channel, uint64_t after);

    // Channel `channel`'s output during input cycle `cycle`.
    bool output_at_cycle(int channel, uint64_t cycle) {
        return output_at(channels_[channel], cycle);
    }
    // The first cycle in (after, limit] at which the output differs from its
    // level at `after`, or none. `limit` must not pass the machine's present:
    // a new count of modes 2 and 3 due by then is folded in on the way.
    std::optional<uint64_t> output_change_after(int channel, uint64_t after, uint64_t limit);

private:
    struct Channel {
        uint8_t mode = 3;
        uint8_t access = 3;  // 1 low byte, 2 high byte, 3 low then high
        bool bcd = false;
        bool counting = false;  // a count is loaded (and, modes 1 and 5, the gate rose)
        bool gate = true;
        uint32_t period = 0x10000;     // the count loaded, 1..65536
        uint64_t start = 0;            // the cycle the period began
        bool armed = false;            // modes 1, 5: a count waits for the gate to rise
        uint32_t next_period = 0;      // modes 2, 3: a count to load at the period's end
        uint64_t next_at = 0;          // the cycle it loads at
        uint16_t written = 0;          // the count as written so far
        bool write_high_next = false;  // low then high: the low byte is in
        bool read_high_next = false;
        std::optional<uint16_t> latched;  // a latched count, until read whole
        bool latched_high_next = false;
        std::optional<uint8_t> status;  // a read-back status byte, read before the count
        bool null_count = true;         // a count written and not yet loaded
    };

    void load(Channel& ch, uint32_t value, uint64_t cycle);
    // Folds in the new count of modes 2 and 3 once `cycle` has reached the end of
    // the period it waited for.
    void settle(Channel& ch, uint64_t cycle);
    uint32_t count_at(Channel& ch, uint64_t cycle);
    bool output_at(Channel& ch, uint64_t cycle);
    // The next change after `after` with the channel's present count, not
    // looking at a count waiting for the period's end.
    static std::optional<uint64_t> change_with_count(const Channel& ch, uint64_t after);
    uint16_t shown(const Channel& ch, uint32_t value) const;
    void control(uint8_t value, uint64_t cycle);

    std::array<Channel, 3> channels_{};
};

}  // namespace pc
