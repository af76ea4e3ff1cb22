/*
 * Translates watchpoints between their one-line text and the Watchpoint structure.
 * parse_watchpoint splits the line into words, picks a parser by the first one, and that parser
 * reads what is watched before condition_of reads the rest. Each step returns false with a message
 * in `why` on the first thing it cannot accept, and the partly filled result is then dropped.
 * Watchpoint::text goes the other way and writes a parsed watchpoint in words the parser accepts.
 */
#include "pc/watchpoint.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace pc {

namespace {

// The words are views into `text`, so they are valid only as long as its characters are. Runs of
// spaces and tabs count as one separator, and a blank line gives no words.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// The whole of `word` as a number in `base`, at most `max`.
bool number(std::string_view word, int base, uint32_t max, uint32_t& out) {
    // Ten characters are enough for any 32-bit decimal; a ten-digit number too large for 32 bits
    // is caught by the error code below.
    if (word.empty() || word.size() > 10) return false;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v, base);
    // from_chars takes no sign or 0x prefix and stops at the first character it cannot use.
    // Requiring it to reach the word's end therefore refuses "-1", "0x3C9" and, in decimal, "12a".
    if (ec != std::errc() || end != word.data() + word.size() || v > max) return false;
    out = v;
    return true;
}

// "A,B" or "AxB": two decimal numbers around `sep`.
bool pair_of(std::string_view word, char sep, uint32_t max, uint32_t& a, uint32_t& b) {
    // Splits at the first separator. In "1,2,3" the second part is "2,3", which number refuses.
    // `a` may already be set when the second number fails.
    const size_t at = word.find(sep);
    return at != std::string_view::npos && number(word.substr(0, at), 10, max, a) &&
           number(word.substr(at + 1), 10, max, b);
}

// "OFFSET+LENGTH": hex offset, decimal length, within one segment.
bool span_of(std::string_view word, Watchpoint& w, std::string& why) {
    const size_t plus = word.find('+');
    uint32_t offset = 0, length = 0;
    if (plus == std::string_view::npos || !number(word.substr(0, plus), 16, 0xFFFF, offset) ||
        !number(word.substr(plus + 1), 10, 0x10000, length) || length == 0) {
        why = "expected OFFSET+LENGTH (hex offset, 1 to 65536 bytes)";
        return false;
    }
    // The sum is at most 1FFFFh, so it cannot wrap in 32 bits. FFFF+1 ends exactly at the
    // segment's end and passes; FFFF+2 does not.
    if (offset + length > 0x10000) {
        why = "the bytes run past the end of the segment";
        return false;
    }
    w.offset = static_cast<uint16_t>(offset);
    w.length = length;
    w.rows = 1;
    return true;
}

// "X,Y WxH" of a 320-wide buffer: two words.
bool rect_of(std::string_view at, std::string_view size, Watchpoint& w, std::string& why) {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    // x + width may not pass the row's end, or the rectangle would run on into the next row. The
    // last test finds the end of the bottom row: with rows of 320 bytes, row 204 starts at 65280,
    // so a rectangle ending there may reach only to x + width = 256.
    if (!pair_of(at, ',', 319, x, y) || !pair_of(size, 'x', 320, width, height) || width == 0 ||
        height == 0 || x + width > Watchpoint::kRowBytes ||
        (y + height - 1) * Watchpoint::kRowBytes + x + width > 0x10000) {
        why = "expected X,Y WxH inside a 320-wide buffer of one segment";
        return false;
    }
    // The top left corner as an offset: 10,20 is 20 * 320 + 10 = 6410.
    w.offset = static_cast<uint16_t>(y * Watchpoint::kRowBytes + x);
    w.length = width;
    w.rows = static_cast<uint16_t>(height);
    return true;
}

