#include "wave_demo/wave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>

#include "gfx/gfx.h"
#include "gfx/simd/dispatch.h"

namespace wave {

using namespace gfx;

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

constexpr uint8_t kKeyPlus = 43, kKeyMinus = 45;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint8_t kEscPressed = 1;
constexpr int16_t kFastest = 105;
constexpr uint32_t kRowBytes = kScreenWidth;
constexpr int kPhases = 360;

void take_key() {
    if (!dos::kbhit()) return;
    const int16_t code = dos::getch();
    if (code == kKeyPlus && SPEED < kFastest) ++SPEED;
    if (code == kKeyMinus && SPEED > 0) --SPEED;
}

// The shift of a row whose phase index is `phase`, in 16-bit arithmetic:
// |sinT × SPEED| ≤ 13335.
int16_t shift_at(int phase, int16_t speed) {
    return static_cast<int16_t>(sinT[phase] * speed / 960);
}

int next_phase(int phase) {
    return phase == kPhases - 1 ? 0 : phase + 1;
}

// The shift of every phase for one amplitude and one sine table, and how many
// phases from each on (wrapping from 359 to 0) share it, at most a frame's 200:
// rows whose phases share a shift show buffer rows that follow each other. Only
// the phase changes from frame to frame, so this is worked out again only when
// the amplitude (or the table) changes, and a frame is then a few dozen runs.
class Shifts {
public:
    void update(int16_t speed) {
        if (ready_ && speed == speed_ && std::memcmp(sine_, sinT, sizeof sine_) == 0) return;
        ready_ = true;
        speed_ = speed;
        std::memcpy(sine_, sinT, sizeof sine_);
        for (int p = 0; p < kPhases; ++p) shift_[p] = shift_at(p, speed);
        // Twice round from the end, so that the runs through 359 reach on past 0.
        std::fill(std::begin(same_), std::end(same_), uint8_t{1});
        for (int round = 0; round < 2; ++round) {
            for (int p = kPhases - 1; p >= 0; --p) {
                const int q = next_phase(p);
                same_[p] = shift_[p] == shift_[q]
                               ? static_cast<uint8_t>(std::min(same_[q] + 1, 200))
                               : uint8_t{1};
            }
        }
    }
    int16_t shift(int phase) const { return shift_[phase]; }
    int16_t same(int phase) const { return same_[phase]; }

private:
    bool ready_ = false;
    int16_t speed_ = 0;
    int8_t sine_[kPhases] = {};
    int16_t shift_[kPhases] = {};
    uint8_t same_[kPhases] = {};
};

Shifts shifts;

}  // namespace

// Built for AVX2 too: there the row copies below, known to be 320 bytes, are
// 32-byte moves, and a frame costs what the same loop built for this
// processor does (bench/README.md). The clones stay in this file: Clang
// names their entry point apart (`.ifunc`), so a caller elsewhere links to
// the plain function below.
namespace {
WAVE_VECTOR_CLONES void draw_cloned_frame() {
    // The loop runs on locals and leaves the globals as the row loop leaves
    // them. Row r takes the phase index t mod 360 stepped r + 1 times, with a
    // wrap from 359 to 0 (t stays positive, see below).
    const int16_t speed = SPEED;
    const int first = (t % kPhases == kPhases - 1) ? 0 : t % kPhases + 1;
    const auto phase = static_cast<int16_t>(t + 200);
    // The three buffers as host memory when each lies in one stretch and the
    // buffer read shares no byte with those written: then the rows move as
    // plain copies. Otherwise every row goes through the far-pointer routines.
    const far_span<const uint8_t> from(virtualscreen, kScreenBytes);
    const far_span<uint8_t> to(physicalscreen, kScreenBytes);
    const far_span<uint8_t> frame(dos::video_frame(), kScreenBytes);
    const bool direct = from.contiguous() && to.contiguous() && frame.contiguous() &&
                        !from.overlaps(to) && !from.overlaps(frame);
    shifts.update(speed);
    if (direct) {
        // Runs of kLongRun rows or more are one move each (the C library's
        // string move writes whole cache lines without reading them first);
        // shorter ones, the widest wave's 4 to 7 rows, go row by row, since
        // moves of 1–2 KiB cost more than their rows.
        constexpr int16_t kLongRun = 16;
        const auto black = [&](int16_t row, int16_t rows) __attribute__((always_inline)) {
            uint8_t* out = frame.data() + static_cast<uint32_t>(row) * kRowBytes;
            if (rows >= kLongRun) {
                std::memset(out, 0, static_cast<uint32_t>(rows) * kRowBytes);
                return;
            }
            for (int16_t k = 0; k < rows; ++k, out += kRowBytes) std::memset(out, 0, kRowBytes);
        };
        const auto copy = [&](int16_t row, int16_t source, int16_t rows)
            __attribute__((always_inline)) {
            uint8_t* out = to.data() + static_cast<uint32_t>(row) * kRowBytes;
            const uint8_t* in = from.data() + static_cast<uint32_t>(source) * kRowBytes;
            if (rows >= kLongRun) {
                std::memcpy(out, in, static_cast<uint32_t>(rows) * kRowBytes);
                return;
            }
            for (int16_t k = 0; k < rows; ++k, out += kRowBytes, in += kRowBytes)
                std::memcpy(out, in, kRowBytes);
        };
        int at = first;
        for (int16_t row = 0; row < 200;) {
            const auto end = static_cast<int16_t>(std::min(200, row + shifts.same(at)));
            const int16_t s = shifts.shift(at);
            // Rows row..end − 1 show buffer rows row + s on: black outside 1..198.
            const auto top = static_cast<int16_t>(std::clamp(1 - s, int{row}, int{end}));
            const auto bottom = static_cast<int16_t>(std::clamp(199 - s, int{top}, int{end}));
            black(row, static_cast<int16_t>(top - row));
            copy(top, static_cast<int16_t>(top + s), static_cast<int16_t>(bottom - top));
            black(bottom, static_cast<int16_t>(end - bottom));
            at = (at + end - row) % kPhases;
            row = end;
        }
    } else {
        int at = first;
        for (int16_t row = 0; row < 200; ++row, at = next_phase(at)) {
            const auto source = static_cast<int16_t>(shifts.shift(at) + row);
            if (source >= 1 && source <= 198) {
                CopiaLinea_posY(source, row, virtualscreen, physicalscreen);
            } else {
                VLine(row, 0);
            }
        }
    }
    y = 200;
    t1 = shifts.shift((first + 199) % kPhases);
    // 200 steps up, 199 back: the phase moves one degree a frame. Only the
    // phase modulo 360 matters, so it is kept in 0..359 between frames: the
    // counter then never passes 32767 (and never turns negative, which would
    // index before sinT) and the wave goes on exactly as an endless counter.
    t = static_cast<int16_t>((phase - 199) % kPhases);
}
}  // namespace

void detail::draw_frame() {
    draw_cloned_frame();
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
    if (picture != nullptr) pcx(picture);
    do {
        take_key();
        detail::draw_frame();
    } while (dos::inp(kKeyboardData) != kEscPressed);
    set_text_mode();
    return 0;
}

}  // namespace wave
