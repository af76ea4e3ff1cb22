// pcxtool info: the header's fields, the body, the palette, and whether the
// engine loads the file as a full screen.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/pcx_reader.h"

namespace pcxtool {

namespace {

// Why the engine's full-screen loader would not show the file as it is meant
// to look; empty when it would.
std::vector<std::string> full_screen_faults(const PcxLayout& l, const std::vector<uint8_t>& file) {
    const PcxHeader& h = l.header;
    std::vector<std::string> faults;
    // Each mismatch adds its own entry, so one run reports them all and not just the first.
    if (h.width() != 320) faults.push_back("width " + std::to_string(h.width()) + ", not 320");
    if (h.height() != 200) faults.push_back("height " + std::to_string(h.height()) + ", not 200");
    // This compares with the file's own width, not with 320: a window 319 wide with 320 bytes per
    // line gives two faults, one for the width and one here.
    if (h.bytes_per_line != h.width())
        faults.push_back("bytesperline " + std::to_string(h.bytes_per_line) + ", not the width");
    if (h.bits_per_pixel != 8)
        faults.push_back(std::to_string(h.bits_per_pixel) + " bits per pixel, not 8");
    if (h.planes != 1) faults.push_back(std::to_string(h.planes) + " planes, not 1");
    if (h.encoding != 1)
        faults.push_back("encoding " + std::to_string(h.encoding) + ", not run-length");
    if (!l.palette_marker) faults.push_back("no palette marker before the last 768 bytes");
    // The body is decoded only once the header and the palette marker have passed. The decoded
    // picture is dropped: what counts is whether decode_pcx throws, and its message then becomes
    // the only fault.
    if (faults.empty()) {
        try {
            decode_pcx(file);
        } catch (const PcxError& e) {
            faults.push_back(e.what());
        }
    }
    return faults;
}

}  // namespace

int info(const std::string& path) {
    std::vector<uint8_t> file;
    PcxLayout l;
    // Both calls fill variables declared before the try, as everything below needs them. A
    // PcxError from either is thrown again with the path in front, so that the message names the
    // file.
    try {
        file = read_whole_file(path);
        l = read_layout(file);
    } catch (const PcxError& e) {
        throw PcxError(path + ": " + e.what());
    }
    const PcxHeader& h = l.header;
    // Another kind of file has no header to show.
    if (h.manufacturer != 10)
        throw PcxError(path + ": not a PCX file (first byte " + std::to_string(h.manufacturer) +
                       ", not 10)");
    std::printf("%s: %llu bytes\n", path.c_str(), static_cast<unsigned long long>(l.file_bytes));
    std::printf("  manufacturer     %u\n", h.manufacturer);
    std::printf("  version          %u\n", h.version);
    std::printf("  encoding         %u%s\n", h.encoding, h.encoding == 1 ? " (run-length)" : "");
    std::printf("  bits per pixel   %u\n", h.bits_per_pixel);
    std::printf("  window           %u,%u to %u,%u: %u x %u\n", h.xmin, h.ymin, h.xmax, h.ymax,
                h.width(), h.height());
    std::printf("  resolution       %u x %u\n", h.hres, h.vres);
    std::printf("  planes           %u\n", h.planes);
    std::printf("  bytesperline     %u\n", h.bytes_per_line);
    std::printf("  palette info     %u\n", h.palette_info);
    std::printf("  screen size      %u x %u\n", h.hscreen, h.vscreen);
    std::printf("  body             %llu bytes\n", static_cast<unsigned long long>(l.body_bytes));
    if (l.palette_marker) {
        std::printf("  palette          256 colours (red green blue, 8 bits each):\n");
        // 32 rows of 8 make the 256 colours, and the number at the left is the index of the row's
        // first one. Row 5 starts at colour 40, whose bytes are palette[120] to palette[122].
        for (int row = 0; row < 32; ++row) {
            std::printf("    %3d:", row * 8);
            for (int i = row * 8; i < row * 8 + 8; ++i)
                std::printf(" %02x%02x%02x", l.palette[3 * i], l.palette[3 * i + 1],
                            l.palette[3 * i + 2]);
            std::printf("\n");
        }
        // The engine and the demo fill what nothing covers with colour 0.
        const uint8_t* c = l.palette.data();
        std::printf("  colour 0         %02x%02x%02x, %s\n", c[0], c[1], c[2],
                    c[0] == 0 && c[1] == 0 && c[2] == 0
                        ? "black"
                        : "not black: what nothing covers (the rows the wave uncovers) shows it");
    } else {
        std::printf("  palette          none (no marker 12 before the last 768 bytes)\n");
    }

    // Any fault makes the exit status 1, which main hands on; the fields above have been printed
    // by then either way.
    const std::vector<std::string> faults = full_screen_faults(l, file);
    if (!faults.empty()) {
        std::printf("full screen: no:");
        // The first fault follows the colon and later ones a semicolon, as in "full screen: no:
        // width 300, not 320; height 100, not 200".
        for (size_t i = 0; i < faults.size(); ++i)
            std::printf("%s %s", i ? ";" : "", faults[i].c_str());
        std::printf("\n");
        return 1;
    }
    // Size is kept out of the faults on purpose of the status: a larger file still returns 0, with
    // a longer line. A file of exactly kMaxEngineFileBytes gets the plain yes.
    if (l.file_bytes > kMaxEngineFileBytes) {
        std::printf(
            "full screen: yes, here; not on the original machine: at %llu bytes (more than %u) "
            "its body does not fit the loader's 16-bit size\n",
            static_cast<unsigned long long>(l.file_bytes), kMaxEngineFileBytes);
    } else {
        std::printf("full screen: yes\n");
    }
    return 0;
}

}  // namespace pcxtool
