// pcxtool to-png: a PCX's exact pixels and palette as a palette PNG whose
// pHYs gives the screen's 5:6 pixels.
#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/output_file.h"
#include "tools/pcxtool/pcx_reader.h"
#include "tools/pcxtool/png_io.h"

namespace pcxtool {

int to_png(const std::string& pcx, const std::string& png) {
    PcxPicture picture;
    try {
        picture = decode_pcx(read_whole_file(pcx));
    } catch (const PcxError& e) {
        throw PcxError(pcx + ": " + e.what());
    }
    try {
        OutputFile out(png);
        write_png(out.stream(), picture.pixels.data(), picture.width, picture.height,
                  picture.palette.data(), kScreenPpuX, kScreenPpuY);
        out.commit();
    } catch (const std::exception& e) {
        throw std::runtime_error(png + ": " + e.what());
    }
    return 0;
}

}  // namespace pcxtool
