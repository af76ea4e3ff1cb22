// The emulated PC: guest memory, heap, devices, BIOS and DOS services, wired to a host.
//
// Its host is told of it as it starts and as it ends (Host::attach, detach).
// One machine is installed at a time (the engine's routines are plain functions
// over global state, and so is the PC they run on); tests make a fresh one per
// case. The program runs on the caller's thread; the machine calls its host only
// at the synchronisation points below.
//
// Time. The machine keeps its own: refresh k of the adapter begins at
// k × 14 268 123 ns on the machine's clock, an absolute schedule. Hosts only
// show what the machine presents; a host that is slow to show a frame drops it
// from the display and never costs the program time.
//
// Pacing. The video frame lives in guest memory and is shown when a program
// reaches a point where a PC program naturally waits on the hardware:
//   * a read of the keyboard controller (port 60h) samples the keyboard once
//     per refresh. A read made after the program did something (changed the
//     frame, or called the machine: a port, an interrupt, the console, a delay)
//     shows the frame and, when paced, sleeps until the next refresh (70.086
//     Hz): a program that redraws in a loop and looks at the keyboard has each
//     frame it draws shown once, whole, and sleeps between frames. A read that
//     follows the previous one with nothing done between answers at once, so a
//     loop that tests two or three keys on the port keeps its 70 frames a
//     second. A program that keeps reading the port and does nothing else is
//     waiting for a key: after a few reads in a row it sleeps 1 ms a read
//     (never past the next refresh, where the frame is shown), so it costs no
//     processor time and still sees a key within a refresh;
//   * the status port (3DAh) presents the frame as a retrace begins, and a poll
//     loop (reads closer together than a retrace lasts) that has seen the
//     retrace bit repeat once waits for its next change: wait_retrace() lasts
//     as long as on the PC and never spins. Reads further apart answer the bit
//     as it stands, at once;
//   * delay() presents at each refresh it spans; a key wait presents and sleeps.
// Unpaced (MachineOptions::paced = false), the machine keeps its own virtual
// clock: delays and retraces pass at once and frames are offered to the host as
// fast as they are drawn; a window host shows the latest at the display's rate.
//
// Interrupts. The timer (pit.h) raises IRQ 0 on the machine's clock and each
// byte from the keyboard raises IRQ 1; through the interrupt controller (pic.h)
// they run the handlers of vectors 08h and 09h (interrupt_vectors.h). Handlers
// run on the program's thread, never concurrently with it: at its calls into
// the machine (a port, an interrupt, the console, enable()) every interrupt
// that has fallen due is run in order, and a wait of the machine (a delay, the
// retrace, the keyboard's pacing, a key wait) stops at each interrupt's due
// time to run it there. On the virtual clock each handler so runs at exactly
// its time; on the real clock, at its time or at the program's next call into
// the machine. A loop that calls nothing of the machine sees no interrupt. Inside a
// handler, no further interrupt is taken and nothing paces: a read of port 60h
// answers at once, and the host is not asked for input.
//
// When the machine cannot go on (the host cannot show a mode the program
// sets), it says why on the host's diagnostics and throws MachineStopped
// through the program, whose caller turns it into the exit status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "pc/clock.h"
#include "pc/dac.h"
#include "pc/far_heap.h"
#include "pc/frame_memory.h"
#include "pc/game_port.h"
#include "pc/guest_memory.h"
#include "pc/host.h"
#include "pc/interrupt_vectors.h"
#include "pc/keyboard.h"
#include "pc/mouse_driver.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/sound.h"
#include "pc/text_screen.h"
#include "pc/trace.h"
#include "pc/video_text.h"
#include "pc/write_blame.h"
#include "pc/watchpoints.h"

