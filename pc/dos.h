/// \defgroup dos The PC's program interface
///
/// The services of the PC and its DOS runtime, as the engine calls them.
///
/// This is the one header of the emulated PC that the engine includes. The
/// names follow the 16-bit runtime (inp, outp, int86, kbhit, getch, delay,
/// farmalloc ...) so that engine code reads like the programs it comes from;
/// they live in namespace dos so they never collide with the host's C library.
/// Every call goes to the installed machine: they may be called only from the
/// program that pc::run_program (or a host of one's own) runs.
///
/// What the machine has:
///
/// | port | device |
/// |---|---|
/// | 20h, 21h | interrupt controller: 20h takes the end of an interrupt (20h), 21h the mask |
/// | 40h..43h | timer: channels 0..2 and the control word, 1 193 182 Hz input (pc/pit.h) |
/// | 60h | keyboard controller data: the last scan code, a release with bit 7 set |
/// | 61h | bit 0 gates timer channel 2, bit 5 reads its output |
/// | 201h | game port: a write fires the axes' timers; bits 0-3 axes, 4-7 buttons |
/// | 3C6h..3C9h | colour DAC: pixel mask, read index, write index, data (\ref palette) |
/// | 3DAh | input status: bit 3 set during the vertical retrace (\ref video) |
///
/// | interrupt | service |
/// |---|---|
/// | 08h | the timer's tick, 18.2 times a second until the program sets the timer: counts it at
/// 0040:006Ch and calls 1Ch | | 09h | a byte from the keyboard: a handler reads it from port 60h |
/// | 10h | the video BIOS: AH = 0 sets mode AL, 13h (320 × 200 × 256) or 03h (80 × 25 text); text
/// in either (pc/video_text.h) | | 15h | AH = 84h: the joysticks' buttons (DX = 0) and positions
/// (DX = 1) | | 1Ah | AH = 0: the tick count in CX:DX; AH = 1 sets it | | 33h | the mouse driver:
/// functions 0, 1, 2, 3, 7, 8 and 0Fh (\ref mouse) |
///
/// Any other port reads FFh and takes writes without effect, each noted once
/// on standard error; any other interrupt returns at once, its registers
/// unchanged. Time passes, and the host is shown the video frame, at a read of
/// port 60h, at the retrace, in delay() and in a key wait: a loop with none of
/// these runs between two refreshes of the screen. Interrupt handlers a program
/// installs with setvect() run between its calls into the machine, at their
/// times on its clock (pc/machine.h).
#pragma once

#include <cstdint>
#include <cstdio>

#include "pc/far_ptr.h"
#include "pc/far_span.h"
#include "pc/guest_memory.h"
#include "pc/mouse_driver.h"
#include "pc/video_frame.h"

