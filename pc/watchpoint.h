// One watchpoint: what to watch (colour registers, a port, bytes of guest
// memory, a heap block by its name) and when a write to it stops the run.
//
// As the command line writes them (--break), hex for ports, segments and
// offsets, decimal for everything else:
//
//   dac 0..15                colour registers 0 to 15 (or one: dac 5)
//   port 3C9                 every write to port 3C9h
//   write A000:7D00+320      320 bytes from A000:7D00
//   rect A000 10,20 32x16    a 32 x 16 rectangle at (10, 20) of a 320-wide buffer
//   block virtualscreen      the whole block the engine named so (where it is now)
//   block tempscreen 7D00+320   / block tempscreen 10,20 32x16   some of one
//
// followed by `changes` (only a write that changes the value) or `= V` (only
// one that leaves V: a byte; for colour registers `= R G B`, 6 bits each).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

struct Watchpoint {
    enum class Kind : uint8_t { Colour, Port, Memory, Block };
    enum class When : uint8_t { Written, Changes, Equals };

    Kind kind = Kind::Colour;
    When when = When::Written;
    uint16_t first = 0, last = 0;    // Colour: registers first..last; Port: the port (first)
    uint16_t segment = 0;            // Memory: the segment
    uint16_t offset = 0;             // Memory, Block: where the bytes start
    uint32_t length = 0;             // Memory, Block: bytes a row; Block 0: the whole block
    uint16_t rows = 1;               // rows of `length`, kRowBytes apart (a rectangle)
    std::string block;               // Block: the heap block's name
    std::array<uint8_t, 3> value{};  // Equals: the byte (value[0]) or a colour's channels

    static constexpr uint32_t kRowBytes = 320;

    // As --break takes it, so that it reads back the same.
    std::string text() const;
    bool operator==(const Watchpoint&) const = default;
};

// Reads `text`; false with the reason in `why` (one line, without the text).
bool parse_watchpoint(std::string_view text, Watchpoint& out, std::string& why);

}  // namespace pc
