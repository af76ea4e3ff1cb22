#include "host/capture/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/files/temporary_file.h"

namespace host {

bool ReplacingFile::begin(const std::string& path, std::string& why) {
    discard();
    const files::Caller caller = files::Caller::of_process();
    if (!target_.resolve(path, why, caller)) return false;
    if (target_.kind() == files::OutputTarget::Kind::InPlace) {
        writing_ = path;  // a device or a FIFO takes the bytes as they come
        return true;
    }
    files::remove_leftovers(target_, caller);
    const int fd = files::create_temporary(target_, temporary_);
    if (fd < 0) {
        temporary_.clear();
        why = "cannot create " + target_.named() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    // Named through the folder's descriptor: the folder found is the one
    // written, whatever its path comes to name meanwhile.
    writing_ = "/proc/self/fd/" + std::to_string(target_.folder()) + "/" + temporary_;
    return true;
}

bool ReplacingFile::commit(std::string& why) {
    if (temporary_.empty()) return true;
    if (::renameat(target_.folder(), temporary_.c_str(), target_.folder(),
                   target_.leaf().c_str()) != 0) {
        why = "cannot give " + target_.named() + " its name: " + std::strerror(errno);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacingFile::discard() {
    if (!temporary_.empty()) ::unlinkat(target_.folder(), temporary_.c_str(), 0);
    temporary_.clear();
}

}  // namespace host
