#include "host/capture/state_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "host/capture/png_file.h"
#include "host/capture/trace_ring.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr int kWidth = 320, kHeight = 200;
constexpr uint32_t kScreenBytes = kWidth * kHeight;
constexpr int kCell = 16;  // palette grid: 16 × 16 cells of 16 × 16 pixels

RgbPalette widened(const Dac& dac) {
    RgbPalette palette{};
    for (int i = 0; i < 256; ++i) {
        const DacColor c = dac.entry(uint8_t(i));
        palette[size_t(i)] = {expand_6_to_8(c.r), expand_6_to_8(c.g), expand_6_to_8(c.b)};
    }
    return palette;
}

std::vector<uint8_t> text_bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string palette_text(const Dac& dac) {
    std::string text;
    char line[64];
    std::snprintf(line, sizeof line, "mask %02X\n# index red green blue (0..63)\n", dac.mask());
    text += line;
    for (int i = 0; i < 256; ++i) {
        const DacColor c = dac.entry(uint8_t(i));
        std::snprintf(line, sizeof line, "%3d %2u %2u %2u\n", i, c.r, c.g, c.b);
        text += line;
    }
    return text;
}

std::vector<uint8_t> palette_grid(const RgbPalette& palette) {
    std::vector<uint8_t> rgb(size_t(16 * kCell) * 16 * kCell * 3);
    for (int y = 0; y < 16 * kCell; ++y)
        for (int x = 0; x < 16 * kCell; ++x) {
            const auto& c = palette[size_t(y / kCell * 16 + x / kCell)];
            std::memcpy(&rgb[(size_t(y) * 16 * kCell + size_t(x)) * 3], c.data(), 3);
        }
    return rgb;
}

std::string heap_text(const FarHeap& heap) {
    std::string text = "# segment bytes name\n";
    char line[96];
    for (int slot = 0; slot < FarHeap::kMaxBlocks; ++slot) {
        const FarHeap::BlockInfo b = heap.block(slot);
        if (b.bytes == 0)
            std::snprintf(line, sizeof line, "%04X free\n", b.segment);
        else
            std::snprintf(line, sizeof line, "%04X %u %s\n", b.segment, b.bytes,
                          b.name ? b.name : "-");
        text += line;
    }
    return text;
}

std::string machine_text(Machine& machine, uint64_t frames_presented) {
    const uint64_t ns = machine.clock().now_ns();
    char text[256];
    std::snprintf(text, sizeof text,
                  "time %llu.%09llu\nrefresh %llu\nmode %02Xh\nframes %llu\nmouse %d %d\n",
                  static_cast<unsigned long long>(ns / 1'000'000'000u),
                  static_cast<unsigned long long>(ns % 1'000'000'000u),
                  static_cast<unsigned long long>(ns / RetraceTiming::kFrameNs),
                  unsigned(machine.mode()), static_cast<unsigned long long>(frames_presented),
                  machine.mouse().x(), machine.mouse().y());
    return text;
}

}  // namespace

bool write_machine_state(Machine& machine, const TraceRing* ring, uint64_t frames_presented,
                         const std::string& folder, std::string& why) {
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string base = folder + "/";
    const RgbPalette palette = widened(machine.dac());
    const auto screen = [&](uint16_t segment) {
        std::vector<uint8_t> bytes(kScreenBytes);
        far_read(bytes.data(), far_ptr<const uint8_t>(segment, 0), kScreenBytes);
        return encode_indexed_png(bytes.data(), kWidth, kHeight, palette, true);
    };
    bool ok = write_whole_file(base + "screen.png", screen(0xA000), why) &&
              write_whole_file(base + "palette.png",
                               encode_rgb_png(palette_grid(palette).data(), 16 * kCell, 16 * kCell),
                               why) &&
              write_whole_file(base + "dac.txt", text_bytes(palette_text(machine.dac())), why) &&
              write_whole_file(base + "heap.txt", text_bytes(heap_text(machine.heap())), why) &&
              write_whole_file(base + "machine.txt",
                               text_bytes(machine_text(machine, frames_presented)), why);
    for (int slot = 0; ok && slot < FarHeap::kMaxBlocks; ++slot) {
        const FarHeap::BlockInfo b = machine.heap().block(slot);
        if (b.bytes < kScreenBytes) continue;
        char name[32];
        if (b.name == nullptr) std::snprintf(name, sizeof name, "block-%04X", b.segment);
        const std::string file = base + (b.name ? b.name : name) + ".png";
        ok = write_whole_file(file, screen(b.segment), why);
    }
    if (ok && ring) ok = write_whole_file(base + "trace.txt", text_bytes(ring->lines()), why);
    return ok;
}

}  // namespace pc
