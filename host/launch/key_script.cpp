/*
 * Turns a small text language into a list of steps, then plays those steps back as timed input
 * events. parse_key_script() cuts the text into tokens, and parse_statement() finds the verb in
 * kVerbs and lets that verb's parser fill one KeyStep. KeyScriptPlayer::next() hands out queued
 * events one at a time, and calls expand() to turn more of the current step into events when the
 * queue is empty. ScriptEvent::deliver() passes input events to the machine's sink; checks,
 * pictures, recordings and endings are left to the host. The time a verb's parser reports and the
 * time expand() adds must agree, since the script's length is worked out before it runs.
 */
#include "host/launch/key_script.h"

#include <strings.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "host/capture/key_names.h"
#include "host/terminal/notes.h"
#include "pc/host.h"
#include "pc/input_status.h"
#include "pc/keyboard.h"

namespace host {

namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
constexpr uint64_t kRefreshNs = pc::RetraceTiming::kFrameNs;
// Half as long again as a refresh: some refresh boundary always falls inside.
constexpr uint64_t kHoldNs = kRefreshNs * 3 / 2;
// One press is kHoldNs down and kHoldNs up, about three refreshes in all. The key and click
// parsers charge this much for each repeat, and press() moves the clock on by the same amount.
constexpr uint64_t kPressNs = 2 * kHoldNs;
constexpr uint8_t kLeftShift = pc::key("ShiftLeft").code;
constexpr size_t kQuoted = 20;  // bytes of a bad token a message repeats

// `text` is a view into the script being parsed, so a token is good only while that text lives.
// Line and column count from 1, and a column is one byte, a tab included.
struct Token {
    std::string_view text;
    int line, column;
};

// At most kQuoted bytes of `text`, what is not printable written as \xHH.
std::string quote(std::string_view text) {
    std::string out(1, '\'');
    out += shown(text, kQuoted);
    out += '\'';
    return out;
}

// Returns false so that a parser can report and leave in one statement. It replaces the whole
// error, which is why parse_key_script() sets statements_before after calling it and not before.
bool fail(KeyScriptError& error, const Token& at, std::string message) {
    error = {at.line, at.column, std::move(message)};
    return false;
}

// The line feed is left out because it ends a statement; a carriage return counts as space, so
// lines ending in CR LF read the same.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Compares without regard to case. The lengths are compared first because `text` is a view with no
// terminating zero, and the second test must stay within it.
bool same_word(std::string_view text, const char* word) {
    return text.size() == std::char_traits<char>::length(word) &&
           ::strncasecmp(text.data(), word, text.size()) == 0;
}

// A decimal count of 1..max, the whole of `digits`.
bool parse_count(std::string_view digits, uint32_t max, uint32_t& value) {
    // Nine digits at most keep the sum below 2^32: 999999999 still fits, so the loop cannot
    // overflow. Zero passes the loop and is refused by the range test at the end. `value` may be
    // changed even when the result is false.
    if (digits.empty() || digits.size() > 9) return false;
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value >= 1 && value <= max;
}

// A byte written as two hex digits.
bool parse_hex_byte(std::string_view text, uint8_t& value) {
    if (text.size() != 2) return false;
    value = 0;
    for (const char c : text) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            d = (c | 0x20) - 'a' + 10;
        } else {
            return false;
        }
        // The first digit moves up by sixteen as the second comes in: for 1E, 1 and then 1 * 16 +
        // 14 = 30.
        value = static_cast<uint8_t>(value * 16 + d);
    }
    return true;
}

bool parse_key(const Token& t, KeyStroke& key, KeyScriptError& error) {
    if (key_by_name(t.text, key)) return true;
    return fail(error, t, "unknown key " + quote(t.text));
}