namespace dos {
/// \addtogroup dos
/// @{

using pc::far_ptr;
/// The registers int86() passes in and out: AX, BX, CX, DX, 16 bits each.
using REGS = pc::Regs;

// --- Hardware --------------------------------------------------------------
/// Reads a byte from an I/O port (see the table above). A read of port 60h
/// shows the frame to the host and waits for the next refresh (inside an
/// interrupt handler it answers at once). A read of the timer, of 61h or of the
/// game port takes 1 µs of machine time, so loops that poll them move on.
uint8_t inp(uint16_t port);
/// Writes a byte to an I/O port.
void outp(uint16_t port, uint8_t value);
/// Writes values[i] to ports[i] in turn, each exactly as outp writes it (a
/// palette load's 1280 writes in one call).
void outp_sequence(const uint16_t* ports, const uint8_t* values, uint16_t count);
/// Calls software interrupt `number` with `regs`, which comes back with what
/// the service left in them (see the table above; others change nothing). A
/// vector the program has taken over runs its handler, which sees no registers.
void int86(uint8_t number, REGS& regs);

// --- Interrupts ------------------------------------------------------------
/// An interrupt handler: runs with interrupts disabled, on the program's
/// thread, between its calls into the machine. To chain, it calls the handler
/// it replaced; a hardware interrupt's handler that does not chain ends the
/// interrupt itself with outp(0x20, 0x20).
using interrupt_handler = void (*)();
/// The handler vector `number` holds: the BIOS's until a program sets one.
interrupt_handler getvect(uint8_t number);
/// Puts `handler` on vector `number`; a null handler puts back the BIOS's.
void setvect(uint8_t number, interrupt_handler handler);
/// getvect() under the other runtime's name.
interrupt_handler _dos_getvect(uint16_t number);
/// setvect() under the other runtime's name.
void _dos_setvect(uint16_t number, interrupt_handler handler);
/// Holds hardware interrupts off until enable().
void disable();
/// Lets hardware interrupts in again: the ones fallen due meanwhile run now.
void enable();

// Bulk moves on far pointers (far_copy, far_fill, far_read, far_write), in
// ascending order, wrapping like byte loops, and host-speed views of
// stretches of guest memory (far_span, for_each_piece): see pc/far_span.h.
using pc::far_cast;
using pc::far_copy;
using pc::far_fill;
using pc::far_read;
using pc::far_span;
using pc::far_write;
using pc::for_each_piece;

/// The video frame of mode 13h, A000:0000.
inline constexpr far_ptr<uint8_t> video_frame() {
    return {pc::kVideoSegment, 0};
}

// --- Memory ----------------------------------------------------------------
/// A block of `bytes` (1 to 65536) from the far heap, at offset 0 of a
/// segment of its own, not cleared. The null pointer (0000:0000) for 0 bytes,
/// more than 65536, or when no segment is free: nine blocks fit below A000h.
/// Offsets that run past the block's end stay in its own segment.
far_ptr<uint8_t> farmalloc(uint32_t bytes);
/// Gives a block from farmalloc() or malloc() back to the heap; a pointer that
/// is not the start of an allocated block (the null pointer among them) is
/// ignored.
void farfree(far_ptr<uint8_t> block);
/// Names a heap block for the machine's inspector and state dumps; the program
/// sees no difference. `name` must outlive the block (a string literal).
void name_block(far_ptr<uint8_t> block, const char* name);

/// A block of `bytes` with a 16-bit size, as the picture loaders take for a
/// body: the same heap as farmalloc(); null for 0 bytes and on failure.
far_ptr<uint8_t> malloc(uint16_t bytes);
/// Gives a block from malloc() back: the same as farfree().
void free(far_ptr<uint8_t> block);

// --- Console ---------------------------------------------------------------
/// Whether a key is waiting to be read by getch().
bool kbhit();
/// Reads one key code without echo: its ASCII code, or 0 and then the scan code
/// for a key without one; waits for a key when none is waiting. -1 once no key
/// can arrive any more: a key script played out, the end of piped input.
int16_t getch();
/// Formats as std::printf does and writes the text to the machine's console,
/// which the hosts show on standard output; it is written on the screen too, in
/// text mode and in mode 13h (8 × 8 characters, colour 7). Returns the
/// characters written.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes `text` and a newline as printf() does; returns a non-negative value.
int puts(const char* text);
/// Writes `text` straight to the screen through the BIOS: no newline added,
/// a '\n' only moves down a row. Returns the last character written.
int cputs(const char* text);
/// Names what the program shows, for a window's title; a host may ignore it.
void set_title(const char* title);

// --- Time and numbers ------------------------------------------------------
/// Waits `ms` milliseconds of the machine's time (unsigned: a negative int
/// passed by a caller waits its 16-bit pattern, 65535 for −1).
void delay(uint16_t ms);
/// The calendar time in seconds, as a signed 32-bit count that wraps rather
/// than sticking.
int32_t time();
/// The C runtime's generator: 0..32767 from a 16-bit seed (the C standard's
/// example generator, a 32-bit state whose bits 16..30 are the result).
int16_t rand();
/// Seeds rand(): the same seed gives the same sequence.
void srand(uint16_t seed);

// --- Files -----------------------------------------------------------------
/// The host's C stream. Streams are host objects opened and closed within a
/// call of the engine.
using FILE = std::FILE;
/// Opens a file as std::fopen does. A name that is not found as given is
/// matched case-insensitively in the same folder, as DOS names are; a file
/// opened for reading that is not in the current folder is looked for in the
/// program's data folders (beside the executable, or
/// share/wave-engine/ and the program's name once installed). Files opened for writing stay
/// in the current folder. Only regular files open, and no open waits: null
/// when the file cannot be opened, or is a folder, a FIFO or a device (the
/// machine's diagnostics then say what it was).
FILE* fopen(const char* name, const char* mode);
/// Closes a stream; EOF for a null one.
int fclose(FILE* f);
/// Moves a stream's position: SEEK_SET and SEEK_END from a signed 32-bit
/// offset. 0 done, non-zero (−1 for a null stream) on failure.
int fseek(FILE* f, int32_t offset, int whence);
/// A stream's position, held to 32 bits; −1 on failure or for a null stream.
int32_t ftell(FILE* f);
/// Reads up to `count` items of `size` bytes into host memory; returns the
/// whole items read (0 for a null stream or a size of 0).
uint16_t fread(void* dst, uint16_t size, uint16_t count, FILE* f);
/// Reads up to `count` items of `size` bytes into guest memory from `dst`;
/// the stores wrap the offset at FFFFh to the start of the same segment, as
/// the 16-bit machine's did. Returns the whole items read.
uint16_t fread(far_ptr<uint8_t> dst, uint16_t size, uint16_t count, FILE* f);
/// The same, into a signed byte view of guest memory.
uint16_t fread(far_ptr<int8_t> dst, uint16_t size, uint16_t count, FILE* f);
/// The next byte, 0..255, or EOF (−1) at the end, on an error or for a null
/// stream.
int16_t fgetc(FILE* f);

/// @}

}  // namespace dos
