#include "host/sdl2/frame_conversion.h"

#include <bit>
#include <cstring>
#include <memory>

#include "pc/dac.h"

namespace host {

ArgbTable argb_table(const std::array<pc::DacColor, 256>& dac, uint8_t pixel_mask) {
    ArgbTable table;
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = dac[static_cast<uint8_t>(i & pixel_mask)];
        table[i] = 0xFF000000u | uint32_t{pc::expand_6_to_8(c.r)} << 16 |
                   uint32_t{pc::expand_6_to_8(c.g)} << 8 | uint32_t{pc::expand_6_to_8(c.b)};
    }
    return table;
}

namespace {

void convert_lookup(const uint8_t* src, uint8_t* out, size_t pitch, const ArgbTable& table) {
    for (int y = 0; y < pc::kScreenHeight; ++y, src += pc::kScreenWidth, out += pitch) {
        // Rows at any address: stores through memcpy, not a cast pointer.
        for (int x = 0; x < pc::kScreenWidth; ++x) std::memcpy(out + x * 4, &table[src[x]], 4);
    }
}

// Two pixels at a time: the 8 output bytes of every pair of indexes, 512 KiB.
// Building it costs about what its lookups save over 40 to 60 frames, so it is
// built only once a palette has stayed 40 frames: a fade, whose palette
// changes every frame or every few, never pays for it, and a palette that
// stays pays once. Whatever a palette's life, the frames under it cost at most
// about twice what the better choice made in hindsight would have.
class PairTable {
public:
    // The table for these registers, or null while they have not stayed long enough.
    const uint64_t* lookup(const std::array<pc::DacColor, 256>& dac, uint8_t pixel_mask) {
        const bool same =
            seen_ && mask_ == pixel_mask && std::memcmp(dac_.data(), dac.data(), sizeof dac_) == 0;
        if (!same) {
            dac_ = dac;
            mask_ = pixel_mask;
            seen_ = true;
            built_ = false;
            frames_ = 0;
        }
        if (built_) return pairs_.get();
        if (++frames_ < kFramesBeforePairTable) return nullptr;
        build(argb_table(dac, pixel_mask));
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

    std::array<pc::DacColor, 256> dac_{};
    uint8_t mask_ = 0;
    bool seen_ = false;
    bool built_ = false;
    int frames_ = 0;
    std::unique_ptr<uint64_t[]> pairs_;
};

// Eight indexes per load, four pair lookups, four 8-byte stores.
void convert_pairs(const uint8_t* src, uint8_t* out, size_t pitch, const uint64_t* pairs) {
    for (int y = 0; y < pc::kScreenHeight; ++y, src += pc::kScreenWidth, out += pitch) {
        for (int x = 0; x < pc::kScreenWidth; x += 8) {
            uint64_t keys;
            std::memcpy(&keys, src + x, sizeof keys);
            for (int k = 0; k < 4; ++k) {
                const int shift = std::endian::native == std::endian::little ? 16 * k : 48 - 16 * k;
                std::memcpy(out + x * 4 + 8 * k, &pairs[(keys >> shift) & 0xFFFF], 8);
            }
        }
    }
}

}  // namespace

void convert_frame_argb(const pc::Frame& frame, void* out, size_t pitch_bytes,
                        ConversionPath path) {
    auto* to = static_cast<uint8_t*>(out);
    if (path == ConversionPath::Pairs) {
        // A palette that stays needs only its pair table, not even the single one.
        thread_local PairTable pair_table;
        if (const uint64_t* pairs = pair_table.lookup(*frame.dac, frame.pixel_mask)) {
            convert_pairs(frame.pixels, to, pitch_bytes, pairs);
            return;
        }
    }
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    convert_lookup(frame.pixels, to, pitch_bytes, table);
}

void convert_frame_argb(const pc::Frame& frame, void* out, size_t pitch_bytes) {
    convert_frame_argb(frame, out, pitch_bytes, ConversionPath::Pairs);
}

void convert_frame_rgb(const pc::Frame& frame, uint8_t* out) {
    const ArgbTable table = argb_table(*frame.dac, frame.pixel_mask);
    for (int i = 0; i < pc::kScreenWidth * pc::kScreenHeight; ++i, out += 3) {
        const uint32_t argb = table[frame.pixels[i]];
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
    }
}

}  // namespace host
