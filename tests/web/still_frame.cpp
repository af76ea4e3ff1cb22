// Writes the wave demo's still frame, as the headless machine shows it, as a
// binary PPM: the picture the web page's canvas must equal. Run in a folder
// holding the picture:  still_frame out.ppm
#include <cstdio>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: still_frame out.ppm\n");
        return 2;
    }
    host::HeadlessHost host;
    host::CapturedFrame still;
    host.type('x');
    host.on_present([&](const host::CapturedFrame& frame, uint64_t number) {
        if (number == 2) {
            still = frame;
            host.press_esc();
        }
    });
    {
        pc::Machine machine(host);
        wave::main();
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    std::fprintf(out, "P6\n320 200\n255\n");
    for (const uint8_t index : still.pixels) {
        const pc::DacColor c = still.dac[index & still.pixel_mask];
        const unsigned char rgb[3] = {static_cast<unsigned char>(c.r << 2 | c.r >> 4),
                                      static_cast<unsigned char>(c.g << 2 | c.g >> 4),
                                      static_cast<unsigned char>(c.b << 2 | c.b >> 4)};
        std::fwrite(rgb, 1, 3, out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
