#include "wave_demo/wave.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "gfx/gfx.h"
#include "gfx/simd/block_move.h"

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

constexpr uint32_t kRowBytes = kScreenWidth;
constexpr int kPhases = 360;

// One piece of a frame: `rows` frame rows from `row` on, copied from the
// buffer's rows from `source` on, or black where `source` is −1. Rows whose
// sources follow each other (the wave moves slowly from row to row) form one
// piece, black rows in a row one piece.
struct Piece {
    uint8_t row, rows;
    int16_t source;
};

// The pieces of every phase for one amplitude and one sine table. Only the
// phase changes from frame to frame, so the 360 frames' pieces are worked out
// once, when the amplitude (or the table) changes, and a frame is then just
// its copies.
class FramePlan {
public:
    // The pieces of the frame whose row 0 takes sinT[first].
    std::pair<const Piece*, const Piece*> pieces(int16_t speed, int first) {
        if (!planned_ || speed != speed_ || std::memcmp(sine_, sinT, sizeof sine_) != 0) {
            plan(speed);
        }
        return {pieces_.data() + start_[first], pieces_.data() + start_[first + 1]};
    }

private:
    void plan(int16_t speed) {
        speed_ = speed;
        std::memcpy(sine_, sinT, sizeof sine_);
        planned_ = true;
        uint32_t count = 0;
        for (int first = 0; first < kPhases; ++first) {
            start_[first] = count;
            int16_t source[200];  // the buffer row each frame row shows, −1 for black
            for (int r = 0; r < 200; ++r) {
                // The shift in 16-bit arithmetic: |sinT × SPEED| ≤ 13335.
                const auto shift = static_cast<int16_t>(sinT[(first + r) % kPhases] * speed / 960);
                const auto s = static_cast<int16_t>(shift + r);
                source[r] = s >= 1 && s <= 198 ? s : int16_t{-1};
            }
            for (int row = 0; row < 200;) {
                int end = row + 1;
                if (source[row] >= 0) {
                    while (end < 200 && source[end] == source[end - 1] + 1) ++end;
                } else {
                    while (end < 200 && source[end] < 0) ++end;
                }
                pieces_[count++] = {static_cast<uint8_t>(row), static_cast<uint8_t>(end - row),
                                    source[row]};
                row = end;
            }
        }
        start_[kPhases] = count;
    }

    bool planned_ = false;
    int16_t speed_ = 0;
    int8_t sine_[kPhases] = {};
    // Room for the most a frame can have, one piece a row: nothing is
    // allocated while the wave runs, not even when the amplitude changes.
    std::array<Piece, kPhases * 200> pieces_;
    uint32_t start_[kPhases + 1] = {};
};

FramePlan plan;

}  // namespace

void detail::draw_frame() {
    // The loop runs on locals and leaves the globals as the row loop leaves
    // them. Row r takes the phase index t mod 360 stepped r + 1 times, with a
    // wrap from 359 to 0 (t stays positive, see below).
    const int16_t speed = SPEED;
    const int first = (t % 360 == 359) ? 0 : t % 360 + 1;
    const auto [begin, end] = plan.pieces(speed, first);
    const auto shift = static_cast<int16_t>(sinT[(first + 199) % kPhases] * speed / 960);
    const auto phase = static_cast<int16_t>(t + 200);
    // The three buffers as host memory when each lies in one stretch and the
    // buffer read shares no byte with those written: then the rows move as
    // plain copies. Otherwise every row goes through the far-pointer routines.
    const far_span<const uint8_t> from(virtualscreen, kScreenBytes);
    const far_span<uint8_t> to(physicalscreen, kScreenBytes);
    const far_span<uint8_t> frame(dos::video_frame(), kScreenBytes);
    const bool direct = from.contiguous() && to.contiguous() && frame.contiguous() &&
                        !from.overlaps(to) && !from.overlaps(frame);
    for (const Piece* p = begin; p != end; ++p) {
        if (direct) {
            if (p->source >= 0) {
                simd::move_block(to.data() + p->row * kRowBytes,
                                 from.data() + static_cast<uint32_t>(p->source) * kRowBytes,
                                 p->rows * kRowBytes);
            } else {
                simd::fill_block(frame.data() + p->row * kRowBytes, 0, p->rows * kRowBytes);
            }
            continue;
        }
        for (int16_t k = 0; k < p->rows; ++k) {
            const auto row = static_cast<int16_t>(p->row + k);
            if (p->source >= 0) {
                CopiaLinea_posY(static_cast<int16_t>(p->source + k), row, virtualscreen,
                                physicalscreen);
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
