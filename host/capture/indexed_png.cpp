#include "host/capture/indexed_png.h"

#include "host/capture/png_file.h"
#include "host/files/file_writer.h"

namespace host {

bool write_indexed_png(const std::string& path, const pc::Frame& frame, std::string& why) {
    RgbPalette palette{};
    for (size_t i = 0; i < 256; ++i) {
        const pc::DacColor c = (*frame.dac)[i & frame.pixel_mask];  // as the adapter shows it
        palette[i] = {pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g), pc::expand_6_to_8(c.b)};
    }
    const std::vector<uint8_t> bytes = encode_indexed_png(frame.pixels, 320, 200, palette, true);
    if (bytes.empty()) {
        why = "cannot write " + path + ": the PNG could not be made";
        return false;
    }
    return files::write_whole_file(path, bytes.data(), bytes.size(), why);
}

}  // namespace host
