/*
 * Finds, reads and writes the small INI file of the window's settings. window_settings_path()
 * picks the path from two environment values; loading and saving take that path, share no state
 * and report through `problem`, which is cleared on entry. Loading is all or nothing: one bad line
 * and the defaults come back. Saving must write what the loader accepts, so a key or value added
 * on one side has to be added on the other.
 */
#include "host/launch/window_settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "host/files/bounded_read.h"
#include "host/files/file_writer.h"

namespace pc {

namespace {

constexpr int kLimit = 1 << 20;              // sizes and positions beyond any display
constexpr size_t kMaxFileBytes = 64 * 1024;  // a few lines are written

// Strips \r as well, so a file with CRLF line ends reads the same. A blank string becomes empty.
std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool to_int(const std::string& text, int lowest, int& value) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so p == end refuses "12px"; an empty
    // text or a number too big for int sets ec. The upper limit is 1048576; positions pass -kLimit
    // as `lowest` and so may be as far below zero.
    return ec == std::errc{} && p == end && value >= lowest && value <= kLimit;
}

// Creates `folder` and its parents; false with errno set.
bool make_folders(const std::string& folder) {
    // Makes each prefix that ends before a slash, then the whole: "/a/b" gives "/a", then "/a/b".
    // Starting at 1 passes over a leading slash, which would give an empty name. Folders already
    // there answer EEXIST, which is no failure.
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

std::string window_settings_path(const std::optional<std::string>& xdg_config_home,
                                 const std::optional<std::string>& home, std::string& problem) {
    problem.clear();
    const bool home_known = home && !home->empty() && (*home)[0] == '/';
    // An empty value counts as unset and falls through to HOME without a message.
    if (xdg_config_home && !xdg_config_home->empty()) {
        if ((*xdg_config_home)[0] == '/') return *xdg_config_home + "/wave-engine/window.ini";
        // A relative path is no configuration folder (it would follow the current one).
        if (!home_known) {
            problem =
                "the window's size and place will not be remembered: XDG_CONFIG_HOME is "
                "not an absolute path and HOME is not set";
            return {};
        }
        // A notice, not a failure: the path under HOME is still returned below, so a caller tells
        // success by the path, not by an empty `problem`.
        problem =
            "ignoring XDG_CONFIG_HOME: it is not an absolute path; the window's settings "
            "are kept in " +
            *home + "/.config";
    }
    if (!home_known) {
        problem = "the window's size and place will not be remembered: HOME is not set";
        return {};
    }
    return *home + "/.config/wave-engine/window.ini";
}

WindowSettings load_window_settings(const std::string& path, std::string& problem) {
    problem.clear();
    struct stat st;
    const bool found = ::stat(path.c_str(), &st) == 0;
    // Other stat failures, and folders, go on to the read, so that its reason lands in the
    // message.
    if (!found && errno == ENOENT) return {};
    // Nothing but a file is ever written there: a FIFO would hold the start.
    if (found && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        problem = "ignoring the window's settings: " + path + " is not a regular file";
        return {};
    }
    std::string text, why;
    if (!files::read_bounded_file(path, kMaxFileBytes, text, why)) {
        problem = "ignoring the window's settings: " + why;
        return {};
    }
    std::istringstream in(text);
    WindowSettings s;
    const auto broken = [&](int line, const std::string& why) {
        problem = "ignoring " + path + ": line " + std::to_string(line) + ": " + why;
        // Fresh defaults, not `s`: values already taken from earlier lines are dropped with the
        // rest.
        return WindowSettings{};
    };
    std::string raw;
    int number = 0;
    bool in_window = false;
    while (std::getline(in, raw)) {
        ++number;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return broken(number, "a section name needs its closing ]");
            // A lone "[" was refused by the check above, so the line has at least two characters
            // here and size() - 2 cannot wrap.
            in_window = trim(line.substr(1, line.size() - 2)) == "window";
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) return broken(number, "expected key = value");
        const std::string key = trim(line.substr(0, eq));
        const std::string value = trim(line.substr(eq + 1));
        // Comes after the check for '=', so a line without one is refused in any section, while
        // unknown keys are refused only in [window]. Keys before the first section header are
        // skipped too.
        if (!in_window) continue;  // other sections belong to others
        int n = 0;
        if (key == "width" || key == "height") {
            // A key given twice keeps its last value.
            if (!to_int(value, 1, n))
                return broken(number, key + " must be a whole number of pixels");
            (key == "width" ? s.width : s.height) = n;
        } else if (key == "x" || key == "y") {
            if (!to_int(value, -kLimit, n)) return broken(number, key + " must be a whole number");
            (key == "x" ? s.x : s.y) = n;
        } else if (key == "fullscreen") {
            if (value != "true" && value != "false")
                return broken(number, "fullscreen must be true or false");
            s.fullscreen = value == "true";
        } else if (key == "renderer") {
            if (value != "auto" && value != "gl" && value != "software")
                return broken(number, "renderer must be auto, gl or software");
            s.renderer = value;
        } else if (key == "record_format") {
            if (value != "gif" && value != "mp4" && value != "mkv")
                return broken(number, "record_format must be gif, mp4 or mkv");
            s.record_format = value;
        } else {
            return broken(number, "unknown key '" + key + "'");
        }
    }
    return s;
}

bool save_window_settings(const std::string& path, const WindowSettings& s, std::string& problem) {
    problem.clear();
    if (path.empty()) {
        problem = "cannot save the window's settings: there is no configuration folder";
        return false;
    }
    const auto slash = path.find_last_of('/');
    // A bare file name, or a file directly under the root, has no folder to make.
    if (slash != std::string::npos && slash > 0 && !make_folders(path.substr(0, slash))) {
        problem = "cannot save the window's settings in " + path.substr(0, slash) + ": " +
                  std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << "# wave-engine window, rewritten when the window closes\n[window]\n";
    // Unset values get no line, so they load as unset again. Values go out unchecked and must be
    // ones the loader takes: with a renderer other than auto, gl or software, the next load would
    // give up the whole file.
    if (s.width) text << "width = " << *s.width << "\n";
    if (s.height) text << "height = " << *s.height << "\n";
    if (s.x) text << "x = " << *s.x << "\n";
    if (s.y) text << "y = " << *s.y << "\n";
    text << "fullscreen = " << (s.fullscreen ? "true" : "false") << "\n";
    if (s.renderer) text << "renderer = " << *s.renderer << "\n";
    if (s.record_format) text << "record_format = " << *s.record_format << "\n";
    const std::string body = text.str();

    // Through a uniquely named temporary file renamed over the old one: a run
    // that stops half way, or two closing at once, never leave a torn file.
    std::string why;
    if (!files::write_whole_file(path, body.data(), body.size(), why)) {
        problem = "cannot save the window's settings: " + why;
        return false;
    }
    return true;
}

}  // namespace pc
