#include "host/sdl2/frame_conversion.h"

#include <bit>
#include <cstring>
#include <memory>

#include "pc/dac.h"

namespace pc {

ArgbTable argb_table(const std::array<DacColor, 256>& dac, uint8_t pixel_mask) {
    ArgbTable table;
    for (int i = 0; i < 256; ++i) {
        const DacColor c = dac[static_cast<uint8_t>(i & pixel_mask)];
        table[i] = 0xFF000000u | uint32_t{expand_6_to_8(c.r)} << 16 |
                   uint32_t{expand_6_to_8(c.g)} << 8 | uint32_t{expand_6_to_8(c.b)};
    }
    return table;
}

namespace {

// Two pixels at a time: the 8 output bytes of every pair of indexes, 512 KiB.
// Building it costs about as much as converting eight frames the plain way,
// so it is made only for a palette that stays: the first frame with a new
// palette (or mask) goes through the 256-entry table, and the pair table is
// built when the next frame shows the same registers again. A fade, whose
// palette changes every frame, never pays for it.
class PairTable {
public:
    // The table for these registers, or null while they are new.
    const uint64_t* lookup(const std::array<DacColor, 256>& dac, uint8_t pixel_mask,
                           const ArgbTable& single) {
        const bool same =
            seen_ && mask_ == pixel_mask && std::memcmp(dac_.data(), dac.data(), sizeof dac_) == 0;
        if (!same) {
            dac_ = dac;
            mask_ = pixel_mask;
            seen_ = true;
            built_ = false;
            return nullptr;
        }
        if (!built_) build(single);
        return pairs_.get();
    }

private:
    void build(const ArgbTable& single) {
        if (!pairs_) pairs_.reset(new uint64_t[0x10000]);
        for (uint32_t first = 0; first < 256; ++first) {
            for (uint32_t second = 0; second < 256; ++second) {
                // The pair's two index bytes as one 16-bit load reads them, the
                // two 32-bit pixels as one 64-bit store writes them.
                const uint32_t key = std::endian::native == std::endian::little
                                         ? first | second << 8
                                         : first << 8 | second;
                pairs_[key] = std::endian::native == std::endian::little
                                  ? uint64_t{single[first]} | uint64_t{single[second]} << 32
                                  : uint64_t{single[first]} << 32 | uint64_t{single[second]};
            }
        }
        built_ = true;
    }

    std::array<DacColor, 256> dac_{};
    uint8_t mask_ = 0;
    bool seen_ = false;
    bool built_ = false;
    std::unique_ptr<uint64_t[]> pairs_;
};

}  // namespace

void convert_frame_argb(const Frame& frame, void* out, size_t pitch_bytes) {
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    thread_local PairTable pair_table;
    const uint64_t* pairs = pair_table.lookup(*frame.dac, frame.pixel_mask, table);
    const uint8_t* src = frame.pixels;
    auto* row_bytes = static_cast<uint8_t*>(out);
    for (int y = 0; y < kFrameHeight; ++y, src += kFrameWidth, row_bytes += pitch_bytes) {
        if (pairs != nullptr) {
            // Eight indexes per load, four pair lookups, four 8-byte stores.
            for (int x = 0; x < kFrameWidth; x += 8) {
                uint64_t keys;
                std::memcpy(&keys, src + x, sizeof keys);
                const auto key = [keys](int k) {
                    return (keys >>
                            (std::endian::native == std::endian::little ? 16 * k : 48 - 16 * k)) &
                           0xFFFF;
                };
                using Quad = uint64_t __attribute__((vector_size(16)));
                const Quad low = {pairs[key(0)], pairs[key(1)]};
                const Quad high = {pairs[key(2)], pairs[key(3)]};
                std::memcpy(row_bytes + x * 4, &low, sizeof low);
                std::memcpy(row_bytes + x * 4 + 16, &high, sizeof high);
            }
        } else {
            // Rows at any address: stores through memcpy, not a cast pointer.
            for (int x = 0; x < kFrameWidth; ++x) std::memcpy(row_bytes + x * 4, &table[src[x]], 4);
        }
    }
}

void convert_frame_rgb(const Frame& frame, uint8_t* out) {
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    for (int i = 0; i < kFrameWidth * kFrameHeight; ++i, out += 3) {
        const uint32_t argb = table[frame.pixels[i]];
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
    }
}

}  // namespace pc