// `N` refreshes, or `N[.F]ms` / `N[.F]s` to the nanosecond; 1 ns .. kMaxWaitNs.
bool parse_wait(const Token& t, uint64_t& ns, KeyScriptError& error) {
    std::string_view text = t.text;
    uint64_t unit = 0;  // ns per unit; 0: refreshes
    int fraction_digits = 0;
    // "ms" has to be tried before "s", since 5ms ends in both; the other way round would leave
    // "5m" as the number.
    if (text.ends_with("ms")) {
        text.remove_suffix(2);
        unit = kNsPerMs;
        fraction_digits = 6;
    } else if (text.ends_with("s")) {
        text.remove_suffix(1);
        unit = 1000 * kNsPerMs;
        fraction_digits = 9;
    }
    // Every refusal gives the same message and quotes the token as written, not `text`, which may
    // have lost its unit by then.
    const auto bad = [&] {
        return fail(error, t,
                    "a wait is a number of refreshes (a whole one), or of ms or s to the "
                    "nanosecond, from 1 ns to a day; found " +
                        quote(t.text));
    };
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    const std::string_view part =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    // A fraction needs a digit before its dot, so .5s is refused. Twelve digits at most keep `n`
    // well inside 64 bits.
    if (whole.empty() || whole.size() > 12) return bad();
    // A dot needs a unit after the number, because refreshes are whole, and at least one digit
    // behind it. More digits than reach a nanosecond are refused, not rounded: 0.000001ms is 1 ns,
    // but a seventh digit is an error.
    if (dot != std::string_view::npos &&
        (unit == 0 || part.empty() || part.size() > static_cast<size_t>(fraction_digits))) {
        return bad();
    }
    uint64_t n = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return bad();
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    // Each digit of the fraction is worth a tenth of the one before, in whole nanoseconds. For
    // 1.5ms the scale drops from 1000000 to 100000, the 5 adds 500000, and with the whole part the
    // wait is 1500000 ns. The limit on digits keeps the scale from reaching 0.
    uint64_t fraction_ns = 0, scale = unit;
    for (const char c : part) {
        if (c < '0' || c > '9') return bad();
        scale /= 10;
        fraction_ns += static_cast<uint64_t>(c - '0') * scale;
    }
    const uint64_t per = unit == 0 ? kRefreshNs : unit;
    // Dividing the limit, instead of multiplying `n` first, keeps the product on the next line
    // from overflowing.
    if (n > kMaxWaitNs / per) return bad();  // 10^12 × 14.3 ms fits easily, but not a day
    ns = n * per + fraction_ns;
    // The limit is tested again because a whole part exactly at it passes the division, and a
    // fraction can then carry the sum over. A wait of 0 is refused here too, in any unit.
    if (ns == 0 || ns > kMaxWaitNs) return bad();
    return true;
}

// Called last by the statement parsers with the index of the first token they have no use for. The
// error points at that token, so the user sees where the statement should have ended.
bool no_more(const std::vector<Token>& tokens, size_t from, KeyScriptError& error) {
    if (tokens.size() <= from) return true;
    return fail(error, tokens[from], "unexpected " + quote(tokens[from].text));
}

// The repeat is optional: with no token at `at`, `repeat` keeps the value the step came with. When
// there is one it must be x and a count, such as x3, and be the last token.
bool parse_repeat(const std::vector<Token>& tokens, size_t at, uint32_t& repeat,
                  KeyScriptError& error) {
    if (tokens.size() <= at) return true;
    const Token& times = tokens[at];
    if (times.text.size() < 2 || (times.text[0] != 'x' && times.text[0] != 'X') ||
        !parse_count(times.text.substr(1), kMaxRepeat, repeat)) {
        return fail(error, times,
                    "expected a repeat from x1 to x" + std::to_string(kMaxRepeat) + ", found " +
                        quote(times.text));
    }
    return no_more(tokens, at + 1, error);
}

// The values are single bits, so that several held buttons can be kept in one byte. `button` is
// left alone when the word is no button, which lets click keep its default.
bool parse_button(const Token& t, uint8_t& button) {
    if (same_word(t.text, "left"))
        button = 1;
    else if (same_word(t.text, "right"))
        button = 2;
    else if (same_word(t.text, "middle"))
        button = 4;
    else
        return false;
    return true;
}

bool parse_coordinate(const Token& t, int max, int16_t& value) {
    uint32_t n = 0;
    // Zero is taken here because parse_count() starts at 1. Other numbers with a leading zero,
    // such as 007, are refused on the next test.
    if (t.text == "0") {
        value = 0;
        return true;
    }
    if (t.text.size() > 1 && t.text[0] == '0') return false;
    if (!parse_count(t.text, static_cast<uint32_t>(max), n)) return false;
    value = static_cast<int16_t>(n);
    return true;
}

bool parse_key_statement(const std::vector<Token>& tokens, KeyStep& step, KeyScriptError& error) {
    if (tokens.size() < 2) return fail(error, tokens[0], "'key' needs a key name");
    if (!parse_key(tokens[1], step.key, error)) return false;
    // A third word of down or up makes one half of a press, with no time of its own. Anything else
    // there has to be a repeat, so `key NAME x3` falls through to parse_repeat().
    if (tokens.size() >= 3 &&
        (same_word(tokens[2].text, "down") || same_word(tokens[2].text, "up"))) {
        step.kind =
            same_word(tokens[2].text, "down") ? KeyStep::Kind::KeyDown : KeyStep::Kind::KeyUp;
        return no_more(tokens, 3, error);
    }
    step.kind = KeyStep::Kind::Press;
    return parse_repeat(tokens, 2, step.repeat, error);
}

