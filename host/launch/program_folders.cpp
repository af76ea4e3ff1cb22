/*
 * Finds the running program's folder through Linux's /proc and derives its data folders from it.
 */
#include "host/launch/program_folders.h"

#include <unistd.h>

#include <climits>

namespace host {

std::string executable_folder() {
    char path[PATH_MAX];
    // readlink() writes no terminating zero, so the string is built from n.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<size_t>(n));
    const auto slash = exe.find_last_of('/');
    // "/x" gives an empty string, as failure does.
    return slash == std::string::npos || slash == 0 ? std::string{} : exe.substr(0, slash);
}

std::vector<std::string> program_data_folders(const std::string& name) {
    const std::string here = executable_folder();
    if (here.empty()) return {};
    return {here, here + "/../share/wave-engine/" + name};
}

}  // namespace host
