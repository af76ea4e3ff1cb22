// The machine's interrupts: the timer's and the keyboard's requests, the
// vectors they run, and waits that stop at each interrupt's time.
#include <algorithm>

#include "pc/bios_data.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace pc {

namespace bios {
void timer_interrupt() {
    Machine::current().bios_timer_tick();
}
void keyboard_interrupt() {
    Machine::current().bios_keyboard_byte();
}
void return_at_once() {}
}  // namespace bios

void Machine::bios_timer_tick() {
    uint32_t ticks = bios_data::read32(bios_data::kTimerTicks) + 1;
    if (ticks >= bios_data::kTicksPerDay) {
        ticks = 0;
        bios_data::write8(bios_data::kMidnight, 1);
    }
    bios_data::write32(bios_data::kTimerTicks, ticks);
    call_vector(0x1C);  // the user's tick, with IRQ 0 still in service
    pic_.end_of_interrupt();
}

void Machine::bios_keyboard_byte() {
    // The BIOS reads the byte as it stands; the key buffer is filled from the
    // host's keystrokes (keystroke()), so nothing more is made of it here. Its
    // read is a look: a program that polls the port still sees each byte.
    (void)keyboard_.peek_p60();
    pic_.end_of_interrupt();
}

void Machine::set_interrupts_enabled(bool enabled) {
    ++calls_;
    interrupts_enabled_ = enabled;
    if (enabled) run_due_interrupts();
}

void Machine::call_vector(uint8_t number) {
    const bool was_enabled = interrupts_enabled_;
    interrupts_enabled_ = false;
    ++handler_depth_;
    struct Restore {
        Machine& m;
        bool enabled;
        ~Restore() {
            --m.handler_depth_;
            m.interrupts_enabled_ = enabled;  // the flags come back with the return
        }
    } restore{*this, was_enabled};
    vectors_.get(number)();
}

void Machine::take_requests() {
    while (interrupts_enabled_ && handler_depth_ == 0) {
        const int irq = pic_.next();
        if (irq < 0) return;
        pic_.acknowledge(irq);
        call_vector(static_cast<uint8_t>(0x08 + irq));
    }
}

void Machine::timer_schedule_changed() {
    const auto edge = pit_.rising_edge_after(0, timer_edges_seen_);
    next_timer_cycle_ = edge.value_or(0);
    next_timer_ns_ = edge ? Pit::ns_at(*edge) : UINT64_MAX;
}

void Machine::run_interrupts_due_now() {
    const uint64_t now = clock_->now_ns();
    // Each tick raises the line at its time; one the program holds off (its
    // handler not ended, interrupts off, the line masked) stays requested, and
    // further ticks meanwhile are the same request.
    while (next_timer_ns_ <= now) {
        timer_edges_seen_ = next_timer_cycle_;
        timer_schedule_changed();
        pic_.raise(0);
        take_requests();
    }
    if (pic_.requested() != 0) take_requests();  // one held off until now
}

void Machine::wait_until(uint64_t deadline_ns) {
    if (handler_depth_ > 0) {
        clock_->wait_until(deadline_ns);
        return;
    }
    for (;;) {
        run_due_interrupts();
        const uint64_t now = clock_->now_ns();
        if (blame_) blame_->set_refresh(static_cast<uint32_t>(now / RetraceTiming::kFrameNs));
        if (now >= deadline_ns) return;
        clock_->wait_until(std::min(deadline_ns, next_timer_ns_));
    }
}

void Machine::render_text_screen(TextScreenPixels& out) {
    const TextCursor cursor{
        .shown = true,
        .row = video_text_.cursor_row(),
        .column = video_text_.cursor_column(),
        // The shape is in lines of 8; the cell has 16 (6-7 shows as 13-15).
        .start =
            static_cast<uint8_t>(std::min(((video_text_.cursor_shape() >> 8) & 0x1F) * 2 + 1, 15)),
        .end = static_cast<uint8_t>(std::min((video_text_.cursor_shape() & 0x1F) * 2 + 1, 15)),
    };
    pc::render_text_screen(memory_.data() + linear_address(VideoText::kTextSegment, 0),
                           console_text_font(), cursor, out);
}

void Machine::deliver_scancodes() {
    // Each byte is on the port when its interrupt runs; with the interrupt held
    // off, later bytes replace it as on the PC.
    for (size_t i = 0; i < arrived_scancodes_.size(); ++i) {
        keyboard_.deliver(arrived_scancodes_[i], clock_->now_ns());
        pic_.raise(1);
        take_requests();
    }
    arrived_scancodes_.clear();
}

}  // namespace pc