bool parse_mouse(const std::vector<Token>& tokens, KeyStep& step, KeyScriptError& error) {
    const Token& verb = tokens[0];
    // This form yields a step that plays no event; what counts is the mouse flag that
    // parse_mouse_verb() sets for each mouse statement.
    if (tokens.size() >= 2 && tokens[1].text == "present") {
        step.kind = KeyStep::Kind::Mouse;
        return no_more(tokens, 2, error);
    }
    if (tokens.size() < 3) {
        return fail(error, verb,
                    "'mouse' needs a point (mouse 160 100) or a button (mouse left down)");
    }
    // A button name is tried before a column, so the second token decides between the two forms.
    // Once it is a button, the third must be down or up.
    if (parse_button(tokens[1], step.button)) {
        if (same_word(tokens[2].text, "down")) {
            step.kind = KeyStep::Kind::ButtonDown;
        } else if (same_word(tokens[2].text, "up")) {
            step.kind = KeyStep::Kind::ButtonUp;
        } else {
            return fail(error, tokens[2], "expected down or up, found " + quote(tokens[2].text));
        }
        return no_more(tokens, 3, error);
    }
    step.kind = KeyStep::Kind::Move;
    if (!parse_coordinate(tokens[1], 319, step.x)) {
        return fail(error, tokens[1],
                    "expected left, right, middle or a column from 0 to 319, found " +
                        quote(tokens[1].text));
    }
    if (!parse_coordinate(tokens[2], 199, step.y))
        return fail(error, tokens[2],
                    "expected a row from 0 to 199, found " + quote(tokens[2].text));
    return no_more(tokens, 3, error);
}

bool parse_keystroke(const std::vector<Token>& tokens, KeyStep& step, KeyScriptError& error) {
    step.kind = KeyStep::Kind::Keystroke;
    // A single character stands for itself, even a digit or a letter from a to f: `keystroke 5` is
    // the character 5, because a code in hex always takes two digits.
    if (tokens.size() == 2 && tokens[1].text.size() == 1) {
        const auto c = static_cast<uint8_t>(tokens[1].text[0]);
        const uint8_t scan = pc::scancode_for_ascii(c);
        // Only printable characters other than the space are taken, and only those with a scan
        // code. Others drop through to the hex form, where a lone token ends in the error.
        if (c > 32 && c < 127 && scan != 0) {
            step.key = {scan, false, false, c};
            return true;
        }
    }
    uint8_t ascii = 0, scan = 0;
    if (tokens.size() < 3 || !parse_hex_byte(tokens[1].text, ascii) ||
        !parse_hex_byte(tokens[2].text, scan)) {
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "'keystroke' needs a printable character, or its ASCII and scan codes in "
                    "hex (keystroke 61 1E)");
    }
    step.key = {scan, false, false, ascii};
    return no_more(tokens, 3, error);
}

// A whole word as a number of `base` up to `max`.
bool parse_number(std::string_view word, int base, uint32_t max, uint32_t& out) {
    if (word.empty() || word.size() > 8) return false;
    uint32_t v = 0;
    for (const char c : word) {
        // 99 is above every base used, so a character that is no digit fails the same test as a
        // digit too large for the base, such as A in a decimal number.
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : 99;
        if (digit >= base) return false;
        v = v * uint32_t(base) + uint32_t(digit);
        // Testing after each digit keeps `v` at or below `max` before it is multiplied again, so
        // it cannot overflow. `out` is written only on success.
        if (v > max) return false;
    }
    out = v;
    return true;
}

// Each verb's parser fills `step`, and `lasts` with the machine time it takes.
using StatementParser = bool (*)(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                                 uint64_t& lasts, KeyScriptError& error);

bool parse_key_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t& lasts,
                    KeyScriptError& error) {
    if (!parse_key_statement(tokens, step, error)) return false;
    // Only a full press takes time. A lone down or up happens at the current moment, and the
    // script has to wait by itself if the key is to stay held.
    if (step.kind == KeyStep::Kind::Press) lasts = step.repeat * kPressNs;
    return true;
}

bool parse_wait_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t& lasts,
                     KeyScriptError& error) {
    if (tokens.size() < 2) return fail(error, tokens[0], "'wait' needs a time");
    step.kind = KeyStep::Kind::Wait;
    if (!parse_wait(tokens[1], step.wait_ns, error) || !no_more(tokens, 2, error)) return false;
    lasts = step.wait_ns;
    return true;
}

bool parse_close_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t& lasts,
                      KeyScriptError& error) {
    step.kind = KeyStep::Kind::Close;
    if (!no_more(tokens, 1, error)) return false;
    // Matches the one refresh expand() adds after a close, so that what follows comes later than
    // the close itself.
    lasts = kRefreshNs;
    return true;
}

bool parse_mouse_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script, uint64_t&,
                      KeyScriptError& error) {
    if (!parse_mouse(tokens, step, error)) return false;
    script.mouse = true;
    return true;
}

