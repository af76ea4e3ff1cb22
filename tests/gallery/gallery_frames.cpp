// The gallery's frames as the headless machine draws them, for the window tests
// and for looking at.
//
//   gallery_frames DIR dump SCENE FIRST COUNT PREFIX
//       writes the scene's presented frames FIRST .. FIRST + COUNT - 1 as PREFIX-NNNN.ppm
//   gallery_frames DIR match SCENE FRAMES SHOT [X Y BUTTONS]
//       compares SHOT (320 x 200 RGB bytes, 8 bits a channel: a screenshot
//       sampled at the centre of each emulated pixel) with the scene's first
//       FRAMES presented frames and prints "frame N share S" for the best; with
//       X Y BUTTONS the pointer moves there at the scene's third present (its
//       first ones come before the driver's reset) and the buttons are held
//       from the fourth.
//
//   gallery_frames DIR hashes
//       prints the table of golden frame hashes (tests/gallery/frame_hashes.txt)
//
// SCENE counts from 1, as the gallery's keys do; the run jumps there with its key.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/gallery/frame_hashes.h"
#include "tests/gallery/gallery_run.h"

namespace {

using Rgb = std::vector<uint8_t>;  // 320 × 200 × 3

uint8_t expand(uint8_t v) {
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

Rgb to_rgb(const host::CapturedFrame& f) {
    Rgb out(64000 * 3);
    for (size_t i = 0; i < 64000; ++i) {
        const pc::DacColor c = f.dac[f.pixels[i] & f.pixel_mask];
        out[3 * i] = expand(c.r & 63);
        out[3 * i + 1] = expand(c.g & 63);
        out[3 * i + 2] = expand(c.b & 63);
    }
    return out;
}

double share(const Rgb& a, const Rgb& b) {
    size_t same = 0;
    for (size_t i = 0; i < 64000; ++i) {
        bool close = true;
        for (int c = 0; c < 3; ++c)
            close = close && std::abs(int(a[3 * i + c]) - int(b[3 * i + c])) <= 4;
        same += close;
    }
    return same / 64000.0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: gallery_frames DIR dump SCENE FIRST COUNT PREFIX\n"
                 "       gallery_frames DIR match SCENE FRAMES SHOT [X Y BUTTONS]\n"
                 "       gallery_frames DIR hashes\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[2]) == "hashes") {
        const auto table = gallery_testing::gallery_frame_hashes(argv[1]);
        if (table.empty()) return 1;
        std::printf("# scene, frame in the scene, FNV-1a of its colours; see frame_hashes.h\n");
        for (const auto& h : table)
            std::printf("%s\n", gallery_testing::format_frame_hash(h).c_str());
        return 0;
    }
    if (argc < 6) return usage();
    const std::string dir = argv[1], mode = argv[2];
    const int scene = std::atoi(argv[3]) - 1;
    if (scene < 0 || scene > 7) return usage();

    if (mode == "dump" && argc == 7) {
        const uint64_t first = std::strtoull(argv[4], nullptr, 10),
                       count = std::strtoull(argv[5], nullptr, 10);
        const std::string prefix = argv[6];
        gallery_testing::GalleryRun run(dir, [&](const host::CapturedFrame& f, int s, uint64_t n) {
            if (s != scene) return true;
            if (n >= first && n < first + count) {
                const Rgb rgb = to_rgb(f);
                char name[32];
                std::snprintf(name, sizeof name, "-%04llu.ppm", static_cast<unsigned long long>(n));
                std::ofstream out(prefix + name, std::ios::binary);
                out << "P6\n320 200\n255\n";
                out.write(reinterpret_cast<const char*>(rgb.data()),
                          static_cast<std::streamsize>(rgb.size()));
            }
            return n + 1 < first + count;
        });
        if (scene > 0) run.host().type(static_cast<uint8_t>('1' + scene));
        return run.run() == 0 && !run.ran_away() ? 0 : 1;
    }

    if (mode == "match" && (argc == 6 || argc == 9)) {
        const uint64_t frames = std::strtoull(argv[4], nullptr, 10);
        std::ifstream in(argv[5], std::ios::binary);
        const Rgb shot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (shot.size() != 64000 * 3) {
            std::fprintf(stderr, "%s: not 320 x 200 RGB\n", argv[5]);
            return 2;
        }
        const bool pointer = argc == 9;
        const int px = pointer ? std::atoi(argv[6]) : 0, py = pointer ? std::atoi(argv[7]) : 0;
        const auto buttons = static_cast<uint8_t>(pointer ? std::atoi(argv[8]) : 0);
        double best = -1;
        uint64_t best_frame = 0;
        gallery_testing::GalleryRun* running = nullptr;
        gallery_testing::GalleryRun run(
            dir,
            [&](const host::CapturedFrame& f, int s, uint64_t n) {
                if (s != scene) return true;
                if (pointer && n == 2) running->host().move_pointer(px, py, 0);
                if (pointer && n == 3 && buttons != 0)
                    running->host().move_pointer(px, py, buttons);
                const double got = share(to_rgb(f), shot);
                if (got > best) best = got, best_frame = n;
                return n + 1 < frames && best < 1.0;
            },
            true);
        running = &run;
        if (scene > 0) run.host().type(static_cast<uint8_t>('1' + scene));
        if (run.run() != 0 || run.ran_away()) return 1;
        std::printf("frame %llu share %.5f\n", static_cast<unsigned long long>(best_frame), best);
        return 0;
    }
    return usage();
}
