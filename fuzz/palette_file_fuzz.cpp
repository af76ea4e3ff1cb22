// pcxtool's --palette reader on any bytes: a palette of 1 to 256 colours,
// black past them, or PaletteError; nothing else escapes it.
#include <cstdlib>
#include <vector>

#include "tools/pcxtool/palette_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file(data, data + size);
    try {
        const pcxtool::GivenPalette p = pcxtool::parse_palette(file);
        if (p.count < 1 || p.count > 256) std::abort();
        for (size_t i = 3 * static_cast<size_t>(p.count); i < p.rgb.size(); ++i)
            if (p.rgb[i] != 0) std::abort();
    } catch (const pcxtool::PaletteError&) {
    }
    return 0;
}
