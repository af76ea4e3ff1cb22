#include "wave_demo/wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "gfx/gfx.h"

namespace wave {

using namespace gfx;

namespace {
constexpr uint8_t kKeyPlus = 43, kKeyMinus = 45;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint8_t kEscPressed = 1;
constexpr int16_t kFastest = 105;
}  // namespace

void MakeSinCos() {
    for (int T = 0; T < 360; ++T) {
        const double angle = T * std::numbers::pi / 180;
        // Truncation toward zero, never rounding: sinT[3] is 6, sinT[45] is 89.
        sinT[T] = static_cast<int8_t>(std::trunc(127 * std::sin(angle)));
    }
}

void VLine(int16_t Y, uint8_t Col) {
    const dos::far_ptr<uint8_t> frame = dos::video_frame();
    dos::far_fill(frame + static_cast<uint16_t>(320u * static_cast<uint16_t>(Y)), Col, 320);
}

void CopiaLinea_posY(int16_t Y, int16_t Y1, far_ptr<uint8_t> Where, far_ptr<uint8_t> Where1) {
    // Taken unsigned, a negative row counts as too large.
    if (static_cast<uint16_t>(Y1) > 199 || static_cast<uint16_t>(Y) > 199) return;
    dos::far_copy(Where1 + static_cast<uint16_t>(Y1 * 320), Where + static_cast<uint16_t>(Y * 320),
                  320);
}

namespace {

void take_key() {
    if (!dos::kbhit()) return;
    const int16_t code = dos::getch();
    if (code == kKeyPlus && SPEED < kFastest) ++SPEED;
    if (code == kKeyMinus && SPEED > 0) --SPEED;
}

}  // namespace

namespace {

constexpr uint32_t kRowBytes = 320;
constexpr uint32_t kScreenBytes = 64000;

// The frame's 200 rows as host copies: row r of the video frame from row
// source[r] of the buffer, or black where source[r] is −1. Rows whose sources
// follow each other (the wave moves slowly from row to row) go as one copy,
// black rows in a row as one fill.
void move_rows(uint8_t* to, const uint8_t* from, uint8_t* frame, const int16_t* source) {
    for (uint32_t row = 0; row < 200;) {
        uint32_t end = row + 1;
        if (source[row] >= 0) {
            while (end < 200 && source[end] == source[end - 1] + 1) ++end;
            std::memcpy(to + row * kRowBytes, from + static_cast<uint32_t>(source[row]) * kRowBytes,
                        (end - row) * kRowBytes);
        } else {
            while (end < 200 && source[end] < 0) ++end;
            std::memset(frame + row * kRowBytes, 0, (end - row) * kRowBytes);
        }
        row = end;
    }
}

}  // namespace

void detail::draw_frame() {
    // The loop runs on locals and leaves the globals as the row loop leaves
    // them. Row r takes the phase index t mod 360 stepped r + 1 times, with a
    // wrap from 359 to 0 (t stays positive, see below), so the rows' shifts are
    // two straight runs through sinT, loops the compiler can vectorise.
    const int16_t speed = SPEED;
    const int first = (t % 360 == 359) ? 0 : t % 360 + 1;
    const int before_wrap = std::min(200, 360 - first);
    int16_t shifts[200];
    for (int r = 0; r < before_wrap; ++r)
        shifts[r] = static_cast<int16_t>(sinT[first + r] * speed / 960);
    for (int r = before_wrap; r < 200; ++r)
        shifts[r] = static_cast<int16_t>(sinT[r - before_wrap] * speed / 960);
    int16_t source[200];  // the buffer row each frame row shows, −1 for black
    for (int r = 0; r < 200; ++r) {
        const auto s = static_cast<int16_t>(shifts[r] + r);
        source[r] = s >= 1 && s <= 198 ? s : int16_t{-1};
    }
    const int16_t shift = shifts[199];
    const auto phase = static_cast<int16_t>(t + 200);
    // The three buffers as host memory when each lies in one stretch and the
    // buffer read shares no byte with those written: then the rows move as
    // plain copies. Otherwise every row goes through the far-pointer routines.
    const far_span<const uint8_t> from(virtualscreen, kScreenBytes);
    const far_span<uint8_t> to(physicalscreen, kScreenBytes);
    const far_span<uint8_t> frame(dos::video_frame(), kScreenBytes);
    const bool direct = from.contiguous() && to.contiguous() && frame.contiguous() &&
                        !from.overlaps(to) && !from.overlaps(frame);
    if (direct) {
        move_rows(to.data(), from.data(), frame.data(), source);
    } else {
        for (int16_t row = 0; row < 200; ++row) {
            if (source[row] >= 0) {
                CopiaLinea_posY(source[row], row, virtualscreen, physicalscreen);
            } else {
                VLine(row, 0);
            }
        }
    }
    y = 200;
    t1 = shift;
    // 200 steps up, 199 back: the phase moves one degree a frame. Only the
    // phase modulo 360 matters, so it is kept in 0..359 between frames: the
    // counter then never passes 32767 (and never turns negative, which would
    // index before sinT) and the wave goes on exactly as an endless counter.
    t = static_cast<int16_t>((phase - 199) % 360);
}

int16_t main() {
    if (create_screen(1) == 1) return 1;
    MakeSinCos();
    dos::printf("Zephalux Effect - Coded by KORVID (Velindro)\n");
    dos::printf("PREMERE (+) o (-) per incrementare o decrementare la velocita.");
    dos::getch();
    set_vga_mode();
    t = 0;
    t1 = 0;
    // A picture that fails to load leaves the buffer black, not as the heap left it.
    clrscreen(virtualscreen);
    pcx("classifi.pcx");
    do {
        take_key();
        detail::draw_frame();
    } while (dos::inp(kKeyboardData) != kEscPressed);
    set_text_mode();
    return 0;
}

}  // namespace wave