bool parse_click_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                      uint64_t& lasts, KeyScriptError& error) {
    script.mouse = true;
    step.kind = KeyStep::Kind::Click;
    step.button = 1;
    size_t next = 1;
    // The button may be left out: `click x3` fails the test and leaves the left button set above,
    // with the repeat read from token 1. In `click right x3` the repeat is token 2.
    if (tokens.size() > 1 && parse_button(tokens[1], step.button)) next = 2;
    if (!parse_repeat(tokens, next, step.repeat, error)) return false;
    lasts = step.repeat * kPressNs;
    return true;
}

bool parse_scancode_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                         KeyScriptError& error) {
    step.kind = KeyStep::Kind::Scancode;
    // One raw byte for each statement, with nothing added to it. A key with a prefix needs two
    // statements, the prefix and then the code.
    if (tokens.size() < 2 || !parse_hex_byte(tokens[1].text, step.key.scan)) {
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "'scancode' needs a byte in hex (scancode E0)");
    }
    return no_more(tokens, 2, error);
}

bool parse_keystroke_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                          KeyScriptError& error) {
    return parse_keystroke(tokens, step, error);
}

bool parse_after_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                      KeyScriptError& error) {
    step.kind = KeyStep::Kind::Polls;
    // The count goes into `repeat`, but it is not repeated: expand() adds it to the polls that
    // later events carry.
    if (tokens.size() < 3 || !parse_count(tokens[1].text, kMaxRepeat, step.repeat) ||
        tokens[2].text != "polls") {
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "expected after N polls, N from 1 to " + std::to_string(kMaxRepeat));
    }
    return no_more(tokens, 3, error);
}

// `joystick [S] X Y` and `joystick [S] plugged|unplugged`.
bool parse_joystick_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                         uint64_t&, KeyScriptError& error) {
    size_t at = 1;
    uint32_t stick = 1;
    const bool plug = tokens.size() >= 2 &&
                      (tokens.back().text == "plugged" || tokens.back().text == "unplugged");
    // The stick number is optional, so the number of tokens tells the forms apart: `joystick 2 100
    // 50` has four and names stick 2, while `joystick 100 50` has three and means stick 1. With
    // plugged or unplugged each form is one token shorter.
    if (tokens.size() == (plug ? 3u : 4u)) {
        if (!parse_count(tokens[1].text, 2, stick))
            return fail(error, tokens[1],
                        "expected the stick, 1 or 2, found " + quote(tokens[1].text));
        at = 2;
    }
    step.button = static_cast<uint8_t>(stick - 1);
    // One bit for each stick the script mentions: stick 1 sets 1, stick 2 sets 2. The step itself
    // keeps the stick counted from 0.
    script.joysticks |= static_cast<uint8_t>(1u << step.button);
    if (plug) {
        step.kind = KeyStep::Kind::JoystickPlug;
        step.down = tokens.back().text == "plugged";
        return no_more(tokens, at + 1, error);
    }
    step.kind = KeyStep::Kind::Joystick;
    if (tokens.size() < at + 2)
        return fail(error, tokens[0],
                    "'joystick' needs a position (joystick 128 128), or plugged or unplugged");
    for (size_t i = 0; i < 2; ++i) {
        int16_t value = 0;
        if (!parse_coordinate(tokens[at + i], 255, value))
            return fail(error, tokens[at + i],
                        std::string("expected ") + (i == 0 ? "x" : "y") + " from 0 to 255, found " +
                            quote(tokens[at + i].text));
        (i == 0 ? step.x : step.y) = value;
    }
    return no_more(tokens, at + 2, error);
}

// `button N down|up`, N 1..4.
bool parse_button_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                       uint64_t&, KeyScriptError& error) {
    step.kind = KeyStep::Kind::JoystickButton;
    uint32_t n = 0;
    if (tokens.size() < 2 || !parse_count(tokens[1].text, 4, n))
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "expected a joystick button from 1 to 4" +
                        (tokens.size() > 1 ? ", found " + quote(tokens[1].text) : std::string()));
    if (tokens.size() < 3 || (tokens[2].text != "down" && tokens[2].text != "up"))
        return fail(error, tokens.size() > 2 ? tokens[2] : tokens[1], "expected down or up");
    step.button = static_cast<uint8_t>(n - 1);
    step.down = tokens[2].text == "down";
    // Two buttons belong to each stick. Button 3 is kept as 2, and 2 / 2 = 1 sets the bit of the
    // second stick.
    script.joysticks |= static_cast<uint8_t>(1u << (step.button / 2));
    return no_more(tokens, 3, error);
}