namespace pc {

// What a read of the timer, port 61h or the game port takes of machine time.
inline constexpr uint64_t kBusReadNs = 1'000;

// The program is stopped before its end. The machine says why it stopped a
// program (cause()); a host that stops one gives the exit status itself. The
// program's caller turns either into the exit status.
class MachineStopped : public std::runtime_error {
public:
    enum class Cause : uint8_t {
        Host,       // a host asked for the stop: status() is the exit status
        NoDisplay,  // the host could not show a mode the program set
        Deadline,   // MachineOptions::deadline_ns passed
    };
    MachineStopped(int status, const std::string& why)
        : std::runtime_error(why), cause_(Cause::Host), status_(status) {}
    MachineStopped(Cause cause, const std::string& why) : std::runtime_error(why), cause_(cause) {}
    Cause cause() const { return cause_; }
    int status() const { return status_; }  // Cause::Host only

private:
    Cause cause_;
    int status_ = 0;
};

struct MachineOptions {
    bool paced = true;
    // Seed of the C runtime's generator before any srand(), as in C.
    uint16_t rand_seed = 1;
    // Machine time at which the program is stopped (MachineStopped with
    // Cause::Deadline) the next time it takes input: a test's program that
    // never ends fails instead of hanging.
    uint64_t deadline_ns = UINT64_MAX;
    // Attribute every write to guest memory and every port write to the code
    // that made it (write_blame.h); only where WriteBlame::supported().
    bool blame = false;
};

class Machine final : private InputSink {
public:
    explicit Machine(Host& host, MachineOptions options = {});
    ~Machine() override;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The installed machine. Calling a DOS service without one is a programming error.
    static Machine& current();
    static bool installed();

    // Devices and state, for the services and for tests.
    GuestMemory& memory() { return memory_; }
    FarHeap& heap() { return heap_; }
    Dac& dac() { return dac_; }
    KeyboardController& keyboard() { return keyboard_; }
    KeyBuffer& key_buffer() { return keys_; }
    MouseDriver& mouse() { return mouse_; }
    Pit& pit() { return pit_; }
    Sound& sound() { return sound_; }
    // Whether the host asked for the sound (Host::wants_sound): else none is made.
    bool makes_sound() const { return sound_wanted_; }
    // What the program last wrote to port 61h's low bits (bit 0 timer 2's
    // gate, bit 1 the speaker's data).
    uint8_t port61() const { return port61_; }
    Pic& pic() { return pic_; }
    InterruptVectors& vectors() { return vectors_; }
    VideoText& video_text() { return video_text_; }
    GamePort& game_port() { return game_port_; }
    Trace& trace() { return trace_; }
    Host& host() { return host_; }
    Clock& clock() { return *clock_; }
    VideoMode mode() const { return mode_; }
    uint32_t& rand_state() { return rand_state_; }
    // Who wrote what, in a blame run; else null.
    const WriteBlame* blame() const { return blame_.get(); }

    // Port I/O through the port map.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    // values[i] to ports[i] in turn, each as out() writes it.
    void out_sequence(const uint16_t* ports, const uint8_t* values, size_t count);
    // Software interrupt with a register block.
    void interrupt(uint8_t number, Regs& regs);

    // The processor's interrupt flag: disable() and enable().
    void set_interrupts_enabled(bool enabled);
    bool interrupts_enabled() const { return interrupts_enabled_; }
    // Whether a handler is running now.
    bool in_handler() const { return handler_depth_ > 0; }
    // The watchpoints tested as the program runs (watchpoints.h); null: none.
    // Set on the program's thread (a host as it is attached, or at its calls).
    void set_watchpoints(Watchpoints* watch) { watch_ = watch; }
    Watchpoints* watchpoints() const { return watch_; }

    // Runs every interrupt that has fallen due by now. Each call of the
    // program into the machine comes here, so memory watchpoints look here.
    void run_due_interrupts() {
        if (watch_ != nullptr) [[unlikely]]
            look_at_watched_memory();
        if (handler_depth_ == 0 && (pic_.requested() != 0 || clock_->now_ns() >= next_timer_ns_))
            run_interrupts_due_now();
    }
    // Waits until `deadline_ns` on the machine's clock, running each interrupt
    // at its due time on the way.
    void wait_until(uint64_t deadline_ns);
    // What the BIOS's handlers do (interrupt_vectors.h).
    void bios_timer_tick();
    void bios_keyboard_byte();

    // Console.
    bool key_waiting();
    int read_key();  // waits; -1 when input has ended
    // Standard output: to the host, and onto the screen as DOS writes it
    // (a newline as CR LF, tabs to the next multiple of 8 columns).
    void print(std::string_view text);
    // Direct console output (cputs): each byte through the BIOS teletype.
    void console_write(std::string_view text);
    void delay(uint32_t ms);

    // The text screen at B800:0000 as the adapter shows it (text_screen.h),
    // with the cursor.
    void render_text_screen(TextScreenPixels& out);

