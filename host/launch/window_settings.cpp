#include "host/launch/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>

#include "host/files/file_writer.h"
#include "host/files/output_target.h"
#include "host/files/within_time.h"
#include "host/launch/window_settings_text.h"

namespace host {

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;  // a few lines are written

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
    parse_settings_text(text, s, faults);
    if (!faults.empty()) {
        problem = "ignoring " + path + ": " + faults.front();
        problem += faults.size() == 1 ? std::string(" (the line is kept)")
                                      : " (and " + std::to_string(faults.size() - 1) +
                                            " more; the lines are kept)";
    }
    return s;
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

}  // namespace host
