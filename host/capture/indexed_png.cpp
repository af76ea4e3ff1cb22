/*
 * Each frame type is turned into a palette of 256 colours, encoded in memory as one PNG, and
 * written out in a single call once the bytes exist, so an encoding failure never touches the
 * disk.
 */
#include "host/capture/indexed_png.h"

#include "host/capture/png_file.h"
#include "host/files/file_writer.h"
#include "pc/text_screen.h"

namespace host {

namespace {

RgbPalette widened(const std::array<pc::DacColor, 256>& dac, uint8_t mask) {
    RgbPalette palette{};
    for (size_t i = 0; i < 256; ++i) {
        // The mask picks the register, not the colour: with mask 0Fh, index 13h shows register 3,
        // so palette entries may repeat.
        const pc::DacColor c = dac[i & mask];  // as the adapter shows it
        palette[i] = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g), pc::expand_6_to_8(c.b)};
    }
    return palette;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why) {
    // An empty buffer is the encoder's only sign of failure here.
    if (bytes.empty()) {
        why = "cannot write " + path + ": the PNG could not be made";
        return false;
    }
    return files::write_whole_file(path, bytes.data(), bytes.size(), why);
}

}  // namespace

bool write_indexed_png(const std::string& path, const pc::Frame& frame, std::string& why) {
    return write_png(path,
                     encode_indexed_png(frame.pixels, pc::kScreenWidth, pc::kScreenHeight,
                                        widened(*frame.dac, frame.pixel_mask), kFramePixels),
                     why);
}

// Text frames carry no mask, and FFh leaves each index as it is.
bool write_indexed_png(const std::string& path, const pc::TextFrame& frame, std::string& why) {
    return write_png(path,
                     encode_indexed_png(frame.pixels, pc::kTextScreenWidth, pc::kTextScreenHeight,
                                        widened(*frame.dac, 0xFF), kTextPixels),
                     why);
}

}  // namespace host
