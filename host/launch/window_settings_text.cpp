/*
 * Reads settings text into a WindowSettings plus a record of its lines, and puts new settings back
 * into such text. The merge runs the old text through the same parser, compares old and new values
 * key by key as strings, then copies, rewrites or drops lines by what differs. One key list drives
 * the comparison, the keys added and a fresh text, so a key has to be known to that list, to
 * value_of() and to the parser together.
 */
#include "host/launch/window_settings_text.h"

#include <charconv>
#include <set>
#include <sstream>

namespace host {

namespace {

constexpr int kLimit = 1 << 20;  // sizes and positions beyond any display
const char* const kKeys[] = {"width",    "height",        "x",           "y",    "fullscreen",
                             "renderer", "record_format", "text_screen", "audio"};

// The carriage return counts as blank, so a file with CRLF line ends reads the same as one
// without; a string of blanks alone gives an empty one.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// The whole text must be the number: p == end turns away "800px", and from_chars itself fails on
// empty text, a leading plus and overflow. `value` may be set even when the answer is false.
bool to_int(const std::string& text, int lowest, int& value) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && p == end && value >= lowest && value <= kLimit;
}

// An unset option gives nullopt, while fullscreen has a value in every case. The last return takes
// whatever key is left, so a new key needs its own test above it.
std::optional<std::string> value_of(const WindowSettings& s, const std::string& key) {
    const auto number = [](std::optional<int> v) {
        return v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt;
    };
    if (key == "width") return number(s.width);
    if (key == "height") return number(s.height);
    if (key == "x") return number(s.x);
    if (key == "y") return number(s.y);
    if (key == "fullscreen") return std::string(s.fullscreen ? "true" : "false");
    if (key == "renderer") return s.renderer;
    if (key == "text_screen") return s.text_screen;
    if (key == "audio") return s.audio;
    return s.record_format;
}

std::string fresh_text(const WindowSettings& s) {
    std::string text = "# wave-engine window, rewritten when the window closes\n[window]\n";
    for (const char* key : kKeys) {
        if (const auto value = value_of(s, key)) text += std::string(key) + " = " + *value + "\n";
    }
    return text;
}

}  // namespace

// `s` is not cleared first: keys the text lacks keep what the caller put there, and the last of
// two accepted lines for one key wins.
std::vector<SettingsLine> parse_settings_text(const std::string& text, WindowSettings& s,
                                              std::vector<std::string>& faults) {
    std::vector<SettingsLine> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool in_window = false;
    const auto fault = [&](const std::string& why) {
        faults.push_back("line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, raw)) {
        ++number;
        SettingsLine& entry = lines.emplace_back();
        entry.text = raw;
        const std::string line = trim(raw);
        entry.window_section = in_window;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            // A lone "[" ends here too, so the substr below has at least two characters to strip.
            // The section in force stays as it was.
            if (line.back() != ']') {
                fault("a section name needs its closing ]");
                continue;
            }
            in_window = trim(line.substr(1, line.size() - 2)) == "window";
            entry.section_start = true;
            entry.window_section = in_window;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            fault("expected key = value");
            continue;
        }
        if (!in_window) continue;  // other sections belong to others
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        int n = 0;
        if (key == "width" || key == "height") {
            if (!to_int(value, 1, n)) {
                fault(key + " must be a whole number of pixels");
                continue;
            }
            (key == "width" ? s.width : s.height) = n;
        } else if (key == "x" || key == "y") {
            if (!to_int(value, -kLimit, n)) {
                fault(key + " must be a whole number");
                continue;
            }
            (key == "x" ? s.x : s.y) = n;
        } else if (key == "fullscreen") {
            if (value != "true" && value != "false") {
                fault("fullscreen must be true or false");
                continue;
            }
            s.fullscreen = value == "true";
        } else if (key == "renderer") {
            if (value != "auto" && value != "gl" && value != "software") {
                fault("renderer must be auto, gl or software");
                continue;
            }
            s.renderer = value;
        } else if (key == "record_format") {
            if (value != "gif" && value != "mp4" && value != "mkv" && value != "png" &&
                value != "apng") {
                fault("record_format must be gif, mp4, mkv, png or apng");
                continue;
            }
            s.record_format = value;
        } else if (key == "text_screen") {
            if (value != "auto" && value != "window" && value != "terminal") {
                fault("text_screen must be auto, window or terminal");
                continue;
            }
            s.text_screen = value;
        } else if (key == "audio") {
            if (value != "on" && value != "off") {
                fault("audio must be on or off");
                continue;
            }
            s.audio = value;
        } else {
            fault("unknown key '" + key + "'");
            continue;
        }
        // Reached only when the value was taken, so a line with an empty key is one the merge
        // copies untouched.
        entry.key = key;
    }
    return lines;
}

std::string merged_settings_text(const std::string& old_text, const WindowSettings& s) {
    if (trim(old_text).empty()) return fresh_text(s);
    WindowSettings held;
    std::vector<std::string> faults;
    std::vector<SettingsLine> lines = parse_settings_text(old_text, held, faults);
    std::set<std::string> changed;
    for (const char* key : kKeys) {
        // Values are compared, not spelling: "0800" against 800 is no change, and a missing
        // fullscreen line equals false.
        if (value_of(s, key) != value_of(held, key)) changed.insert(key);
    }
    // Returned before the lines are joined again, since joining would end the last line with a
    // newline it may not have had.
    if (changed.empty()) return old_text;
    std::string text;
    std::set<std::string> written;
    // The first [window] section's end: after its last line that is not blank.
    size_t end_of_window = lines.size();
    bool seen_window = false;
    // For "[window]", "width = 800", a blank line and "[other]", end_of_window becomes 2: new keys
    // go in after width, ahead of the blank line.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].section_start) {
            if (seen_window) break;
            seen_window = lines[i].window_section;
        }
        if (seen_window && !trim(lines[i].text).empty()) end_of_window = i + 1;
    }
    const auto added = [&] {
        std::string more;
        for (const char* key : kKeys) {
            if (!changed.count(key) || written.count(key)) continue;
            if (const auto value = value_of(s, key))
                more += std::string(key) + " = " + *value + "\n";
        }
        return more;
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const SettingsLine& line = lines[i];
        // Each accepted line of a repeated key gets the new value, so the last one, which the
        // parser obeys, is right as well.
        if (!line.key.empty() && changed.count(line.key)) {
            // The user's line, with the new value; the key dropped when it has none.
            if (const auto value = value_of(s, line.key)) {
                // What stands before the value is kept, so "width =  800" with 1024 becomes "width
                // =  1024"; a carriage return at the end is put back.
                const auto eq = line.text.find('=');
                const auto start = line.text.find_first_not_of(" \t", eq + 1);
                const bool cr = !line.text.empty() && line.text.back() == '\r';
                text += line.text.substr(0, start == std::string::npos ? eq + 1 : start) + *value +
                        (cr ? "\r" : "") + "\n";
                written.insert(line.key);
            }
        } else {
            text += line.text + "\n";
        }
        // By now the section's own lines have passed, so `written` holds the keys rewritten in
        // them and they are not added twice.
        if (seen_window && i + 1 == end_of_window) text += added();
    }
    if (!seen_window) {
        const std::string more = added();
        if (!more.empty()) text += "[window]\n" + more;
    }
    return text;
}

}  // namespace host
