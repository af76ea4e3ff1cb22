/*
 * Builds a 256-character table of 8 × 16 shapes from a PSF font, falling back to the built-in
 * shapes. A load runs from read_whole() through parse(), which checks the header and maps code
 * points to glyph numbers, to text_font_from_bytes(), which copies glyphs over a built-in font one
 * character at a time. A failure at any stage therefore still yields a complete font, with the
 * reason in `why`. Parsed points into the byte vector and is valid only while that lives.
 */
#include "pc/text_font.h"

#include <cstdio>
#include <cstring>
#include <map>

#if WAVE_HAVE_ZLIB
#include <zlib.h>
#endif

#include "pc/code_page_437.h"
#include "pc/font8x8.h"

namespace pc {

namespace {
// A console font is a few KiB; anything larger than this is not one.
constexpr size_t kMaxFontBytes = 1 << 20;

bool read_whole(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    // One byte more than the limit, so that a file too large shows itself by filling the extra
    // byte.
    bytes.assign(kMaxFontBytes + 1, 0);
    int got = 0;
#if WAVE_HAVE_ZLIB
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) {
        why = "cannot open " + path;
        return false;
    }
    // gzread passes a file that is not gzip through unchanged, so both kinds work here. Without
    // zlib a compressed font reaches parse() still compressed and is refused as not PSF.
    got = gzread(f, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(f);
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        why = "cannot open " + path;
        return false;
    }
    got = static_cast<int>(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
#endif
    if (got < 0 || static_cast<size_t>(got) > kMaxFontBytes) {
        why = path + " cannot be read whole, or is too large for a console font";
        return false;
    }
    bytes.resize(static_cast<size_t>(got));
    return true;
}

uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

// Decodes one UTF-8 sequence at p (< end); 0xFFFFFFFF for a malformed one.
char32_t utf8(const uint8_t*& p, const uint8_t* end) {
    const uint8_t b = *p++;
    // The lead byte tells how many continuation bytes follow; -1 marks a stray continuation byte
    // or an invalid lead. p has already moved past it, so the caller's loop advances even on
    // malformed input.
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0) return 0xFFFFFFFF;
    // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 more bytes. E2h 95h 90h
    // goes 2h, 95h, 2550h.
    char32_t c = more == 0 ? b : b & (0x3F >> more);
    for (; more > 0; --more) {
        if (p >= end || (*p & 0xC0) != 0x80) return 0xFFFFFFFF;
        c = c << 6 | (*p++ & 0x3F);
    }
    return c;
}

struct Parsed {
    uint32_t glyphs = 0, bytes_per_glyph = 0, height = 0, width = 0;
    const uint8_t* glyph_data = nullptr;
    std::map<char32_t, uint32_t> unicode;  // empty: glyphs in code page order
};

bool parse(const std::vector<uint8_t>& b, Parsed& out, std::string& why) {
    const uint8_t* end = b.data() + b.size();
    size_t first_glyph = 0;
    bool has_table = false;
    bool psf2 = false;
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        out.glyphs = (b[2] & 1) ? 512 : 256;
        out.height = out.bytes_per_glyph = b[3];
        out.width = 8;
        first_glyph = 4;
        out.glyph_data = b.data() + 4;
        has_table = (b[2] & 2) != 0;
    } else if (b.size() >= 32 && le32(b.data()) == 0x864AB572) {
        psf2 = true;
        const uint32_t header = le32(&b[8]);
        out.glyphs = le32(&b[16]);
        out.bytes_per_glyph = le32(&b[20]);
        out.height = le32(&b[24]);
        out.width = le32(&b[28]);
        // The header bound keeps b.size() - first_glyph below from wrapping around.
        if (header < 32 || header > b.size() || out.glyphs > 65536) {
            why = "its header is damaged";
            return false;
        }
        first_glyph = header;
        out.glyph_data = b.data() + header;
        has_table = (le32(&b[12]) & 1) != 0;
    } else {
        why = "not a PSF font";
        return false;
    }
    // The copy in text_font_from_bytes() takes 16 bytes a glyph, one per row, so no other shape
    // can be accepted.
    if (out.width != 8 || out.height != TextFont::kHeight ||
        out.bytes_per_glyph != TextFont::kHeight) {
        why = "not an 8 x 16 font";
        return false;
    }
    const size_t glyph_bytes = size_t{out.glyphs} * out.bytes_per_glyph;
    if (glyph_bytes > b.size() - first_glyph) {
        why = "its characters are cut short";
        return false;
    }
    // The map stays empty, and glyph numbers are then taken as character codes.
    if (!has_table) return true;
    const uint8_t* table = out.glyph_data + glyph_bytes;
    // One entry a character: its code points, then (PSF 2) FEh or (PSF 1)
    // FFFEh before sequences, which are skipped, and FFh / FFFFh at its end.
    const uint8_t* p = table;
    // A table that ends early is no error: the characters it did not reach keep the built-in
    // shapes.
    for (uint32_t g = 0; g < out.glyphs && p < end; ++g) {
        bool in_sequences = false;
        while (p < end) {
            if (psf2) {
                if (*p == 0xFF) {
                    ++p;
                    break;
                }
                if (*p == 0xFE) {
                    in_sequences = true;
                    ++p;
                    continue;
                }
                const char32_t c = utf8(p, end);
                // emplace keeps the first glyph listed for a code point; later duplicates are
                // ignored.
                if (!in_sequences && c != 0xFFFFFFFF) out.unicode.emplace(c, g);
            } else {
                if (p + 2 > end) {
                    p = end;
                    break;
                }
                const char32_t c = p[0] | p[1] << 8;
                p += 2;
                if (c == 0xFFFF) break;
                if (c == 0xFFFE) {
                    in_sequences = true;
                    continue;
                }
                if (!in_sequences) out.unicode.emplace(c, g);
            }
        }
    }
    return true;
}
}  // namespace

TextFont builtin_text_font() {
    return TextFont{font8_rows(TextFont::kHeight)};
}

TextFont load_text_font(const std::string& path, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!read_whole(path, bytes, why)) return builtin_text_font();
    TextFont font = text_font_from_bytes(bytes, why);
    // Success leaves `why` untouched, so it must arrive empty: older text in it would be taken for
    // a failure and given the path.
    if (!why.empty()) why = path + ": " + why;
    return font;
}

TextFont text_font_from_bytes(const std::vector<uint8_t>& bytes, std::string& why) {
    TextFont font = builtin_text_font();
    Parsed parsed;
    if (!parse(bytes, parsed, why)) return font;
    for (int c = 0; c < 256; ++c) {
        uint32_t glyph = static_cast<uint32_t>(c);
        if (!parsed.unicode.empty()) {
            const auto found = parsed.unicode.find(cp437_to_unicode(static_cast<uint8_t>(c)));
            if (found == parsed.unicode.end()) continue;  // our own shape stays
            glyph = found->second;
        }
        // A font without a table may have fewer than 256 glyphs; the codes past its end keep the
        // built-in shapes, and the copy stays inside the glyph data.
        if (glyph >= parsed.glyphs) continue;
        std::memcpy(&font.rows[static_cast<size_t>(c) * TextFont::kHeight],
                    parsed.glyph_data + size_t{glyph} * parsed.bytes_per_glyph, TextFont::kHeight);
    }
    return font;
}

const TextFont& console_text_font() {
    // Initialised on the first call and kept for the life of the program. The reason for a
    // fallback is dropped here.
    static const TextFont font = [] {
        std::string why;
        return load_text_font(kConsoleFontPath, why);
    }();
    return font;
}

}  // namespace pc
