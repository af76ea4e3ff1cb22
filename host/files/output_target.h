// Where a path a user names for writing actually leads, found so that no one
// else's link can make us write what they could not:
//
//   - the path is walked name by name as the kernel walks it, each name looked
//     at in the folder reached so far through that folder's descriptor (O_PATH,
//     AT_SYMLINK_NOFOLLOW), so no text of a path checked earlier is ever
//     looked up again;
//   - a symbolic link, in the folders or at the end, is read from the folder
//     that holds it and its names walked on from there, up to 40 links as
//     the kernel allows;
//   - a link in a sticky, world-writable folder (/tmp) is followed only when
//     the folder's owner or the caller owns it: the rule the kernel applies
//     with fs.protected_symlinks, applied here to every link whatever the
//     system's setting;
//   - a link within /proc (/proc/self, the /proc/self/fd/1 that /dev/stdout
//     leads to) names a process or an open file, not a path: the kernel
//     follows it, and an open file it reaches is written in place.
//
// What is found: nothing yet (a new file goes in the folder found), a regular
// file (replaced in its own folder, by renameat on that folder's descriptor),
// or a character device or FIFO (written in place). A folder, a block device
// and a socket are refused, each in one line.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

namespace host::files {

// Who writes, as the rules above see it. Tests stand in for the kernel's
// answers (a link's owner, the time) so the rules run without root or waiting.
struct Caller {
    uid_t uid = 0;                                             // the effective user
    std::function<uid_t(const struct stat& link)> link_owner;  // st_uid unless pretended
    std::function<time_t()> now;                               // seconds, for leftover files
    static Caller of_process();
};

// The kernel's rule for links in shared folders: a link in a sticky folder
// that everyone may write is followed only when it belongs to the folder's
// owner or to the one following it.
bool may_follow_link(const struct stat& folder, uid_t link_owner, uid_t follower);

class OutputTarget {
public:
    enum class Kind : uint8_t { Nothing, Regular, InPlace };

    OutputTarget() = default;
    ~OutputTarget() { close(); }
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    // Finds what `path` leads to; false with one line in `why`.
    bool resolve(const std::string& path, std::string& why, const Caller& caller);
    void close();

    Kind kind() const { return kind_; }
    // The folder that holds the file, or will (Nothing, Regular).
    int folder() const { return folder_fd_; }
    // The file's name in that folder.
    const std::string& leaf() const { return leaf_; }
    // What is there (Regular, InPlace).
    const struct stat& existing() const { return existing_; }
    // The path as given, and with the file a link led to when it led elsewhere:
    // "x.gif (a link to /home/ann/real.gif)", for messages.
    const std::string& path() const { return path_; }
    std::string named() const;
    // The written file's folder as the kernel names it, with its leaf.
    std::string written_path() const;

    // For InPlace: the device or FIFO opened for writing, not blocking; -1 with
    // errno (ENXIO: a FIFO no program reads yet).
    int open_in_place(bool wait_for_reader) const;

    // The same file named twice: the file itself when there is one, else the
    // folder and the name it would have.
    struct Identity {
        dev_t dev = 0;
        ino_t ino = 0;
        std::string leaf;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    Identity identity() const;

private:
    // How the walk of a path goes on after one of its names.
    enum class Step : uint8_t { Onward, Found, Refused };
    struct Walk;

    // The next name, looked at in the folder reached so far.
    Step take_name(Walk& walk);
    // The link just met, if the rule for shared folders lets it be followed.
    Step follow_link(const struct stat& link, Walk& walk);
    Step check_link_owner(const struct stat& link, Walk& walk);
    // A link within /proc, followed by the kernel.
    Step follow_proc_link(bool last, std::string& why);
    // The last name, not a link: a file to replace, or a device or FIFO.
    Step reach_end(const struct stat& st, std::string& why);

    Step refuse(std::string& why, const std::string& reason);
    Step cannot_create(std::string& why, int error_number);
    // Makes `folder` (a new descriptor, or -1 with errno) the folder reached.
    Step move_to(int folder, std::string& why);

    Kind kind_ = Kind::Nothing;
    int folder_fd_ = -1;
    int object_fd_ = -1;  // InPlace: the object, opened O_PATH by the kernel
    bool through_link_ = false;
    bool magic_ = false;  // reached through a link within /proc
    std::string path_, leaf_;
    struct stat existing_ {};
};

// Whether two paths a user gave lead to one file, existing or not (false when
// either cannot be resolved: writing it will say why).
bool lead_to_one_file(const std::string& a, const std::string& b);

}  // namespace host::files

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace files {
using Caller [[deprecated("now host::files::Caller")]] = host::files::Caller;
using OutputTarget [[deprecated("now host::files::OutputTarget")]] = host::files::OutputTarget;
template <typename... Args>
[[deprecated("now host::files::lead_to_one_file")]] auto lead_to_one_file(Args&&... args)
    -> decltype(host::files::lead_to_one_file(std::forward<Args>(args)...)) {
    return host::files::lead_to_one_file(std::forward<Args>(args)...);
}
template <typename... Args>
[[deprecated("now host::files::may_follow_link")]] auto may_follow_link(Args&&... args)
    -> decltype(host::files::may_follow_link(std::forward<Args>(args)...)) {
    return host::files::may_follow_link(std::forward<Args>(args)...);
}
}  // namespace files
