#include "host/launch/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

#include "host/files/file_writer.h"
#include "host/files/output_target.h"
#include "host/files/within_time.h"

namespace pc {

namespace {

constexpr int kLimit = 1 << 20;              // sizes and positions beyond any display
constexpr size_t kMaxFileBytes = 64 * 1024;  // a few lines are written
const char* const kKeys[] = {"width",    "height",       "x", "y", "fullscreen",
                             "renderer", "record_format"};

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

bool to_int(const std::string& text, int lowest, int& value) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && p == end && value >= lowest && value <= kLimit;
}

// One line of the file as read: which key of [window] it sets, if it is one
// that was understood.
struct Line {
    std::string text;
    bool window_section = false;  // a line within [window]
    bool section_start = false;   // "[...]"
    std::string key;              // a known key whose value was taken
};

// Reads `text` into `s`; each line that cannot be taken is kept as it is in
// `lines` and told in `faults` ("line 2: width must be ...").
std::vector<Line> parse(const std::string& text, WindowSettings& s,
                        std::vector<std::string>& faults) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    bool in_window = false;
    const auto fault = [&](const std::string& why) {
        faults.push_back("line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, raw)) {
        ++number;
        Line& entry = lines.emplace_back();
        entry.text = raw;
        const std::string line = trim(raw);
        entry.window_section = in_window;
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[') {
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
            if (value != "gif" && value != "mp4" && value != "mkv") {
                fault("record_format must be gif, mp4 or mkv");
                continue;
            }
            s.record_format = value;
        } else {
            fault("unknown key '" + key + "'");
            continue;
        }
        entry.key = key;
    }
    return lines;
}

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
    return s.record_format;
}

std::string fresh_text(const WindowSettings& s) {
    std::string text = "# wave-engine window, rewritten when the window closes\n[window]\n";
    for (const char* key : kKeys) {
        if (const auto value = value_of(s, key)) text += std::string(key) + " = " + *value + "\n";
    }
    return text;
}

