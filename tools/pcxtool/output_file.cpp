#include "tools/pcxtool/output_file.h"

#include <strings.h>
#include <sys/stat.h>

#include "host/files/file_writer.h"
#include "tools/pcxtool/commands.h"

namespace pcxtool {

namespace {

bool ends_with(const std::string& path, const char* ending) {
    const size_t n = std::char_traits<char>::length(ending);
    return path.size() > n && ::strcasecmp(path.c_str() + path.size() - n, ending) == 0;
}

}  // namespace

Format output_format(const std::string& path, Format usual) {
    if (ends_with(path, ".pcx")) return Format::Pcx;
    if (ends_with(path, ".png")) return Format::Png;
    // A device, a FIFO or a folder has no name to judge (/dev/stdout, a
    // player's FIFO); a folder is refused when written.
    struct stat st;
    const bool named_file = ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    if (named_file)
        warn(path + " ends in neither .pcx nor .png: writing a " +
             (usual == Format::Pcx ? "PCX" : "PNG"));
    return usual;
}

void write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string why;
    if (!host::files::write_whole_file(path, bytes.data(), bytes.size(), why)) {
        // The caller names the file: only the reason is kept, and where a
        // link led ("cannot write it (a link to /home/ann/real.pcx): ...").
        for (const char* verb : {"cannot write ", "cannot create "}) {
            const std::string prefix = verb + path;
            if (why.rfind(prefix, 0) == 0 && why.size() > prefix.size() &&
                (why[prefix.size()] == ':' || why[prefix.size()] == ' '))
                throw OutputError("cannot write it" + why.substr(prefix.size()));
        }
        throw OutputError(why);
    }
}

}  // namespace pcxtool