bool parse_expect_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                       uint64_t&, KeyScriptError& error) {
    const Token& verb = tokens[0];
    step.kind = KeyStep::Kind::Expect;
    std::vector<std::string_view> words;
    for (size_t i = 1; i < tokens.size(); ++i) words.push_back(tokens[i].text);
    Expectation expected;
    size_t bad = 0;
    std::string why;
    if (!parse_expectation(words, expected, bad, why)) {
        // `bad` counts from the word after the verb, so the token is one further on. An index past
        // the last word means that something is lacking, and then the error points at the verb and
        // quotes nothing.
        const Token& at = bad < words.size() ? tokens[bad + 1] : verb;
        return fail(error, at, why + (bad < words.size() ? ", found " + quote(at.text) : ""));
    }
    expected.line = verb.line;
    // The step carries only an index into the script's list. It has to be taken before the push,
    // when the size is still the place the new expectation will get.
    step.check = static_cast<uint32_t>(script.expectations.size());
    script.expectations.push_back(expected);
    return true;
}

bool parse_input_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                      KeyScriptError& error) {
    step.kind = KeyStep::Kind::InputEnds;
    // Stays 0 when the statement is just `input ends`; `after N looks` puts N here, and expand()
    // hands it to the host in the event's polls.
    step.repeat = 0;
    if (tokens.size() < 2 || tokens[1].text != "ends")
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0], "expected input ends");
    if (tokens.size() > 2 &&
        (tokens.size() < 5 || tokens[2].text != "after" ||
         !parse_count(tokens[3].text, kMaxRepeat, step.repeat) || tokens[4].text != "looks")) {
        return fail(error, tokens[2],
                    "expected input ends after N looks, N from 1 to " + std::to_string(kMaxRepeat));
    }
    return no_more(tokens, tokens.size() > 2 ? 5 : 2, error);
}

bool parse_calendar_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                         uint64_t&, KeyScriptError& error) {
    step.kind = KeyStep::Kind::Calendar;
    // Up to 12 digits: to the year 33658.
    const std::string_view digits = tokens.size() > 1 ? tokens[1].text : std::string_view{};
    // A lone 0 is accepted, but no other number may begin with 0. Twelve digits fit easily in 64
    // bits, so the sum below needs no overflow test.
    bool ok = !digits.empty() && digits.size() <= 12 && (digits == "0" || digits[0] != '0');
    int64_t seconds = 0;
    for (const char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        if (!ok) break;  // nothing more is read of a word that is not a number
        seconds = seconds * 10 + (c - '0');
    }
    if (!ok)
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "'calendar' needs the seconds since 1970 (calendar 1798761600)");
    if (!no_more(tokens, 2, error)) return false;
    // The value belongs to the whole script and not to a moment in it: the step plays nothing, and
    // a later calendar statement replaces an earlier one.
    script.calendar = seconds;
    return true;
}

bool parse_poke_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                     KeyScriptError& error) {
    step.kind = KeyStep::Kind::Poke;
    const std::string_view where = tokens.size() > 1 ? tokens[1].text : std::string_view{};
    const size_t colon = where.find(':');
    uint32_t segment = 0, offset = 0, value = 0;
    if (colon == std::string_view::npos ||
        !parse_number(where.substr(0, colon), 16, 0xFFFF, segment) ||
        !parse_number(where.substr(colon + 1), 16, 0xFFFF, offset))
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "'poke' needs SEGMENT:OFFSET in hex (poke A000:1234 = 7)");
    // The value is decimal although the address is hex. The = must stand between spaces, as it is
    // compared as a token of its own.
    if (tokens.size() < 4 || tokens[2].text != "=" || !parse_number(tokens[3].text, 10, 255, value))
        return fail(error, tokens.size() > 2 ? tokens[2] : tokens[1],
                    "expected = V after the place, V from 0 to 255");
    step.segment = uint16_t(segment);
    step.offset = uint16_t(offset);
    step.values[0] = uint8_t(value);
    return no_more(tokens, 4, error);
}

bool parse_colour_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                       KeyScriptError& error) {
    step.kind = KeyStep::Kind::Colour;
    uint32_t index = 0;
    if (tokens.size() < 2 || !parse_number(tokens[1].text, 10, 255, index))
        return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                    "'colour' needs a register from 0 to 255 (colour 5 = 63 0 0)");
    // The register, the = and the three channels make six tokens with the verb. Each channel is
    // then read as a decimal from 0 to 63.
    if (tokens.size() < 6 || tokens[2].text != "=")
        return fail(error, tokens.size() > 2 ? tokens[2] : tokens[1], "expected = R G B");
    for (size_t i = 0; i < 3; ++i) {
        uint32_t v = 0;
        if (!parse_number(tokens[3 + i].text, 10, 63, v))
            return fail(error, tokens[3 + i],
                        "expected a channel from 0 to 63, found " + quote(tokens[3 + i].text));
        step.values[i] = uint8_t(v);
    }
    step.index = uint8_t(index);
    return no_more(tokens, 6, error);
}

bool parse_end_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript&, uint64_t&,
                    KeyScriptError& error) {
    step.kind = KeyStep::Kind::End;
    return no_more(tokens, 1, error);
}

