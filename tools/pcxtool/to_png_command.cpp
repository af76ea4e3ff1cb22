// pcxtool to-png: a PCX's exact pixels and palette as a palette PNG whose
// pHYs gives the screen's 5:6 pixels (or, to a name ending in .pcx, the same
// picture as a PCX).
#include <new>
#include <stdexcept>

#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/fit.h"
#include "tools/pcxtool/output_file.h"
#include "tools/pcxtool/pcx_reader.h"
#include "tools/pcxtool/png_io.h"
#include "tools/picture/pcx_encoder.h"

namespace pcxtool {

// Returns 0 or throws: failures to read or decode, and a size too large for a PCX, are reported
// under the source's name, failures to encode or write under the output's.
int to_png(const std::string& pcx, const std::string& png) {
    PcxPicture picture;
    try {
        picture = decode_pcx(read_whole_file(pcx));
    } catch (const std::bad_alloc&) {
        throw PcxError(pcx + ": not enough memory to read and decode it");
    } catch (const PcxError& e) {
        throw PcxError(pcx + ": " + e.what());
    }
    const Format format = output_format(png, Format::Png);
    // The PCX encoder takes 16-bit sizes, so without this check the casts below would wrap: a
    // width of 65537 would become 1.
    if (format == Format::Pcx && (picture.width > 65535 || picture.height > 65535))
        throw PcxError(pcx + ": a PCX cannot hold " + std::to_string(picture.width) + " x " +
                       std::to_string(picture.height) + " pixels");
    try {
        // The picture is encoded in full before write_file_whole is called, so a failed encoding
        // never touches the output file.
        write_file_whole(png, format == Format::Png
                                  ? encode_png(picture.pixels.data(), picture.width, picture.height,
                                               picture.palette.data(), kScreenPpuX, kScreenPpuY)
                                  : picture::encode_pcx_256(picture.pixels.data(),
                                                            static_cast<uint16_t>(picture.width),
                                                            static_cast<uint16_t>(picture.height),
                                                            picture.palette.data()));
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(png + ": not enough memory to encode a " +
                                 std::to_string(picture.width) + " x " +
                                 std::to_string(picture.height) + " picture");
    } catch (const std::exception& e) {
        throw std::runtime_error(png + ": " + e.what());
    }
    return 0;
}

}  // namespace pcxtool
