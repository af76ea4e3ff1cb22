#include "pc/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "pc/bios_data.h"
#include "pc/sound_rate.h"
#include "pc/input_status.h"
#include "pc/video_bios.h"
#include "pc/video_frame.h"

namespace pc {

namespace detail {
uint8_t* guest_ram = nullptr;
}  // namespace detail

namespace {
Machine* g_current = nullptr;
constexpr uint64_t kNsPerMs = 1'000'000;
// Reads of the status port closer together than this are a loop waiting on the
// retrace bit; a loop any slower could miss a whole retrace, so it is not one.
constexpr uint64_t kPollGapNs = RetraceTiming::kRetraceNs;
// Reads of port 60h in a row, with nothing done between, answered at once
// before the program counts as waiting for a key; and its sleep a read then.
constexpr uint32_t kIdleKeyboardReadsAtOnce = 8;
constexpr uint64_t kKeyWaitStepNs = kNsPerMs;
}  // namespace

Machine::Machine(Host& host, MachineOptions options)
    : host_(host),
      options_(options),
      own_clock_(options.paced ? nullptr
                               : std::make_unique<VirtualClock>(host.clock().calendar_seconds())),
      clock_(options.paced ? &host.clock() : own_clock_.get()),
      heap_(memory_.data()),
      sound_(clock_->now_ns()),
      sound_wanted_(host.wants_sound()),
      rand_state_(options.rand_seed),
      unknown_noted_(new uint8_t[0x20000 / 8]()) {
    mouse_.set_present(host_.has_mouse());
    detail::guest_ram = memory_.data();
    g_current = this;
    // The BIOS's tick count starts from the time of day (UTC) at power-on.
    const int64_t seconds = clock_->calendar_seconds();
    const uint64_t of_day = static_cast<uint64_t>((seconds % 86400 + 86400) % 86400);
    bios_data::write32(bios_data::kTimerTicks,
                       static_cast<uint32_t>(of_day * bios_data::kTicksPerDay / 86400));
    video_text_.set_mode(0x03, false);
    timer_edges_seen_ = Pit::cycle_at(clock_->now_ns());
    timer_schedule_changed();
    host_.attach(*this);
    // What the machine set up before the program is no one's write of it.
    if (options_.blame && WriteBlame::supported())
        blame_ = std::make_unique<WriteBlame>(memory_.data(), kGuestMemorySize);
}

Machine::~Machine() {
    blame_.reset();  // guest memory writable again
    flush_sound();
    host_.detach();
    if (g_current == this) {
        g_current = nullptr;
        detail::guest_ram = nullptr;
    }
}

Machine& Machine::current() {
    if (g_current == nullptr) {
        std::fputs("pc: no machine is installed\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Machine::installed() {
    return g_current != nullptr;
}

// --- Ports -----------------------------------------------------------------

uint8_t Machine::in(uint16_t port) {
    if (port != 0x60) ++calls_;
    run_due_interrupts();
    uint8_t v;
    switch (port) {
        case 0x20:
        case 0x21: v = pic_.read(port); break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            if (port == 0x42) advance_sound();  // a read may take a new count
            v = pit_.read(port, clock_->now_ns());
            bus_read_time();
            break;
        case 0x60: v = handler_depth_ > 0 ? keyboard_.read_p60() : read_keyboard_port(); break;
        case 0x61: {
            // Bit 4 turns over at each memory refresh, every 18 cycles (15.1 µs).
            const uint64_t now = clock_->now_ns();
            advance_sound();
            const bool refresh = (Pit::cycle_at(now) / 18) % 2 != 0;
            v = static_cast<uint8_t>(port61_ | (refresh ? 0x10 : 0) |
                                     (pit_.output(2, now) ? 0x20 : 0));
            bus_read_time();
            break;
        }
        case 0x201:
            v = game_port_.read(clock_->now_ns());
            bus_read_time();
            break;
        case 0x388:
            v = sound_.fm().read_status(clock_->now_ns());
            bus_read_time();
            break;
        case 0x3C6: v = dac_.read_p3c6(); break;
        case 0x3C7: v = dac_.read_p3c7(); break;
        case 0x3C8: v = dac_.read_p3c8(); break;
        case 0x3C9: v = dac_.read_p3c9(); break;
        case 0x3DA: v = read_status_port(); break;
        default:
            note_unknown_port(port, false);
            v = 0xFF;  // nothing drives the bus
            break;
    }
    trace_.record({TraceEvent::Kind::In, port, v});
    return v;
}

void Machine::out(uint16_t port, uint8_t value) {
    write_port(port, value);
    run_due_interrupts();
}

void Machine::write_port(uint16_t port, uint8_t value) {
    if (watch_ != nullptr) [[unlikely]] {
        watched_port_write(port, value);
        return;
    }
    route_port_write(port, value);
}

void Machine::route_port_write(uint16_t port, uint8_t value) {
    ++calls_;
    trace_.record({TraceEvent::Kind::Out, port, value});
    if (blame_) [[unlikely]] {
        blame_->note_port_write(port);
        if (port == 0x3C9) blame_->note_colour_write(dac_.read_p3c8());
    }
    switch (port) {
        case 0x20:
        case 0x21: pic_.write(port, value); break;
        case 0x40:
        case 0x41:
        case 0x42:
        case 0x43:
            advance_sound();  // what was heard, before the change
            pit_.write(port, value, clock_->now_ns());
            timer_schedule_changed();
            break;
        case 0x61:
            advance_sound();
            port61_ = value & 0x0F;
            pit_.set_gate(2, (value & 1) != 0, clock_->now_ns());
            sound_.speaker().set_data((value & 2) != 0);
            break;
        case 0x388: sound_.fm().write_index(value); break;
        case 0x389:
            advance_sound();
            sound_.fm().write_data(value, clock_->now_ns());
            break;
        case 0x201: game_port_.fire(clock_->now_ns()); break;
        case 0x3C6: dac_.write_p3c6(value); break;
        case 0x3C7: dac_.write_p3c7(value); break;
        case 0x3C8: dac_.write_p3c8(value); break;
        case 0x3C9: dac_.write_p3c9(value); break;
        default: note_unknown_port(port, true); break;  // dropped
    }
}

void Machine::out_sequence(const uint16_t* ports, const uint8_t* values, size_t count) {
    // No time passes between the writes of one call: what falls due runs after them.
    for (size_t i = 0; i < count; ++i) write_port(ports[i], values[i]);  // inlines here
    run_due_interrupts();
}

void Machine::bus_read_time() {
    // Programs time things by polling these ports: each read takes the time a
    // read on the bus took, so a polling loop moves on and counts the same on
    // every run, also on the virtual clock.
    clock_->wait_until(clock_->now_ns() + kBusReadNs);
}

void Machine::note_unknown_port(uint16_t port, bool write) {
    const uint32_t bit = uint32_t{port} * 2 + (write ? 1 : 0);
    uint8_t& byte = unknown_noted_[bit / 8];
    if (byte & (1u << (bit % 8))) return;
    byte |= static_cast<uint8_t>(1u << (bit % 8));
    char line[96];
    std::snprintf(line, sizeof line, "pc: %s of unknown port %04Xh (%s)\n",
                  write ? "write" : "read", port, write ? "dropped" : "reads FFh");
    host_.write_diagnostic(line);
}

uint8_t Machine::read_status_port() {
    // A DOS poll loop spins on this port; here a loop that has already seen
    // the bit stay the same waits for its next change instead, so it sees the
    // same edges in the same order without burning the host's processor (or,
    // on the virtual clock, at once). The first repeat is still answered as
    // the port stands: a new loop that starts with the bit the previous one
    // ended on ("until clear" right after "until set") must see that retrace
    // end, not the next one. Only reads that follow each other closely are a
    // loop: a program that looks at the bit now and then (once a frame, say)
    // gets it as it stands, at once. The adapter scans out in text mode too.
    const uint64_t now = clock_->now_ns();
    const bool polling = now - last_status_read_ns_ < kPollGapNs;
    bool retrace = RetraceTiming::in_retrace(now);
    if (polling && static_cast<int>(retrace) == last_retrace_bit_) {
        if (retrace_repeat_seen_) {
            wait_until(RetraceTiming::next_change(now));
            retrace = !retrace;  // the edge waited for, even if the host slept past it
            retrace_repeat_seen_ = false;
        } else {
            retrace_repeat_seen_ = true;
        }
    } else {
        retrace_repeat_seen_ = false;
    }
    last_retrace_bit_ = retrace ? 1 : 0;
    if (retrace) {
        // The frame drawn so far is shown as its retrace begins, once per refresh.
        const uint64_t refresh = clock_->now_ns() / RetraceTiming::kFrameNs;
        if (refresh != last_presented_refresh_) {
            present();
            last_presented_refresh_ = refresh;
        }
    }
    pump();
    last_status_read_ns_ = clock_->now_ns();
    return retrace ? 0x09 : 0x00;
}

bool Machine::frame_changed_since_last_sample() {
    if (mode_ != VideoMode::Graphics) return false;
    const Frame frame{memory_.data() + linear_address(kVideoSegment, 0), &dac_.entries(),
                      dac_.mask()};
    return sampled_frame_.keep_if_changed(frame);
}

uint8_t Machine::read_keyboard_port() {
    // The keyboard is sampled once per refresh. A program that did something
    // since its previous read (a frame loop) has the frame it drew shown and
    // sleeps until the next refresh. Reads with nothing done between answer at
    // once (a loop that tests several keys reads the port several times a
    // frame), until so many come in a row that the program is plainly waiting
    // for a key: it then sleeps in short steps, shown the frame at each refresh.
    const bool drew = frame_changed_since_last_sample();
    const bool did_something = drew || calls_ != calls_at_keyboard_read_;
    calls_at_keyboard_read_ = calls_;
    if (did_something) {
        idle_keyboard_reads_ = 0;
        present();
        wait_until(RetraceTiming::next_frame(clock_->now_ns()));
    } else if (idle_keyboard_reads_ < kIdleKeyboardReadsAtOnce) {
        ++idle_keyboard_reads_;
    } else {
        const uint64_t now = clock_->now_ns();
        const uint64_t refresh = RetraceTiming::next_frame(now);
        wait_until(std::min(now + kKeyWaitStepNs, refresh));
        if (clock_->now_ns() >= refresh) present();
    }
    pump();
    return keyboard_.read_p60();
}

// --- BIOS ------------------------------------------------------------------

void Machine::interrupt(uint8_t number, Regs& regs) {
    ++calls_;
    run_due_interrupts();
    trace_.record({TraceEvent::Kind::Interrupt, number, regs.ax});
    const Regs in = regs;
    if (vectors_.taken_over(number)) {
        call_vector(number);  // the program's handler, which sees no registers
        trace_.record(InterruptCall{number, in, regs});
        return;
    }
    switch (number) {
        case 0x08:
        case 0x09:
        case 0x1C: call_vector(number); break;
        case 0x10:
            if ((regs.ax >> 8) == 0x00) {
                set_mode(static_cast<uint8_t>(regs.ax));
            } else {
                video_text_.call(regs);
            }
            break;
        case 0x15:
            if ((regs.ax >> 8) == 0x84) game_port_.call(regs, clock_->now_ns());
            break;
        case 0x1A:
            if ((regs.ax >> 8) == 0x00) {  // the tick count, and whether midnight passed
                const uint32_t ticks = bios_data::read32(bios_data::kTimerTicks);
                regs.cx = static_cast<uint16_t>(ticks >> 16);
                regs.dx = static_cast<uint16_t>(ticks);
                regs.ax = bios_data::read8(bios_data::kMidnight);
                bios_data::write8(bios_data::kMidnight, 0);
            } else if ((regs.ax >> 8) == 0x01) {
                bios_data::write32(bios_data::kTimerTicks, uint32_t{regs.cx} << 16 | regs.dx);
                bios_data::write8(bios_data::kMidnight, 0);
            }
            break;
        case 0x33:
            // The driver follows the mouse by interrupts of its own: a program
            // that asks for the buttons gets them as they are now.
            if (regs.ax == 0x0003) pump();
            if (mouse_.call(regs)) host_.show_pointer(mouse_.cursor_shown());
            break;
        default: break;  // an interrupt nobody hooked returns at once
    }
    trace_.record(InterruptCall{number, in, regs});
}

void Machine::set_mode(uint8_t al) {
    const bool keep_memory = (al & 0x80) != 0;
    const uint8_t number = al & 0x7F;
    VideoMode mode;
    if (number == 0x13) {
        mode = VideoMode::Graphics;
    } else if (number == 0x03) {
        mode = VideoMode::Text;
    } else {
        return;  // modes the engine never asks for are not emulated
    }
    std::string why;
    if (!host_.set_mode(mode, why)) {
        const std::string line = "pc: cannot show mode " +
                                 std::string(mode == VideoMode::Graphics ? "13h" : "03h") + ": " +
                                 why;
        host_.write_diagnostic(line + "\n");
        throw MachineStopped(MachineStopped::Cause::NoDisplay, line);
    }
    video_text_.set_mode(number, keep_memory);
    text_shown_.reset();  // the next presentation shows the screen whatever it holds
    if (mode == VideoMode::Graphics) {
        if (!keep_memory) far_fill(far_ptr<uint8_t>(kVideoSegment, 0), 0, 0x10000);
        dac_.reset();
        const auto palette = power_on_palette();
        for (int i = 0; i < 256; ++i) dac_.set_entry(static_cast<uint8_t>(i), palette[i]);
        if (blame_) blame_->note_all_colours_written();
    }
    mode_ = mode;
    keys_.clear();  // keys typed for the other mode's console do not carry over
}

void Machine::advance_sound() {
    if (!sound_wanted_) return;
    const uint64_t now = clock_->now_ns();
    // A second at a time, each handed over, so that a long wait holds no more.
    for (;;) {
        const uint64_t made_ns = sound_.made() * 1'000'000'000 / kSampleHz;
        const uint64_t step = std::min(now, made_ns + 1'000'000'000);
        sound_.advance(pit_, step);
        if (step == now) return;
        hand_over_sound();
    }
}

void Machine::hand_over_sound() {
    if (sound_.pending().empty()) return;
    host_.play_samples(sound_.pending().data(), sound_.pending().size());
    sound_.take();
}

void Machine::flush_sound() {
    advance_sound();
    hand_over_sound();
}

void Machine::present() {
    flush_sound();
    if (blame_)
        blame_->set_refresh(static_cast<uint32_t>(clock_->now_ns() / RetraceTiming::kFrameNs));
    if (mode_ != VideoMode::Graphics) {
        present_text_screen();
        return;
    }
    const Frame frame{memory_.data() + linear_address(kVideoSegment, 0), &dac_.entries(),
                      dac_.mask()};
    host_.present(frame);
}

void Machine::present_text_screen() {
    if (!host_.shows_text_screen()) return;
    // The cells and the cursor decide the picture: unchanged, it is not drawn again.
    std::array<uint8_t, kTextCells + 4> state;
    std::memcpy(state.data(), memory_.data() + linear_address(VideoText::kTextSegment, 0),
                kTextCells);
    state[kTextCells] = static_cast<uint8_t>(video_text_.cursor_row());
    state[kTextCells + 1] = static_cast<uint8_t>(video_text_.cursor_column());
    state[kTextCells + 2] = static_cast<uint8_t>(video_text_.cursor_shape() >> 8);
    state[kTextCells + 3] = static_cast<uint8_t>(video_text_.cursor_shape());
    if (text_shown_ && *text_shown_ == state) return;
    if (!text_shown_) text_shown_ = std::make_unique<std::array<uint8_t, kTextCells + 4>>();
    *text_shown_ = state;
    if (!text_pixels_) text_pixels_ = std::make_unique<TextScreenPixels>();
    render_text_screen(*text_pixels_);
    static const std::array<DacColor, 256> colours = power_on_palette();
    host_.present_text(TextFrame{text_pixels_->data(), &colours, text_shown_->data()});
}

// --- Console and time ------------------------------------------------------

bool Machine::key_waiting() {
    ++calls_;
    run_due_interrupts();
    pump();
    return keys_.has_key();
}

int Machine::read_key() {
    ++calls_;
    run_due_interrupts();
    pump();
    while (!keys_.has_key()) {
        if (host_.input_ended()) return -1;
        present();
        // The wait ends in time for the next interrupt.
        const uint64_t now = clock_->now_ns();
        const uint64_t timer = next_timer_ns_ > now ? next_timer_ns_ - now : 0;
        host_.wait_input(std::min<uint64_t>(RetraceTiming::kFrameNs, std::max<uint64_t>(timer, 1)));
        run_due_interrupts();
        pump();
    }
    return keys_.read();
}

void Machine::console_byte(uint8_t ch) {
    video_text_.teletype(ch, 0x07);
}

void Machine::print(std::string_view text) {
    ++calls_;
    run_due_interrupts();
    host_.write_stdout(text);
    for (const char c : text) {
        const auto ch = static_cast<uint8_t>(c);
        if (ch == '\n') {
            console_byte('\r');
            console_byte('\n');
        } else if (ch == '\t') {
            do {
                console_byte(' ');
            } while (video_text_.cursor_column() % 8 != 0);
        } else {
            console_byte(ch);
        }
    }
}

void Machine::console_write(std::string_view text) {
    ++calls_;
    run_due_interrupts();
    host_.write_stdout(text);
    for (const char c : text) console_byte(static_cast<uint8_t>(c));
}

void Machine::delay(uint32_t ms) {
    ++calls_;
    run_due_interrupts();
    trace_.record({TraceEvent::Kind::Delay, 0, static_cast<uint16_t>(ms)});
    const uint64_t deadline = clock_->now_ns() + uint64_t{ms} * kNsPerMs;
    pump();
    while (clock_->now_ns() < deadline) {
        const uint64_t frame = RetraceTiming::next_frame(clock_->now_ns());
        if (frame <= deadline) {
            wait_until(frame);
            present();
        } else {
            wait_until(deadline);
        }
        pump();
    }
}

void Machine::pump() {
    if (handler_depth_ > 0) return;  // a handler is not given input
    if (clock_->now_ns() >= options_.deadline_ns) {
        const std::string line = "pc: the program was stopped at its deadline of " +
                                 std::to_string(options_.deadline_ns / 1'000'000) +
                                 " ms of machine time";
        host_.write_diagnostic(line + "\n");
        throw MachineStopped(MachineStopped::Cause::Deadline, line);
    }
    flush_sound();
    host_.pump(*this);
    deliver_scancodes();
}

void Machine::window_closed() {
    // Closing the window is pressing Esc: a program waiting for it ends
    // normally. The close does not queue behind keys typed before it: a full
    // buffer would drop it, and the window would never close.
    arrived_scancodes_.push_back(scan::kEsc);
    keys_.clear();
    keys_.push(27, scan::kEsc);
}

}  // namespace pc