    // Shows the frame now; in text mode, the text screen to a host that shows it.
    void present();
    // Makes the sound due by now and hands the host what was made
    // (Host::play_samples). present() and pump() do it too.
    void flush_sound();
    // Takes the host's pending input.
    void pump();

private:
    // InputSink
    void scancode(uint8_t code) override { arrived_scancodes_.push_back(code); }
    void keystroke(uint8_t ascii, uint8_t scan) override { keys_.push(ascii, scan); }
    void pointer(int x, int y, uint8_t buttons) override { mouse_.pointer(x, y, buttons); }
    void window_closed() override;
    void poke(uint16_t segment, uint16_t offset, uint8_t value) override;
    void colour(uint8_t index, DacColor c) override { dac_.set_entry(index, c); }
    void joystick_plugged(int stick, bool plugged) override {
        if (stick >= 0 && stick < 2) game_port_.plug(stick, plugged);
    }
    void joystick_moved(int stick, uint8_t x, uint8_t y) override {
        if (stick >= 0 && stick < 2) game_port_.set_position(stick, x, y);
    }
    void joystick_button(int button, bool down) override {
        if (button >= 0 && button < 4) game_port_.set_button(button, down);
    }

    // A port write, without running the interrupts it lets through.
    void write_port(uint16_t port, uint8_t value);
    // The write itself, to the device the port belongs to.
    void route_port_write(uint16_t port, uint8_t value);
    // A port write with watchpoints set: made, then told to them.
    void watched_port_write(uint16_t port, uint8_t value);
    void look_at_watched_memory();
    uint8_t read_status_port();
    uint8_t read_keyboard_port();
    bool frame_changed_since_last_sample();
    void set_mode(uint8_t mode);
    void note_unknown_port(uint16_t port, bool write);
    void bus_read_time();
    // Hands the bytes the host delivered to the keyboard controller, one
    // interrupt each.
    void deliver_scancodes();
    // Runs the handler of vector `number` as the processor does: interrupts
    // off until it returns.
    void call_vector(uint8_t number);
    // Takes every request the controller lets through now.
    void take_requests();
    void timer_schedule_changed();
    // The sound made up to now (when the host wants it), and what was made
    // handed to the host.
    void advance_sound();
    void hand_over_sound();
    void run_interrupts_due_now();
    uint64_t next_interrupt_ns() const { return next_timer_ns_; }
    void console_byte(uint8_t ch);
    // Text mode: the text screen to a host that shows it, when it changed.
    void present_text_screen();

    Host& host_;
    MachineOptions options_;
    std::unique_ptr<VirtualClock> own_clock_;  // unpaced runs
    Clock* clock_;
    GuestMemory memory_;
    FarHeap heap_;
    Dac dac_;
    KeyboardController keyboard_;
    KeyBuffer keys_;
    MouseDriver mouse_;
    Pit pit_;
    Sound sound_;
    bool sound_wanted_;  // the host plays or records it: else none is made
    Pic pic_;
    InterruptVectors vectors_;
    VideoText video_text_;
    GamePort game_port_;
    Trace trace_;
    Watchpoints* watch_ = nullptr;
    bool interrupts_enabled_ = true;
    uint8_t port61_ = 0;  // what the program wrote to port 61h's low bits
    int handler_depth_ = 0;
    uint64_t timer_edges_seen_ = 0;           // the PIT cycle of the last IRQ 0 raised
    uint64_t next_timer_cycle_ = 0;           // the next's cycle
    uint64_t next_timer_ns_ = UINT64_MAX;     // and when it is due
    std::vector<uint8_t> arrived_scancodes_;  // from the host, not yet delivered
    static constexpr size_t kTextCells = 80 * 25 * 2;
    std::unique_ptr<std::array<uint8_t, kTextCells + 4>> text_shown_;  // cells, cursor last shown
    std::unique_ptr<TextScreenPixels> text_pixels_;
    VideoMode mode_ = VideoMode::Text;
    int last_retrace_bit_ = -1;         // none read yet
    bool retrace_repeat_seen_ = false;  // the last two reads showed the same bit
    uint64_t last_status_read_ns_ = 0;  // when the previous status read answered
    // Port 60h: what the program did since its previous read of the port.
    uint64_t calls_ = 0;                            // calls into the machine other than port 60h
    uint64_t calls_at_keyboard_read_ = UINT64_MAX;  // calls_ then (none read yet)
    uint32_t idle_keyboard_reads_ = 0;              // reads in a row with nothing done between
    FrameMemory sampled_frame_;                     // the frame as the previous read saw it
    uint64_t last_presented_refresh_ = UINT64_MAX;
    uint32_t rand_state_;
    std::unique_ptr<uint8_t[]> unknown_noted_;  // one bit per port and direction
    std::unique_ptr<WriteBlame> blame_;         // last: set up once the machine is
};

}  // namespace pc
