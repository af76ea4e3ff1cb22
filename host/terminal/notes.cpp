#include "host/terminal/notes.h"

#include <cerrno>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include "host/files/file_notes.h"
#include "host/terminal/console_output.h"

namespace host {

namespace {

std::mutex g_mutex;
std::string g_name = "pc";

// Standard output and standard error are one terminal or file: a note after
// an open line of the program's would continue it.
bool same_place() {
    struct stat out {
    }, err{};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return false;
    if (S_ISCHR(out.st_mode) && S_ISCHR(err.st_mode)) return out.st_rdev == err.st_rdev;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

void write_all(std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere left to say it
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace

void set_note_name(std::string name) {
    {
        const std::lock_guard lock(g_mutex);
        g_name = std::move(name);
    }
    // What the file writer has to say is said as the program's own notes.
    files::set_note_sink([](const std::string& line) { note(line); });
}

void note(std::string_view line) {
    while (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    const std::lock_guard lock(g_mutex);
    if (console_line_open() && same_place()) {
        write_all("\n");
        console_line_broken();
    }
    std::string text;
    text.reserve(g_name.size() + line.size() + 3);
    for (;;) {
        const size_t end = line.find('\n');
        std::string_view one = line.substr(0, end);
        if (one.substr(0, 4) == "pc: ") one.remove_prefix(4);
        text.append(g_name).append(": ");
        // A control byte from a path or a program's line would act on the
        // terminal; UTF-8 names pass as they are.
        for (const char c : one) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 32 && byte != '\t') {
                text += shown(std::string_view(&c, 1));
            } else if (byte == 127) {
                text += "\\x7f";
            } else {
                text.push_back(c);
            }
        }
        text.push_back('\n');
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    write_all(text);
}

}  // namespace host
