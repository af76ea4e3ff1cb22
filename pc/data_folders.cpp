/*
 * Keeps one process-wide folder list, which a lookup walks in order only after the current folder
 * has failed to supply a relative name.
 */
#include "pc/data_folders.h"

#include <sys/stat.h>

#include "pc/dos_files.h"

namespace pc {

namespace {

std::vector<std::string>& folders() {
    static std::vector<std::string> list;
    return list;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace

void set_data_folders(std::vector<std::string> list) {
    folders() = std::move(list);
}

const std::vector<std::string>& data_folders() {
    return folders();
}

std::string find_program_file(const std::string& name) {
    std::string here = resolve_dos_name(name);
    // An empty name stops here, since joined to a folder it would match the folder itself.
    if (name.empty() || name[0] == '/' || exists(here)) return here;
    for (const std::string& folder : folders()) {
        if (folder.empty()) continue;
        std::string path = folder;
        if (path.back() != '/') path += '/';
        path += name;
        // Ignores case in the last component only: folder "data" and name "sub/A.PAL" need
        // "data/sub" spelled exactly.
        std::string there = resolve_dos_name(path);
        if (exists(there)) return there;
    }
    return here;
}

}  // namespace pc