// The condition after what is watched: nothing, `changes` or `= V` (`= R G B`).
bool condition_of(const std::vector<std::string_view>& words, size_t at, Watchpoint& w,
                  std::string& why) {
    // With no condition given, `when` keeps its default.
    if (at == words.size()) return true;
    if (words[at] == "changes" && at + 1 == words.size()) {
        w.when = Watchpoint::When::Changes;
        return true;
    }
    // w.kind has to be set before this call, as it decides how many values follow and how large
    // they may be.
    const size_t values = w.kind == Watchpoint::Kind::Colour ? 3 : 1;
    // The word count must match exactly, so extra words are an error. "=" stands as a word of its
    // own: "= 5" is accepted, "=5" is not.
    if (words[at] == "=" && words.size() == at + 1 + values) {
        for (size_t i = 0; i < values; ++i) {
            uint32_t v = 0;
            if (!number(words[at + 1 + i], 10, values == 3 ? 63 : 255, v)) {
                why = values == 3 ? "expected = R G B, each 0 to 63" : "expected = V, 0 to 255";
                return false;
            }
            w.value[i] = static_cast<uint8_t>(v);
        }
        w.when = Watchpoint::When::Equals;
        return true;
    }
    why = values == 3 ? "after the registers: nothing, `changes` or `= R G B`"
                      : "after what is watched: nothing, `changes` or `= V`";
    return false;
}

bool parse_colours(const std::vector<std::string_view>& words, Watchpoint& w, std::string& why) {
    // A missing word becomes an empty range, which number refuses, so it gets the same message as
    // a bad one.
    const std::string_view range = words.size() > 1 ? words[1] : std::string_view{};
    const size_t dots = range.find("..");
    uint32_t first = 0, last = 0;
    // A single register is a range of one: "5" sets first and last to 5, while "0..15" sets them
    // to 0 and 15. The comma expression copies first to last and stays true.
    const bool ok = dots == std::string_view::npos
                        ? number(range, 10, 255, first) && (last = first, true)
                        : number(range.substr(0, dots), 10, 255, first) &&
                              number(range.substr(dots + 2), 10, 255, last);
    if (!ok || last < first) {
        why = "expected a register or a range, 0..255 (dac 5, dac 0..15)";
        return false;
    }
    w.first = static_cast<uint16_t>(first);
    w.last = static_cast<uint16_t>(last);
    return condition_of(words, 2, w, why);
}

bool parse_port(const std::vector<std::string_view>& words, Watchpoint& w, std::string& why) {
    uint32_t port = 0;
    if (words.size() < 2 || !number(words[1], 16, 0xFFFF, port)) {
        why = "expected a port in hex, 0 to FFFF (port 3C9)";
        return false;
    }
    // A port is stored as a range of one, in the same fields as the colour registers.
    w.first = w.last = static_cast<uint16_t>(port);
    return condition_of(words, 2, w, why);
}

bool parse_write(const std::vector<std::string_view>& words, Watchpoint& w, std::string& why) {
    const std::string_view where = words.size() > 1 ? words[1] : std::string_view{};
    const size_t colon = where.find(':');
    uint32_t segment = 0;
    if (colon == std::string_view::npos || !number(where.substr(0, colon), 16, 0xFFFF, segment)) {
        why = "expected SEGMENT:OFFSET+LENGTH in hex, the length in bytes (A000:7D00+320)";
        return false;
    }
    w.segment = static_cast<uint16_t>(segment);
    // span_of sees only what follows the colon: for A000:7D00+320 that is "7D00+320", a hex offset
    // and a decimal length.
    return span_of(where.substr(colon + 1), w, why) && condition_of(words, 2, w, why);
}

bool parse_rect(const std::vector<std::string_view>& words, Watchpoint& w, std::string& why) {
    uint32_t segment = 0;
    if (words.size() < 4 || !number(words[1], 16, 0xFFFF, segment)) {
        why = "expected SEGMENT X,Y WxH (rect A000 10,20 32x16)";
        return false;
    }
    // parse_watchpoint leaves the kind to this function, and condition_of below depends on it.
    w.kind = Watchpoint::Kind::Memory;
    w.segment = static_cast<uint16_t>(segment);
    return rect_of(words[2], words[3], w, why) && condition_of(words, 4, w, why);
}

