/*
 * Turns the words of a key script's expectation into an Expectation and tests that against what a
 * run showed. parse_expectation() checks each range before it stores a value, and seen() and
 * differs_at() index pixels and colour registers relying on that. seen() gives the verdict, an
 * empty string when met; differs_at() answers for one pixel at a time which part of the picture is
 * at fault. text() and seen() word their values with the same helpers, so what was expected and
 * what came read alike.
 */
#include "host/launch/expectation.h"

#include <cstdio>
#include <cstring>

#include "pc/text_rows.h"

namespace host {

namespace {

// A decimal number 0..max, the whole of `text`.
bool parse_number(std::string_view text, uint32_t max, uint32_t& value) {
    // Five digits come to 99999 at most, so the sum below cannot overflow before it is compared
    // with max. Leading zeros count as digits: 00319 is read as 319, 000319 is refused.
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value <= max;
}

// Reads one to four hex digits without a prefix, in either case. Four digits end at FFFF, so the
// cast to 16 bits loses nothing. 3c8 goes 3, then 3 * 16 + 12 = 60, then 60 * 16 + 8 = 968. `port`
// is left alone on failure.
bool parse_port(std::string_view text, uint16_t& port) {
    if (text.empty() || text.size() > 4) return false;
    uint32_t value = 0;
    for (const char c : text) {
        // Setting bit 0x20 turns A (0x41) into a (0x61), so one range test serves both cases.
        const int lower = c | 0x20;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (lower >= 'a' && lower <= 'f')
            d = lower - 'a' + 10;
        else
            return false;
        value = value * 16 + static_cast<uint32_t>(d);
    }
    port = static_cast<uint16_t>(value);
    return true;
}

std::string colour_text(pc::DacColor c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

std::string port_text(uint16_t port) {
    char text[8];
    std::snprintf(text, sizeof text, "%X", port);
    return text;
}

// `text` in the quotes a script writes it in.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The text of a quoted word, its escapes undone; false when it is not one.
bool unquote(std::string_view word, std::string& text) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
    text.clear();
    for (size_t i = 1; i + 1 < word.size(); ++i) {
        // A backslash is dropped and the character after it taken as it is. The bound keeps the
        // closing quote from being taken as that character: a backslash right before it stands for
        // itself.
        if (word[i] == '\\' && i + 2 < word.size()) ++i;
        text += word[i];
    }
    return true;
}

bool same(pc::DacColor a, pc::DacColor b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

}  // namespace

std::string Expectation::text() const {
    switch (kind) {
        case Kind::Frame: return "frame " + digest_hex(digest);
        case Kind::Pixel:
            return "pixel " + std::to_string(x) + " " + std::to_string(y) + " = " +
                   std::to_string(index);
        case Kind::Colour: return "colour " + std::to_string(index) + " = " + colour_text(colour);
        case Kind::Port: return "port " + port_text(port) + " written";
        case Kind::Text: return "text " + std::to_string(y) + " " + quoted(text_start);
    }
    return {};
}

std::string Expectation::seen(const pc::FrameCopy* frame, bool port_written,
                              const uint8_t* text_cells) const {
    // Port and text are settled before the test for a null frame, since neither reads the frame: a
    // program that stays in text mode can still meet them.
    if (kind == Kind::Port) return port_written ? "" : "port " + port_text(port) + " not written";
    if (kind == Kind::Text) {
        // The frame is used here only to say why there is no text screen: a picture replaced it,
        // or nothing was presented.
        if (text_cells == nullptr) return frame ? "mode 13h" : "no frame presented yet";
        const std::string row = pc::text_row_utf8(text_cells, y);
        return row.starts_with(text_start) ? "" : "text " + std::to_string(y) + " " + quoted(row);
    }
    if (frame == nullptr) return "no frame presented yet";
    switch (kind) {
        case Kind::Frame: {
            const FrameDigest got = frame_digest(frame->view());
            return got == digest ? "" : "frame " + digest_hex(got);
        }
        case Kind::Pixel: {
            // Rows of 320 pixels follow one another, so (5, 2) is at 2 * 320 + 5 = 645. The stored
            // index is compared, before pixel_mask or the palette has a part in it.
            const uint8_t got =
                frame->pixels[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)];
            return got == index ? "" : "pixel " + std::to_string(got);
        }
        case Kind::Colour: {
            const pc::DacColor got = frame->dac[index];
            return same(got, colour) ? "" : "colour " + colour_text(got);
        }
        case Kind::Port:
        case Kind::Text: break;
    }
    return {};
}

// Each kind marks pixels in its own way; port and text have none to mark, so their answer is false
// for every pixel.
bool Expectation::differs_at(const pc::FrameCopy& frame, size_t i,
                             const pc::FrameCopy* good) const {
    switch (kind) {
        case Kind::Frame: {
            // With no good frame to compare with, the whole picture is marked.
            if (good == nullptr) return true;
            // Compares the colours shown, through the mask and the palette, not the indexes. A
            // changed palette marks pixels whose index stayed the same, and two indexes of one
            // colour do not differ.
            const auto colour_at = [](const pc::FrameCopy& f, size_t at) {
                return f.dac[f.pixels[at] & f.pixel_mask];
            };
            return !same(colour_at(frame, i), colour_at(*good, i));
        }
        case Kind::Pixel:
            return i == static_cast<size_t>(y) * 320 + static_cast<size_t>(x) &&
                   frame.pixels[i] != index;
        // Marks every pixel drawn with the register, without looking at its colour, so the answer
        // means something only once seen() has found that colour wrong.
        case Kind::Colour: return frame.pixels[i] == index;
        case Kind::Port:
        case Kind::Text: return false;
    }
    return false;
}

// Fields are stored as they are read, so after a failure `out` may be partly changed and is not to
// be used. `line` is left to the caller.
bool parse_expectation(const std::vector<std::string_view>& words, Expectation& out,
                       size_t& bad_word, std::string& why) {
    // Returns false so that a caller can report and leave in one statement. For an empty list the
    // index is 0 though there is no word 0.
    const auto fail = [&](size_t at, std::string text) {
        bad_word = at;
        why = std::move(text);
        return false;
    };
    // A surplus is blamed on the first word too many, a shortage on the last word there is.
    const auto exactly = [&](size_t n) {
        if (words.size() > n) return fail(n, "nothing more was expected");
        if (words.size() < n) return fail(words.size() - 1, "the expectation is not complete");
        return true;
    };
    if (words.empty()) {
        return fail(0,
                    "'expect' needs frame HEX, pixel X Y = C, colour I = R G B, port HHH "
                    "written or text ROW \"TEXT\"");
    }
    const std::string_view what = words[0];
    uint32_t a = 0, b = 0, c = 0;
    if (what == "frame") {
        out.kind = Expectation::Kind::Frame;
        if (words.size() < 2 || !parse_digest_hex(words[1], out.digest))
            return fail(words.size() < 2 ? 0 : 1, "expected the frame's SHA-256, 64 hex digits");
        return exactly(2);
    }
    if (what == "pixel") {
        out.kind = Expectation::Kind::Pixel;
        // Each test looks at the count before the word, so a missing word is never read. It is
        // blamed on the word before it, a wrong one on itself: "pixel 5 2" fails at word 2, "pixel
        // 5 2 = 300" at word 4.
        if (words.size() < 2 || !parse_number(words[1], 319, a))
            return fail(words.size() < 2 ? 0 : 1, "expected a column from 0 to 319");
        if (words.size() < 3 || !parse_number(words[2], 199, b))
            return fail(words.size() < 3 ? 1 : 2, "expected a row from 0 to 199");
        if (words.size() < 4 || words[3] != "=")
            return fail(words.size() < 4 ? 2 : 3, "expected =");
        if (words.size() < 5 || !parse_number(words[4], 255, c))
            return fail(words.size() < 5 ? 3 : 4, "expected a palette index from 0 to 255");
        out.x = static_cast<int16_t>(a);
        out.y = static_cast<int16_t>(b);
        out.index = static_cast<uint8_t>(c);
        return exactly(5);
    }
    if (what == "colour" || what == "color") {
        out.kind = Expectation::Kind::Colour;
        if (words.size() < 2 || !parse_number(words[1], 255, a))
            return fail(words.size() < 2 ? 0 : 1, "expected a colour register from 0 to 255");
        if (words.size() < 3 || words[2] != "=")
            return fail(words.size() < 3 ? 1 : 2, "expected =");
        out.index = static_cast<uint8_t>(a);
        // The three channels are read by one loop over their addresses, from words 3, 4 and 5.
        // With "colour 1 = 10" green is missing, and the fault is put on word 3, the 10.
        uint8_t* channel[3] = {&out.colour.r, &out.colour.g, &out.colour.b};
        for (size_t i = 0; i < 3; ++i) {
            uint32_t v = 0;
            if (words.size() < 4 + i || !parse_number(words[3 + i], 63, v))
                return fail(words.size() < 4 + i ? 2 + i : 3 + i,
                            "expected red, green and blue, each from 0 to 63");
            *channel[i] = static_cast<uint8_t>(v);
        }
        return exactly(6);
    }
    if (what == "port") {
        out.kind = Expectation::Kind::Port;
        if (words.size() < 2 || !parse_port(words[1], out.port))
            return fail(words.size() < 2 ? 0 : 1, "expected a port in hex, up to FFFF");
        if (words.size() < 3 || words[2] != "written")
            return fail(words.size() < 3 ? 1 : 2, "expected written");
        return exactly(3);
    }
    if (what == "text") {
        out.kind = Expectation::Kind::Text;
        if (words.size() < 2 || !parse_number(words[1], 24, a))
            return fail(words.size() < 2 ? 0 : 1, "expected a row of the text screen from 0 to 24");
        // The quoted text has to arrive as a single word with its quotes on, whatever blanks it
        // holds.
        if (words.size() < 3 || !unquote(words[2], out.text_start))
            return fail(words.size() < 3 ? 1 : 2, "expected the row's text in quotes");
        out.y = static_cast<int16_t>(a);
        return exactly(3);
    }
    return fail(0, "expected frame, pixel, colour, port or text");
}

}  // namespace host
