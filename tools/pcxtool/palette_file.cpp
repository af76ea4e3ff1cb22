/*
 * Turns the bytes of a PCX, a PNG or a GIMP text palette into one GivenPalette: 8-bit RGB triples
 * and their count. The reader that takes a path loads the file and hands it to the parser, which
 * picks the format by the leading bytes. Errors of the PCX and PNG code are rethrown as
 * PaletteError, and the path is put in front only at the outermost step.
 */
#include "tools/pcxtool/palette_file.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "tools/pcxtool/pcx_reader.h"
#include "tools/pcxtool/png_io.h"

namespace pcxtool {

namespace {

// A text palette has no business being larger: 256 lines of colour and a name each.
constexpr size_t kMaxTextBytes = 1 << 20;

// Needs only the layout, so the picture's body is not decoded. The count is 256 whatever the
// pixels use.
GivenPalette from_pcx(const std::vector<uint8_t>& file) {
    const PcxLayout l = read_layout(file);
    if (!l.palette_marker)
        throw PaletteError("a PCX without a 256-colour palette (marker 12 missing)");
    GivenPalette p;
    p.rgb = l.palette;
    p.count = 256;
    return p;
}

// Decodes the whole PNG to reach its palette, so damaged image data refuses the palette too.
GivenPalette from_png(const std::vector<uint8_t>& file) {
    const SourcePicture png = read_png(file);
    if (png.palette_entries == 0) throw PaletteError("a PNG without a palette (PLTE)");
    GivenPalette p;
    p.rgb = png.palette;
    p.count = png.palette_entries;
    return p;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Dropping '\r' lets a file with CRLF line ends read like one with plain LF.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// One 0..255 field of a colour line, or false.
bool take_level(std::string_view& s, uint8_t& level) {
    s = trimmed(s);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The parse is unsigned, so "-1" fails here, as do an empty field and "256".
    if (error != std::errc() || value > 255) return false;
    // The number must end at a blank or at the line's end: "12 " passes, "12x" does not.
    if (end != s.data() + s.size() && *end != ' ' && *end != '\t') return false;
    level = static_cast<uint8_t>(value);
    s.remove_prefix(static_cast<size_t>(end - s.data()));
    return true;
}

// GIMP's palette: "GIMP Palette", then "Name:" and "Columns:" lines, comments
// (#) and one "R G B [name]" line a colour.
GivenPalette from_gpl(const std::vector<uint8_t>& file) {
    if (file.size() > kMaxTextBytes)
        throw PaletteError("a GIMP palette of more than " + std::to_string(kMaxTextBytes) +
                           " bytes is not one");
    if (std::memchr(file.data(), 0, file.size()) != nullptr)
        throw PaletteError("a GIMP palette with a zero byte in it is not text");
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    GivenPalette p;
    size_t at = 0;
    for (int line = 1; at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view s = trimmed(text.substr(at, end - at));
        // After a last line without a newline this is one past the text's size, which ends the
        // loop.
        at = end + 1;
        if (line == 1 || s.empty() || s.front() == '#' || s.rfind("Name:", 0) == 0 ||
            s.rfind("Columns:", 0) == 0)
            continue;
        std::string_view rest = s;
        uint8_t rgb[3];
        // Each call cuts its number off `rest`: "255 0 12 Red" gives 255, 0 and 12, and " Red" is
        // left unread.
        if (!take_level(rest, rgb[0]) || !take_level(rest, rgb[1]) || !take_level(rest, rgb[2]))
            throw PaletteError("line " + std::to_string(line) +
                               " is not a colour (three levels 0 to 255, then a name)");
        // Must come before the copy: at count 256 it would start at byte 768, just past the array.
        if (p.count == 256)
            throw PaletteError("more than 256 colours (line " + std::to_string(line) + ")");
        std::memcpy(&p.rgb[3 * p.count], rgb, 3);
        ++p.count;
    }
    if (p.count == 0) throw PaletteError("a GIMP palette without a colour");
    return p;
}

bool starts_with(const std::vector<uint8_t>& file, std::string_view head) {
    return file.size() >= head.size() && std::memcmp(file.data(), head.data(), head.size()) == 0;
}

}  // namespace

GivenPalette parse_palette(const std::vector<uint8_t>& file) {
    try {
        if (starts_with(file, "GIMP Palette")) return from_gpl(file);
        if (starts_with(file, "\x89PNG")) return from_png(file);
        if (!file.empty() && file[0] == 10) return from_pcx(file);
    } catch (const PcxError& e) {
        // A PaletteError from the readers is neither of these two types and passes through
        // unchanged.
        throw PaletteError(e.what());
    } catch (const PngError& e) {
        throw PaletteError(e.what());
    }
    throw PaletteError("not a palette: neither a PCX, a PNG nor a GIMP palette (.gpl)");
}

GivenPalette read_palette_file(const std::string& path) {
    try {
        return parse_palette(read_whole_file(path));
    } catch (const std::exception& e) {
        throw PaletteError(path + ": " + e.what());
    }
}

}  // namespace pcxtool