bool parse_block(const std::vector<std::string_view>& words, Watchpoint& w, std::string& why) {
    // A condition word in the name's place means the name was left out. Names longer than 64
    // characters are refused too.
    if (words.size() < 2 || words[1].size() > 64 || words[1] == "changes" || words[1] == "=") {
        why = "expected the block's name (block virtualscreen)";
        return false;
    }
    w.block = std::string(words[1]);
    if (words.size() == 2) return true;
    // The third word's punctuation tells what it is: '+' marks a span, ',' a rectangle, and
    // anything else has to be the condition.
    if (words[2].find('+') != std::string_view::npos)
        return span_of(words[2], w, why) && condition_of(words, 3, w, why);
    if (words[2].find(',') != std::string_view::npos) {
        // The size is missing, so this call is certain to fail; it is made for rect_of's message.
        if (words.size() < 4) return rect_of(words[2], "", w, why);
        return rect_of(words[2], words[3], w, why) && condition_of(words, 4, w, why);
    }
    return condition_of(words, 2, w, why);
}

}  // namespace

bool parse_watchpoint(std::string_view text, Watchpoint& out, std::string& why) {
    const std::vector<std::string_view> words = words_of(text);
    // Filled apart from `out`, which changes only when the whole line is accepted.
    Watchpoint w;
    bool ok = false;
    if (words.empty()) {
        why = "expected dac, port, write, rect or block";
    } else if (words[0] == "dac" || words[0] == "colour" || words[0] == "color") {
        w.kind = Watchpoint::Kind::Colour;
        ok = parse_colours(words, w, why);
    } else if (words[0] == "port") {
        w.kind = Watchpoint::Kind::Port;
        ok = parse_port(words, w, why);
    } else if (words[0] == "write") {
        w.kind = Watchpoint::Kind::Memory;
        ok = parse_write(words, w, why);
    } else if (words[0] == "rect") {
        ok = parse_rect(words, w, why);
    } else if (words[0] == "block") {
        w.kind = Watchpoint::Kind::Block;
        ok = parse_block(words, w, why);
    } else {
        why = "expected dac, port, write, rect or block first";
    }
    if (ok) out = w;
    return ok;
}

std::string Watchpoint::text() const {
    char where[96] = "";
    const auto place = [&](char* at, size_t room) {
        // A rectangle of one row covers the same bytes as a span and is written as one: rect A000
        // 10,20 32x1 reads back as write A000:190A+32.
        if (rows > 1)
            std::snprintf(at, room, "%u,%u %ux%u", offset % kRowBytes, offset / kRowBytes,
                          unsigned(length), unsigned(rows));
        else
            std::snprintf(at, room, "%04X+%u", offset, unsigned(length));
    };
    std::string said;
    switch (kind) {
        case Kind::Colour:
            said = first == last ? "dac " + std::to_string(first)
                                 : "dac " + std::to_string(first) + ".." + std::to_string(last);
            break;
        case Kind::Port:
            std::snprintf(where, sizeof where, "port %X", first);
            said = where;
            break;
        case Kind::Memory: {
            char span[64];
            place(span, sizeof span);
            std::snprintf(where, sizeof where, rows > 1 ? "rect %04X %s" : "write %04X:%s", segment,
                          span);
            said = where;
            break;
        }
        case Kind::Block:
            said = "block " + block;
            // A length of 0 means no part of the block was named, so only its name is written.
            if (length != 0) {
                place(where, sizeof where);
                said += std::string(" ") + where;
            }
            break;
    }
    if (when == When::Changes) said += " changes";
    if (when == When::Equals) {
        // One value for bytes; colours add the other two, giving "= R G B".
        said += " = " + std::to_string(value[0]);
        if (kind == Kind::Colour)
            said += " " + std::to_string(value[1]) + " " + std::to_string(value[2]);
    }
    return said;
}

}  // namespace pc