// The file's contents: the whole of a regular file of at most the limit,
// opened in the folder the lookup found, never blocking. False with the
// reason (then nothing is written over it).
bool read_old(const files::OutputTarget& target, std::string& text, std::string& why) {
    text.clear();
    if (target.kind() == files::OutputTarget::Kind::Nothing) return true;
    if (target.kind() != files::OutputTarget::Kind::Regular) {
        why = target.path() + " is not a regular file";
        return false;
    }
    const int fd = ::openat(target.folder(), target.leaf().c_str(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // gone meanwhile: a new file
        why = "cannot read " + target.named() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = target.path() + " is not a regular file";
    char chunk[16 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot read " + target.named() + ": " + std::strerror(errno);
            ok = false;
        } else if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
            why = target.named() + " holds more than " + std::to_string(kMaxFileBytes) +
                  " bytes: it is not rewritten";
            ok = false;
        } else {
            text.append(chunk, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

bool is_folder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string parent_of(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The settings' folder, and the configuration folder above it when missing,
// made private (0700) as the configuration folders' convention asks; what is
// above them (the home folder) is never made. False with the reason.
bool make_settings_folder(const std::string& folder, std::string& why) {
    if (is_folder(folder)) return true;
    const std::string config = parent_of(folder);
    if (!is_folder(config)) {
        const std::string above = parent_of(config);
        if (!is_folder(above)) {
            why = above + " does not exist (it is not made for them)";
            return false;
        }
        if (::mkdir(config.c_str(), 0700) != 0 && errno != EEXIST) {
            why = "cannot make " + config + ": " + std::strerror(errno);
            return false;
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && !(errno == EEXIST && is_folder(folder))) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool save_now(const std::string& path, const WindowSettings& s, std::string& why) {
    if (!make_settings_folder(parent_of(path), why)) return false;
    files::OutputTarget target;
    if (!target.resolve(path, why, files::Caller::of_process())) return false;
    std::string old;
    if (!read_old(target, old, why)) return false;
    const std::string text = merged_settings_text(old, s);
    if (text == old) return true;  // nothing changed: nothing written
    return files::write_whole_file(path, text.data(), text.size(), why, files::Accept::FilesOnly);
}

}  // namespace

std::string window_settings_path(const std::optional<std::string>& xdg_config_home,
                                 const std::optional<std::string>& home, std::string& problem) {
    problem.clear();
    const bool home_known = home && !home->empty() && (*home)[0] == '/';
    if (xdg_config_home && !xdg_config_home->empty()) {
        if ((*xdg_config_home)[0] == '/') return *xdg_config_home + "/wave-engine/window.ini";
        // A relative path is no configuration folder (it would follow the current one).
        if (!home_known) {
            problem =
                "the window's size and place will not be remembered: XDG_CONFIG_HOME is "
                "not an absolute path and HOME is not set";
            return {};
        }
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

WindowSettings load_window_settings(const std::string& path, std::string& problem,
                                    SettingsFile* state) {
    problem.clear();
    const auto say_state = [&](SettingsFile s) {
        if (state != nullptr) *state = s;
    };
    say_state(SettingsFile::Absent);
    if (struct stat st{}; ::stat(parent_of(path).c_str(), &st) != 0 && errno == ENOENT) return {};
    files::OutputTarget target;
    std::string why, text;
    if (!target.resolve(path, why, files::Caller::of_process()) || !read_old(target, text, why)) {
        // Nothing but a file is ever written there: a FIFO would hold the start.
        const std::string writing = "cannot write ";
        if (why.rfind(writing, 0) == 0) why = "cannot read " + why.substr(writing.size());
        problem = "ignoring the window's settings: " + why + "; they will not be saved there";
        say_state(SettingsFile::Unusable);
        return {};
    }
    if (target.kind() == files::OutputTarget::Kind::Nothing) return {};
    say_state(SettingsFile::Read);
    WindowSettings s;
    std::vector<std::string> faults;
    parse(text, s, faults);
    if (!faults.empty()) {
        problem = "ignoring " + path + ": " + faults.front();
        problem += faults.size() == 1 ? std::string(" (the line is kept)")
                                      : " (and " + std::to_string(faults.size() - 1) +
                                            " more; the lines are kept)";
    }
    return s;
}

std::string merged_settings_text(const std::string& old_text, const WindowSettings& s) {
    if (trim(old_text).empty()) return fresh_text(s);
    WindowSettings held;
    std::vector<std::string> faults;
    std::vector<Line> lines = parse(old_text, held, faults);
    std::set<std::string> changed;
    for (const char* key : kKeys) {
        if (value_of(s, key) != value_of(held, key)) changed.insert(key);
    }
    if (changed.empty()) return old_text;
    std::string text;
    std::set<std::string> written;
    // The first [window] section's end: after its last line that is not blank.
    size_t end_of_window = lines.size();
    bool seen_window = false;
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
        const Line& line = lines[i];
        if (!line.key.empty() && changed.count(line.key)) {
            // The user's line, with the new value; the key dropped when it has none.
            if (const auto value = value_of(s, line.key)) {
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
        if (seen_window && i + 1 == end_of_window) text += added();
    }
    if (!seen_window) {
        const std::string more = added();
        if (!more.empty()) text += "[window]\n" + more;
    }
    return text;
}

bool save_window_settings(const std::string& path, const WindowSettings& s, std::string& problem,
                          std::chrono::milliseconds patience) {
    problem.clear();
    if (path.empty()) {
        problem = "cannot save the window's settings: there is no configuration folder";
        return false;
    }
    // Through a uniquely named temporary file renamed over the old one: a run
    // that stops half way, or two closing at once, never leave a torn file.
    // On a thread of its own: a file system that does not answer holds the
    // program's end only so long.
    struct Outcome {
        std::mutex lock;
        bool saved = false;
        std::string why;
    };
    const auto outcome = std::make_shared<Outcome>();
    const bool in_time = files::finish_within(patience, [outcome, path, s] {
        std::string why;
        const bool saved = save_now(path, s, why);
        const std::lock_guard<std::mutex> hold(outcome->lock);
        outcome->saved = saved;
        outcome->why = why;
    });
    if (!in_time) {
        problem = "cannot save the window's settings: " + path + " did not take them within " +
                  std::to_string(patience.count()) + " ms; given up";
        return false;
    }
    const std::lock_guard<std::mutex> hold(outcome->lock);
    if (!outcome->saved) problem = "cannot save the window's settings: " + outcome->why;
    return outcome->saved;
}

}  // namespace pc