bool parse_shot_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script, uint64_t&,
                     KeyScriptError& error) {
    step.kind = KeyStep::Kind::Shot;
    if (tokens.size() < 2) return fail(error, tokens[0], "'shot' needs a file name");
    if (!no_more(tokens, 2, error)) return false;
    std::string name(tokens[1].text);
    // Looks for a dot only after the last slash, so a dot in a folder's name does not count:
    // out.d/pic becomes out.d/pic.png, while a.gif stays as it is. With no slash, rfind() gives
    // npos, and adding 1 wraps to 0, the start of the name.
    if (name.find('.', name.rfind('/') + 1) == std::string::npos) name += ".png";
    // Pictures and recordings share the one list of names, and `check` is the place in it, taken
    // before the name is added.
    step.check = static_cast<uint32_t>(script.names.size());
    script.names.push_back(std::move(name));
    return true;
}

bool parse_record_verb(const std::vector<Token>& tokens, KeyStep& step, KeyScript& script,
                       uint64_t&, KeyScriptError& error) {
    if (tokens.size() >= 2 && tokens[1].text == "stop") {
        step.kind = KeyStep::Kind::RecordStop;
        return no_more(tokens, 2, error);
    }
    if (tokens.size() >= 3 && tokens[1].text == "start") {
        step.kind = KeyStep::Kind::RecordStart;
        if (!no_more(tokens, 3, error)) return false;
        step.check = static_cast<uint32_t>(script.names.size());
        script.names.emplace_back(tokens[2].text);
        return true;
    }
    return fail(error, tokens.size() > 1 ? tokens[1] : tokens[0],
                "expected record start FILE or record stop");
}

struct Verb {
    const char* word;
    StatementParser parse;
};

// The size has to match the entries. If it were larger, the spare ones would have a null word,
// which parse_statement() would compare against. Both spellings of colour lead to the same parser.
constexpr std::array<Verb, 19> kVerbs{{
    {"key", parse_key_verb},
    {"wait", parse_wait_verb},
    {"close", parse_close_verb},
    {"mouse", parse_mouse_verb},
    {"click", parse_click_verb},
    {"scancode", parse_scancode_verb},
    {"keystroke", parse_keystroke_verb},
    {"after", parse_after_verb},
    {"expect", parse_expect_verb},
    {"input", parse_input_verb},
    {"calendar", parse_calendar_verb},
    {"end", parse_end_verb},
    {"shot", parse_shot_verb},
    {"record", parse_record_verb},
    {"poke", parse_poke_verb},
    {"colour", parse_colour_verb},
    {"color", parse_colour_verb},
    {"joystick", parse_joystick_verb},
    {"button", parse_button_verb},
}};

bool parse_statement(const std::vector<Token>& tokens, KeyScript& script, KeyScriptError& error) {
    // Blank lines, comments and doubled semicolons come here with no tokens and add nothing.
    if (tokens.empty()) return true;
    const Token& verb = tokens[0];
    StatementParser parse = nullptr;
    for (const Verb& v : kVerbs) {
        // Verbs are matched exactly, case included, unlike words such as down or left in key and
        // mouse statements.
        if (verb.text == v.word) parse = v.parse;
    }
    if (parse == nullptr) {
        return fail(error, verb,
                    "expected key, wait, close, mouse, click, joystick, button, scancode, "
                    "keystroke, after, expect, shot, record, input, calendar, poke, colour or "
                    "end, found " +
                        quote(verb.text));
    }
    KeyStep step;
    uint64_t lasts = 0;
    if (!parse(tokens, step, script, lasts, error)) return false;
    // duration_ns never exceeds kMaxScriptNs, so the subtraction cannot wrap, as adding `lasts`
    // first might. The step is added only after this test.
    if (lasts > kMaxScriptNs - script.duration_ns) {
        return fail(error, verb,
                    "the script would last more than " +
                        std::to_string(kMaxScriptNs / 1'000'000'000) + " s of machine time");
    }
    script.duration_ns += lasts;
    script.steps.push_back(step);
    return true;
}

}  // namespace

std::string KeyScriptError::text() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

bool parse_key_script(std::string_view text, KeyScript& script, KeyScriptError& error) {
    script = {};
    std::vector<Token> tokens;
    int line = 1, column = 1;
    size_t i = 0;
    size_t statements = 0;
    // Goes one place past the end, where a line feed is made up, so a last statement without a
    // line break is still parsed.
    while (i <= text.size()) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == ';' || c == '\n' || c == '#') {
            if (!parse_statement(tokens, script, error)) {
                // Counts the statements that parsed before the bad one; empty ones are not
                // counted.
                error.statements_before = statements;
                return false;
            }
            if (!tokens.empty()) ++statements;
            tokens.clear();
            if (c == '#') {
                while (i < text.size() && text[i] != '\n') ++i;
                continue;  // the line break, if any, is read next
            }
            ++i;
            if (c == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
            continue;
        }
        if (is_space(c)) {
            ++i;
            ++column;
            continue;
        }
        const size_t start = i;
        const int start_column = column;
        if (c == '"') {
            // A quoted text: spaces, `;` and `#` its own, `\"` and `\\` for
            // its quote and backslash, to its closing quote on the same line.
            ++i;
            ++column;
            while (i < text.size() && text[i] != '"' && text[i] != '\n') {
                // A backslash takes the next byte with it, so an escaped quote does not close the
                // text. Before a line break it takes only itself, so the loop still stops at the
                // end of the line.
                const size_t step =
                    text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n' ? 2 : 1;
                i += step;
                column += static_cast<int>(step);
            }
            if (i >= text.size() || text[i] != '"') {
                fail(error, {text.substr(start, 1), line, start_column},
                     "a quoted text is not closed on its line");
                error.statements_before = statements;
                return false;
            }
            ++i;
            ++column;
        }
        // Also runs on after a closing quote, so whatever touches it joins the same token. The
        // token keeps its quotes and backslashes just as written.
        while (i < text.size() && !is_space(text[i]) && text[i] != ';' && text[i] != '\n' &&
               text[i] != '#') {
            ++i;
            ++column;
        }
        // No statement may have more than eight tokens, the verb included. The ninth is refused
        // here, before the verb is even looked up.
        if (tokens.size() == 8) {
            fail(error, {text.substr(start, i - start), line, start_column},
                 "unexpected " + quote(text.substr(start, i - start)));
            error.statements_before = statements;
            return false;
        }
        tokens.push_back({text.substr(start, i - start), line, start_column});
    }
    return true;
}

