// The one seam between the emulated PC and the computer it runs on.
//
// A host shows the video frame, delivers input and keeps time. The machine
// calls it only from the program's thread, at its synchronisation points (see
// machine.h): present() with a finished frame, pump() to take input, wait_input()
// to block in a key wait. Nothing here knows of SDL or of any window system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/video_frame.h"

namespace pc {

class Machine;

enum class VideoMode : uint8_t { Text = 0x03, Graphics = 0x13 };

struct DacColor {
    uint8_t r, g, b;  // 6-bit channels, 0..63
};

// A 6-bit DAC channel as 8 bits, by bit replication: (v << 2) | (v >> 4) of its
// low 6 bits. 0 → 0, 63 → 255, every step as even as 8 bits allow, never more
// than one from the rounded v × 255 / 63 (the tests check all 64 values). Every
// host, recorder and screenshot widens through this.
constexpr uint8_t expand_6_to_8(uint8_t v) {
    v &= 63;
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// A view of the picture the adapter shows; valid only during present().
struct Frame {
    const uint8_t* pixels;                 // kScreenBytes palette indexes, row-major
    const std::array<DacColor, 256>* dac;  // the colour registers
    uint8_t pixel_mask;                    // DAC pixel mask (3C6h)
};

// The text screen as the adapter shows it (text_screen.h): 720 × 400 colour
// indexes 0..15 into `dac`, and the 80 × 25 character and attribute pairs it
// was drawn from (B800:0000, row-major); valid only during present_text().
struct TextFrame {
    const uint8_t* pixels;
    const std::array<DacColor, 256>* dac;
    const uint8_t* cells;
};

// A frame kept past present(): the pixels, the registers and the mask, owned.
struct FrameCopy {
    std::array<uint8_t, kScreenBytes> pixels{};
    std::array<DacColor, 256> dac{};
    uint8_t pixel_mask = 0xFF;

    void assign(const Frame& frame) {
        std::memcpy(pixels.data(), frame.pixels, pixels.size());
        dac = *frame.dac;
        pixel_mask = frame.pixel_mask;
    }
    Frame view() const { return Frame{pixels.data(), &dac, pixel_mask}; }
};

// Where a host delivers input. Scan codes are those of scan code set 1.
class InputSink {
public:
    virtual ~InputSink() = default;
    // One byte from the keyboard to its controller (E0h prefixes included).
    virtual void scancode(uint8_t code) = 0;
    // One keystroke for the BIOS key buffer: its ASCII code (0 for keys without
    // one) and its scan code.
    virtual void keystroke(uint8_t ascii, uint8_t scan) = 0;
    // Pointer position in frame pixels (0..319, 0..199) and button mask
    // (bit 0 left, bit 1 right, bit 2 middle).
    virtual void pointer(int x, int y, uint8_t buttons) = 0;
    // The user closed the window.
    virtual void window_closed() = 0;
    // Edits a person made at the inspector while looking at the machine (no
    // device of the PC sees them): a byte of guest memory, a colour register
    // (6 bits a channel). A byte no allocation owns (a heap block's slack) is
    // left as it is.
    virtual void poke(uint16_t /*segment*/, uint16_t /*offset*/, uint8_t /*value*/) {}
    virtual void colour(uint8_t /*index*/, DacColor /*c*/) {}
    // The game port's joysticks (game_port.h): stick 0 or 1 plugged in or
    // out; moved to (x, y), each 0..255 across its travel, 128 centred;
    // button 0..3 (the first stick's two, then the second's) pressed or
    // released. Hosts without joysticks send none.
    virtual void joystick_plugged(int /*stick*/, bool /*plugged*/) {}
    virtual void joystick_moved(int /*stick*/, uint8_t /*x*/, uint8_t /*y*/) {}
    virtual void joystick_button(int /*button*/, bool /*down*/) {}
};

class Host {
public:
    virtual ~Host() = default;

    virtual Clock& clock() = 0;
    // Mode set by the BIOS. False, with the reason in `why`, when the mode
    // cannot be shown (no display).
    virtual bool set_mode(VideoMode mode, std::string& why) = 0;
    // Shows a finished frame (graphics mode only).
    virtual void present(const Frame& frame) = 0;
    // Hosts that show text mode as pixels say so; the machine then passes them
    // the text screen at the points it would present a frame, when it changed.
    virtual bool shows_text_screen() const { return false; }
    virtual void present_text(const TextFrame& /*frame*/) {}
    // Delivers the input that is due. Never blocks.
    virtual void pump(InputSink& sink) = 0;
    // Blocks until input may be waiting, for at most `timeout_ns`.
    virtual void wait_input(uint64_t timeout_ns) = 0;
    // True once no further keystroke can ever arrive (standard input at its
    // end, a test script played out): a key wait then ends at once.
    virtual bool input_ended() const = 0;
    virtual bool has_mouse() const = 0;
    virtual void show_pointer(bool /*shown*/) {}
    // A name for what the program shows now (a window's title); hosts without
    // one ignore it.
    virtual void set_title(std::string_view /*title*/) {}
    // The machine's sound (sound.h). A host that plays or records it says so
    // (asked once, as the machine starts); for any other the machine makes
    // none, and a program that lets hours of machine time pass costs nothing.
    virtual bool wants_sound() const { return false; }
    // `count` mono 16-bit samples at 48 kHz that follow the last ones given,
    // handed over as machine time passes (at each frame presented and input
    // taken, every second of machine time at least, and as the machine ends).
    // Valid only during the call.
    virtual void play_samples(const int16_t* /*samples*/, size_t /*count*/) {}
    // Standard output of the program, and the machine's own diagnostics.
    virtual void write_stdout(std::string_view text) = 0;
    virtual void write_diagnostic(std::string_view text) = 0;
    // The machine this host serves, told by the machine itself: attach() as
    // its construction ends, detach() as its destruction starts. A host that
    // looks at the machine (its clock, its trace, its state) is handed it
    // here and never goes looking for it.
    virtual void attach(Machine& /*machine*/) {}
    virtual void detach() {}
};

}  // namespace pc
