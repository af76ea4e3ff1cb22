#include "pc/dos.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <string>
#include <cstring>
#include <vector>

#include "pc/data_folders.h"
#include "pc/dos_files.h"
#include "pc/machine.h"

namespace dos {

using pc::Machine;

uint8_t inp(uint16_t port) {
    return Machine::current().in(port);
}
void outp(uint16_t port, uint8_t value) {
    Machine::current().out(port, value);
}
void outp_sequence(const uint16_t* ports, const uint8_t* values, uint16_t count) {
    Machine::current().out_sequence(ports, values, count);
}
void int86(uint8_t number, REGS& regs) {
    Machine::current().interrupt(number, regs);
}

far_ptr<uint8_t> farmalloc(uint32_t bytes) {
    return Machine::current().heap().allocate(bytes);
}
void name_block(far_ptr<uint8_t> block, const char* name) {
    Machine::current().heap().name(block, name);
}

void farfree(far_ptr<uint8_t> block) {
    Machine::current().heap().release(far_cast<const uint8_t>(block));
}
far_ptr<uint8_t> malloc(uint16_t bytes) {
    return Machine::current().heap().allocate(bytes);
}
void free(far_ptr<uint8_t> block) {
    farfree(block);
}

bool kbhit() {
    return Machine::current().key_waiting();
}

int16_t getch() {
    return static_cast<int16_t>(Machine::current().read_key());
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        std::vector<char> text(static_cast<size_t>(n) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        Machine::current().print({text.data(), static_cast<size_t>(n)});
    }
    va_end(again);
    return n;
}

interrupt_handler getvect(uint8_t number) {
    return Machine::current().vectors().get(number);
}
void setvect(uint8_t number, interrupt_handler handler) {
    Machine::current().vectors().set(number, handler);
}
interrupt_handler _dos_getvect(uint16_t number) {
    return getvect(static_cast<uint8_t>(number));
}
void _dos_setvect(uint16_t number, interrupt_handler handler) {
    setvect(static_cast<uint8_t>(number), handler);
}
void disable() {
    Machine::current().set_interrupts_enabled(false);
}
void enable() {
    Machine::current().set_interrupts_enabled(true);
}

int puts(const char* text) {
    if (text == nullptr) return EOF;
    std::string line(text);
    line += '\n';
    Machine::current().print(line);
    return 0;
}

int cputs(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    Machine::current().console_write(text);
    return static_cast<uint8_t>(text[std::strlen(text) - 1]);
}

void set_title(const char* title) {
    Machine::current().host().set_title(title);
}

void delay(uint16_t ms) {
    Machine::current().delay(ms);
}

int32_t time() {
    // The runtime's 32-bit time wraps in 2038 rather than sticking: its low
    // bits (the 16 that randomize takes) keep counting.
    const int64_t s = Machine::current().clock().calendar_seconds();
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(s)));
}

// The portable generator given as an example by the C standard: a 32-bit
// linear congruential state whose bits 16..30 are the result.
int16_t rand() {
    uint32_t& state = Machine::current().rand_state();
    state = state * 1103515245u + 12345u;
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}

void srand(uint16_t seed) {
    Machine::current().rand_state() = seed;
}

FILE* fopen(const char* name, const char* mode) {
    if (name == nullptr || mode == nullptr) return nullptr;
    // A file read may come from the program's data folder; a file written goes here.
    const bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
    const std::string path = reading ? pc::find_program_file(name) : pc::resolve_dos_name(name);
    // DOS opens files only: a folder would report a size of 2^63 - 1, a FIFO
    // hold the program for ever. The program sees the open fail, as for a
    // missing file; the diagnostics say why.
    std::string refused;
    FILE* f = pc::open_regular_file(path, mode, refused);
    if (f == nullptr && !refused.empty() && Machine::installed())
        Machine::current().host().write_diagnostic("pc: " + refused + "\n");
    return f;
}

int fclose(FILE* f) {
    return f ? std::fclose(f) : EOF;
}

int fseek(FILE* f, int32_t offset, int whence) {
    return f ? std::fseek(f, offset, whence) : -1;
}

int32_t ftell(FILE* f) {
    if (!f) return -1;
    const long pos = std::ftell(f);
    return static_cast<int32_t>(std::clamp<long>(pos, -1, INT32_MAX));  // long is 32-bit on the PC
}

uint16_t fread(void* dst, uint16_t size, uint16_t count, FILE* f) {
    if (!f || size == 0) return 0;
    return static_cast<uint16_t>(std::fread(dst, size, count, f));
}

namespace {
// In a blame run guest memory is read-only to the system, which would fail the
// read: it goes through a buffer, copied in by the program's thread, whose
// copy is then the write that is blamed.
size_t read_into_guest(uint8_t* host, uint32_t n, FILE* f) {
    if (pc::running_blame() == nullptr) return std::fread(host, 1, n, f);
    std::vector<uint8_t> buffer(n);
    const size_t got = std::fread(buffer.data(), 1, n, f);
    std::memcpy(host, buffer.data(), got);
    return got;
}

template <typename T>
uint16_t fread_far(far_ptr<T> dst, uint16_t size, uint16_t count, FILE* f) {
    if (!f || size == 0 || count == 0) return 0;
    // Straight into guest memory, a piece up to the offset's wrap at a time, so
    // the stores wrap their offset as on the PC.
    const uint32_t bytes = uint32_t{size} * count;
    uint32_t done = 0;
    bool short_read = false;
    while (done < bytes && !short_read) {
        const uint32_t chunk = std::min<uint32_t>(bytes - done, 0x10000);
        pc::for_each_piece(pc::far_cast<uint8_t>(dst) + static_cast<uint16_t>(done), chunk,
                           [&](uint8_t* host, uint32_t n, uint32_t) {
                               if (short_read) return;
                               const size_t got = read_into_guest(host, n, f);
                               done += static_cast<uint32_t>(got);
                               short_read = got < n;
                           });
    }
    return static_cast<uint16_t>(done / size);
}
}  // namespace

uint16_t fread(far_ptr<uint8_t> dst, uint16_t size, uint16_t count, FILE* f) {
    return fread_far(dst, size, count, f);
}
uint16_t fread(far_ptr<int8_t> dst, uint16_t size, uint16_t count, FILE* f) {
    return fread_far(dst, size, count, f);
}

int16_t fgetc(FILE* f) {
    return f ? static_cast<int16_t>(std::fgetc(f)) : int16_t{EOF};
}

}  // namespace dos