// What `a` and `b` hold depends on the kind: the character and scan code for a keystroke, the held
// buttons for the pointer, the stick or button and its state for a joystick.
void ScriptEvent::deliver(pc::InputSink& sink) const {
    switch (kind) {
        case Kind::Scancode: sink.scancode(a); break;
        case Kind::Keystroke: sink.keystroke(a, b); break;
        case Kind::Pointer: sink.pointer(x, y, a); break;
        case Kind::Close: sink.window_closed(); break;
        case Kind::Poke: sink.poke(segment, offset, a); break;
        case Kind::Colour: sink.colour(a, {rgb[0], rgb[1], rgb[2]}); break;
        case Kind::Joystick:
            sink.joystick_moved(a, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
            break;
        case Kind::JoystickPlug: sink.joystick_plugged(a, b != 0); break;
        case Kind::JoystickButton: sink.joystick_button(a, b != 0); break;
        case Kind::Expect:
        case Kind::Shot:
        case Kind::RecordStart:
        case Kind::RecordStop:
        case Kind::InputEnds:
        case Kind::End: break;  // for the host to take, not input
    }
}

void KeyScriptPlayer::emit(ScriptEvent::Kind kind, uint8_t a, uint8_t b) {
    // The queue needs room for all that one expand() call adds. The longest is a press of a
    // shifted, extended key with a character: four events down and three up. Slots are used again,
    // so each is cleared before it is filled.
    ScriptEvent& e = queue_[queued_++];
    e = {};
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.at_ns = at_;
    e.polls = polls_;
}

// Sends the whole state each time, position and held buttons, so a move keeps the buttons and a
// click keeps the place.
void KeyScriptPlayer::emit_pointer() {
    emit(ScriptEvent::Kind::Pointer, buttons_);
    queue_[queued_ - 1].x = x_;
    queue_[queued_ - 1].y = y_;
}

// The order matters: Shift goes down before the key, the prefix comes directly before its code,
// and the character follows last. A negative `ascii` means the key gives no character. Without
// `with_shift`, the script has to hold Shift itself.
void KeyScriptPlayer::key_down(const KeyStroke& k, bool with_shift) {
    if (with_shift && k.shifted) emit(ScriptEvent::Kind::Scancode, kLeftShift);
    if (k.extended) emit(ScriptEvent::Kind::Scancode, pc::scan::kExtended);
    emit(ScriptEvent::Kind::Scancode, k.scan);
    if (k.ascii >= 0) emit(ScriptEvent::Kind::Keystroke, static_cast<uint8_t>(k.ascii), k.scan);
}

// The reverse of key_down(): the key goes up first and Shift after it, so the key is never
// released unshifted.
void KeyScriptPlayer::key_up(const KeyStroke& k, bool with_shift) {
    if (k.extended) emit(ScriptEvent::Kind::Scancode, pc::scan::kExtended);
    emit(ScriptEvent::Kind::Scancode, static_cast<uint8_t>(k.scan | pc::scan::kBreak));
    if (with_shift && k.shifted) emit(ScriptEvent::Kind::Scancode, kLeftShift | pc::scan::kBreak);
}

// One press of a key or a button: down, held, up, and a rest as long.
// Returns whether that was the step's last press.
bool KeyScriptPlayer::press(const KeyStep& step) {
    const bool key = step.kind == KeyStep::Kind::Press;
    // Remembered so that a click gives back what was held before it. With the right button down
    // (2), a left click sends 3 and then 2.
    const uint8_t held = buttons_;
    if (key) {
        key_down(step.key, true);
    } else {
        buttons_ |= step.button;
        emit_pointer();
    }
    at_ += kHoldNs;
    // Polls asked for before the press hold for its first half only; once time has moved on, the
    // count starts again from 0.
    polls_ = 0;
    if (key) {
        key_up(step.key, true);
    } else {
        buttons_ = held;
        emit_pointer();
    }
    at_ += kHoldNs;
    // The count is kept in the player because each call makes a single press. Until it returns
    // true, expand() stays on the same step.
    return ++repeat_done_ >= step.repeat;
}

// An event for the host to take, naming the check, picture or recording.
void KeyScriptPlayer::emit_for_host(const KeyStep& step) {
    using K = KeyStep::Kind;
    using E = ScriptEvent::Kind;
    emit(step.kind == K::Expect        ? E::Expect
         : step.kind == K::Shot        ? E::Shot
         : step.kind == K::RecordStart ? E::RecordStart
                                       : E::RecordStop,
         0);
    queue_[queued_ - 1].check = step.check;
}

// Fills the queue with the events of the current step's next press (or its
// only action), and moves the time on past it.
void KeyScriptPlayer::expand(const KeyStep& step) {
    using K = KeyStep::Kind;
    using E = ScriptEvent::Kind;
    const KeyStroke& k = step.key;
    bool done = true;
    switch (step.kind) {
        case K::Wait:
            at_ += step.wait_ns;
            polls_ = 0;
            break;
        case K::Close:
            emit(E::Close, 0);
            at_ += kRefreshNs;
            polls_ = 0;
            break;
        case K::KeyDown: key_down(k, false); break;
        case K::KeyUp: key_up(k, false); break;
        case K::Scancode: emit(E::Scancode, k.scan); break;
        case K::Keystroke: emit(E::Keystroke, static_cast<uint8_t>(k.ascii), k.scan); break;
        case K::Move:
            x_ = step.x;
            y_ = step.y;
            emit_pointer();
            break;
        case K::ButtonDown:
            buttons_ |= step.button;
            emit_pointer();
            break;
        case K::ButtonUp:
            buttons_ &= static_cast<uint8_t>(~step.button);
            emit_pointer();
            break;
        // Adds up over statements: `after 2 polls; after 3 polls` gives the next event 5. A wait,
        // a close or a press sets it back to 0.
        case K::Polls: polls_ += step.repeat; break;
        case K::Mouse: break;  // the script's mouse flag says it
        case K::InputEnds:
            emit(E::InputEnds, 0);
            // Replaces the polls that emit() filled in with the number of looks, so an earlier
            // `after N polls` has no effect on this event.
            queue_[queued_ - 1].polls = step.repeat;
            break;
        case K::Calendar: break;  // the script's calendar says it
        case K::End: emit(E::End, 0); break;
        case K::Poke:
            emit(E::Poke, step.values[0]);
            queue_[queued_ - 1].segment = step.segment;
            queue_[queued_ - 1].offset = step.offset;
            break;
        case K::Colour:
            emit(E::Colour, step.index);
            queue_[queued_ - 1].rgb = step.values;
            break;
        case K::Joystick:
            emit(E::Joystick, step.button);
            queue_[queued_ - 1].x = step.x;
            queue_[queued_ - 1].y = step.y;
            break;
        case K::JoystickPlug: emit(E::JoystickPlug, step.button, step.down ? 1 : 0); break;
        case K::JoystickButton: emit(E::JoystickButton, step.button, step.down ? 1 : 0); break;
        case K::Expect:
        case K::Shot:
        case K::RecordStart:
        case K::RecordStop: emit_for_host(step); break;
        case K::Press:
        case K::Click: done = press(step); break;
    }
    // Moves on only when the step has given all its events, and clears the repeat count so that
    // the next press or click starts from 0.
    if (done) {
        ++step_;
        repeat_done_ = 0;
    }
}

bool KeyScriptPlayer::next(ScriptEvent& event) {
    // A loop and not a single test, because steps such as a wait change only the time or the polls
    // and leave the queue empty. After the last step each further call returns false.
    while (taken_ == queued_) {
        if (step_ >= script_.steps.size()) return false;
        // Both ends go back to the start only when everything queued has been taken, so no event
        // is lost and the queue never holds more than one expansion.
        queued_ = taken_ = 0;
        expand(script_.steps[step_]);
    }
    event = queue_[taken_++];
    return true;
}

}  // namespace host
