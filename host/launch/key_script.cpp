#include "host/launch/key_script.h"

#include <strings.h>

#include <array>
#include <cctype>

#include "host/headless/headless_host.h"
#include "pc/input_status.h"
#include "pc/keyboard.h"

namespace pc {

namespace {

constexpr uint64_t kNsPerMs = 1'000'000;
constexpr uint64_t kRefreshNs = RetraceTiming::kFrameNs;
// Half as long again as a refresh: some refresh boundary always falls inside.
constexpr uint64_t kHoldNs = kRefreshNs * 3 / 2;
constexpr uint8_t kLeftShift = key("ShiftLeft").code;
constexpr uint32_t kMaxNumber = 100'000'000;  // ample, and no product below overflows

struct Token {
    std::string_view text;
    int line, column;
};

bool fail(KeyScriptError& error, const Token& at, std::string message) {
    error = {at.line, at.column, std::move(message)};
    return false;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A decimal count of 1..kMaxNumber, the whole of `digits`.
bool parse_count(std::string_view digits, uint32_t& value) {
    if (digits.empty() || digits.size() > 9) return false;
    value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    return value >= 1 && value <= kMaxNumber;
}

bool parse_key(const Token& t, KeyStroke& key, KeyScriptError& error) {
    if (t.text.size() == 1) {
        const auto c = static_cast<uint8_t>(t.text[0]);
        bool shifted = false;
        const uint8_t scan = scancode_for_ascii(c, &shifted);
        if (c > 32 && c < 127 && scan != 0) {
            key = {scan, false, shifted, c};
            return true;
        }
    }
    if (const KeyInfo* k = find_script_key(t.text)) {
        const int ascii = k->keystroke > 0 ? k->keystroke : k->keystroke == 0 ? 0 : k->plain;
        key = {k->set1.code, k->set1.extended, false, ascii};
        return true;
    }
    return fail(error, t, "unknown key '" + std::string(t.text) + "'");
}

bool parse_wait(const Token& t, uint64_t& ns, KeyScriptError& error) {
    std::string_view digits = t.text;
    uint64_t unit = kRefreshNs;
    if (digits.ends_with("ms")) {
        digits.remove_suffix(2);
        unit = kNsPerMs;
    } else if (digits.ends_with("s")) {
        digits.remove_suffix(1);
        unit = 1000 * kNsPerMs;
    }
    uint32_t n = 0;
    if (!parse_count(digits, n)) {
        return fail(
            error, t,
            "a wait is a whole number from 1 to 100000000, of refreshes or with ms or s: '" +
                std::string(t.text) + "'");
    }
    ns = uint64_t{n} * unit;
    return true;
}

bool parse_statement(const std::vector<Token>& tokens, KeyScript& script, KeyScriptError& error) {
    if (tokens.empty()) return true;
    const Token& verb = tokens[0];
    KeyStep step;
    if (verb.text == "key") {
        if (tokens.size() < 2) return fail(error, verb, "'key' needs a key name");
        step.kind = KeyStep::Kind::Press;
        if (!parse_key(tokens[1], step.key, error)) return false;
        if (tokens.size() >= 3) {
            const Token& times = tokens[2];
            if (times.text.size() < 2 || (times.text[0] != 'x' && times.text[0] != 'X') ||
                !parse_count(times.text.substr(1), step.repeat)) {
                return fail(
                    error, times,
                    "expected a repeat such as x20, found '" + std::string(times.text) + "'");
            }
        }
        if (tokens.size() > 3)
            return fail(error, tokens[3], "unexpected '" + std::string(tokens[3].text) + "'");
    } else if (verb.text == "wait") {
        if (tokens.size() < 2) return fail(error, verb, "'wait' needs a time");
        step.kind = KeyStep::Kind::Wait;
        if (!parse_wait(tokens[1], step.wait_ns, error)) return false;
        if (tokens.size() > 2)
            return fail(error, tokens[2], "unexpected '" + std::string(tokens[2].text) + "'");
    } else if (verb.text == "close") {
        step.kind = KeyStep::Kind::Close;
        if (tokens.size() > 1)
            return fail(error, tokens[1], "unexpected '" + std::string(tokens[1].text) + "'");
    } else {
        return fail(error, verb,
                    "expected key, wait or close, found '" + std::string(verb.text) + "'");
    }
    script.steps.push_back(step);
    return true;
}

}  // namespace

std::string KeyScriptError::text() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

bool parse_key_script(std::string_view text, KeyScript& script, KeyScriptError& error) {
    script.steps.clear();
    std::vector<Token> tokens;
    int line = 1, column = 1;
    size_t i = 0;
    while (i <= text.size()) {
        const char c = i < text.size() ? text[i] : '\n';
        if (c == ';' || c == '\n' || c == '#') {
            if (!parse_statement(tokens, script, error)) return false;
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
        while (i < text.size() && !is_space(text[i]) && text[i] != ';' && text[i] != '\n' &&
               text[i] != '#') {
            ++i;
            ++column;
        }
        tokens.push_back({text.substr(start, i - start), line, start_column});
    }
    return true;
}

uint64_t schedule_key_script(const KeyScript& script, HeadlessHost& host) {
    uint64_t at = 0;
    for (const KeyStep& step : script.steps) {
        switch (step.kind) {
            case KeyStep::Kind::Wait: at += step.wait_ns; break;
            case KeyStep::Kind::Close:
                host.close_window(at);
                at += kRefreshNs;
                break;
            case KeyStep::Kind::Press:
                for (uint32_t n = 0; n < step.repeat; ++n) {
                    const KeyStroke& k = step.key;
                    if (k.shifted) host.key_down(kLeftShift, -1, at);
                    if (k.extended) host.key_down(scan::kExtended, -1, at);
                    host.key_down(k.scan, k.ascii, at);
                    const uint64_t up = at + kHoldNs;
                    if (k.extended) host.key_down(scan::kExtended, -1, up);
                    host.key_up(k.scan, up);
                    if (k.shifted) host.key_up(kLeftShift, up);
                    at = up + kHoldNs;
                }
                break;
        }
    }
    return at;
}

}  // namespace pc
