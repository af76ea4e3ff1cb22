#include "host/launch/output_folders.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/launch/program_options.h"
#include "host/terminal/notes.h"

namespace host {

namespace {

struct Wanted {
    std::string option;
    std::string folder;   // as the user wrote it; empty: the current folder
    std::string purpose;  // what the folder is for, for the message: "to write ... into"
    // New files are made in it (a file output may name a device or a file
    // already there, which its folder need not let us replace).
    bool makes_files = true;
};

// Empty when `folder` is a folder this process may create files in.
std::string folder_problem(const Wanted& w) {
    const std::string folder = w.folder.empty() ? "." : w.folder;
    const std::string named = shown(folder, 200);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return w.option + ": there is no folder " + named + " " + w.purpose + "; make it first";
        return w.option + ": cannot use the folder " + named + ": " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return w.option + ": " + named + " is not a folder";
    if (w.makes_files && ::access(folder.c_str(), W_OK | X_OK) != 0)
        return w.option + ": cannot use the folder " + named + " " + w.purpose + ": " +
               std::strerror(errno);
    return {};
}

// The folder `path` is in ("" for the current one); "out/" is in the current one too.
std::string parent_of(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return std::filesystem::path(path).parent_path().string();
}

}  // namespace

std::string output_folder_problem(const ProgramOptions& o) {
    std::vector<Wanted> wanted;
    for (const auto& [option, path] : o.outputs())
        wanted.push_back(
            {option, parent_of(path), "to write " + shown(path, 200) + " into", false});
    if (!o.shots.empty()) wanted.push_back({"--shots", o.shots_folder, "to write the frames into"});
    if (o.dump_frames) {
        // The dump's own folder is made at the first dump: where it is made must be there.
        struct stat st {};
        if (::stat(o.dump_folder.c_str(), &st) == 0 || errno != ENOENT)
            wanted.push_back({"--dump-state", o.dump_folder, "to write the states into"});
        else
            wanted.push_back({"--dump-state", parent_of(o.dump_folder),
                              "to make " + shown(o.dump_folder, 200) + " in"});
    }
    if (!o.window.screenshot_folder.empty())
        wanted.push_back(
            {"--screenshots", o.window.screenshot_folder, "to write the screenshots into"});
    for (const Wanted& w : wanted) {
        if (std::string why = folder_problem(w); !why.empty()) return why;
    }
    return {};
}

}  // namespace host
