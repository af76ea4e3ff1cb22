#include "gfx/palette/fades.h"

#include <cstring>

#include "gfx/palette/palette.h"
#include "gfx/pcx/pcx.h"
#include "gfx/pcx/picture_file.h"
#include "gfx/video/video.h"

namespace gfx {

namespace {

constexpr int kPaletteBytes = 768;

// The runtime's delay takes unsigned milliseconds. Passed straight on, a
// negative time would become its 16-bit pattern, -1 a pause of 65.5 s per step
// and a fade of over an hour; a negative time pauses 0 ms instead, so the
// effect runs its steps at full speed. Every step still calls the delay.
void pause(int16_t time) {
    dos::delay(time < 0 ? uint16_t{0} : static_cast<uint16_t>(time));
}

int8_t darker(int8_t v) {
    return v != 0 ? static_cast<int8_t>(v - 1) : v;
}

}  // namespace

void fade_out(int16_t time) {
    // The registers are the state: each step starts from what they hold now.
    for (int step = 0; step < 64; ++step) {
        for (int i = 0; i < 256; ++i) {
            const auto colore = static_cast<int8_t>(i);
            int8_t r, g, b;
            read_pal(colore, &r, &g, &b);
            change_pal(colore, darker(r), darker(g), darker(b));
        }
        pause(time);
    }
}

void fade_in(const uint8_t* pal_buf, uint8_t* pal_mia, int16_t time) {
    // A byte above its target climbs through 255 and 0: 255 steps bring any
    // byte to any target, so the 256th load always shows pal_buf.
    for (int step = 0; step < 256; ++step) {
        for (int j = 0; j < kPaletteBytes; ++j) {
            if (pal_mia[j] != pal_buf[j]) pal_mia[j] = static_cast<uint8_t>(pal_mia[j] + 1);
        }
        set_pal(pal_mia);
        pause(time);
    }
}

int16_t fadein(const char* nomefile, int16_t time) {
    detail::PictureFile file(nomefile);
    if (file.status() != detail::PictureFile::Status::Ready) return file.failure_result();

    uint8_t pal_buf[kPaletteBytes];
    uint8_t pal_mia[kPaletteBytes];
    file.read_palette(pal_buf);
    detail::RleDecoder decoder(virtualscreen);
    // Black before the first pixel lands, so the picture appears only as its
    // palette fades in.
    file.decode_body(decoder, [&] {
        std::memset(pal_mia, 0, sizeof pal_mia);
        set_pal(pal_mia);
    });
    wait_retrace();
    fade_in(pal_buf, pal_mia, time);
    return 1;
}

void white(int16_t time) {
    for (int v = 0; v <= 63; ++v) {
        const auto c = static_cast<int8_t>(v);
        change_pal(0, c, c, c);
        pause(time);
    }
    // 63 again first: the flash holds full white for two steps.
    for (int v = 63; v >= 0; --v) {
        const auto c = static_cast<int8_t>(v);
        change_pal(0, c, c, c);
        pause(time);
    }
}

}  // namespace gfx
