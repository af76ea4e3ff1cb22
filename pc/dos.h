// The services of the PC and its DOS runtime, as the engine calls them.
//
// This is the one header of the emulated PC that the engine includes. The
// names follow the 16-bit runtime (inp, outp, int86, kbhit, getch, delay,
// farmalloc ...) so that engine code reads like the programs it comes from;
// they live in namespace dos so they never collide with the host's C library.
// Every call goes to the installed pc::Machine.
#pragma once

#include <cstdint>
#include <cstdio>

#include "pc/far_ptr.h"
#include "pc/far_span.h"
#include "pc/guest_memory.h"
#include "pc/mouse_driver.h"

namespace dos {

using pc::far_ptr;
using REGS = pc::Regs;

// --- Hardware --------------------------------------------------------------
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);
// values[i] to ports[i] in turn, each exactly as outp writes it: a palette
// load's 1280 writes in one call.
void outp_sequence(const uint16_t* ports, const uint8_t* values, uint16_t count);
void int86(uint8_t number, REGS& regs);

// Bulk moves on far pointers, in ascending order, wrapping like byte loops.
using pc::far_copy;
using pc::far_fill;
using pc::far_read;
using pc::far_write;
// Host-speed views of stretches of guest memory (see far_span.h).
using pc::far_cast;
using pc::far_span;
using pc::for_each_piece;

// The video frame of mode 13h.
inline constexpr far_ptr<uint8_t> video_frame() {
    return {pc::kVideoSegment, 0};
}

// --- Memory ----------------------------------------------------------------
// Far heap: a block of up to 65536 bytes on a segment of its own; null on failure.
far_ptr<uint8_t> farmalloc(uint32_t bytes);
void farfree(far_ptr<uint8_t> block);
// Heap for picture bodies: 16-bit sizes; null for 0 bytes and on failure.
far_ptr<uint8_t> malloc(uint16_t bytes);
void free(far_ptr<uint8_t> block);

// --- Console ---------------------------------------------------------------
bool kbhit();
// Reads one key code without echo: its ASCII code, or 0 and then the scan code
// for a key without one. -1 once no key can arrive any more.
int16_t getch();
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Names what the program shows, for a window's title; a host may ignore it.
void set_title(const char* title);

// --- Time and numbers ------------------------------------------------------
void delay(uint16_t ms);
int32_t time();  // calendar time in seconds
// The C runtime's generator: 0..32767 from a 16-bit seed.
int16_t rand();
void srand(uint16_t seed);

// --- Files -----------------------------------------------------------------
// Streams are host objects opened and closed within a call. fopen takes a name
// that is not found as given from a case-insensitive match in the same folder,
// as DOS names are case-insensitive; a file opened for reading that is not in
// the current folder is looked for in the program's data folders (data_folders.h).
// Seeks take SEEK_SET and SEEK_END; fgetc returns EOF (-1) at the end.
using FILE = std::FILE;
FILE* fopen(const char* name, const char* mode);
int fclose(FILE* f);
int fseek(FILE* f, int32_t offset, int whence);
int32_t ftell(FILE* f);
// Reads into host memory, or into guest memory from a far pointer (splitting
// where its offset wraps); returns the items read.
uint16_t fread(void* dst, uint16_t size, uint16_t count, FILE* f);
uint16_t fread(far_ptr<uint8_t> dst, uint16_t size, uint16_t count, FILE* f);
uint16_t fread(far_ptr<int8_t> dst, uint16_t size, uint16_t count, FILE* f);
int16_t fgetc(FILE* f);

}  // namespace dos
