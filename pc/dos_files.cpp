#include "pc/dos_files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <memory>

namespace pc {

std::string resolve_dos_name(const std::string& name) {
    struct stat st;
    if (name.empty() || ::stat(name.c_str(), &st) == 0) return name;

    const auto slash = name.find_last_of('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    if (leaf.empty()) return name;

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return name;
    std::string best;
    while (const dirent* e = ::readdir(dir.get())) {
        if (::strcasecmp(e->d_name, leaf.c_str()) == 0 && (best.empty() || best > e->d_name))
            best = e->d_name;
    }
    if (best.empty()) return name;
    return slash == std::string::npos ? best : name.substr(0, slash + 1) + best;
}

}  // namespace pc
