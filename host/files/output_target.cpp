/*
 * Walks a path one name at a time, holding a descriptor of the folder reached so far, until it
 * meets a file to replace, an object to write in place, a free name or a reason to refuse. resolve
 * queues the names and take_name consumes them; an ordinary symbolic link puts its target's names
 * at the front of the same queue, so one loop serves both. A refusal words its message and closes
 * the descriptors. The remaining methods read the state a successful resolve leaves, so they come
 * after it.
 */
#include "host/files/output_target.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstring>
#include <deque>
#include <string_view>

namespace host::files {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel allows in one lookup

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISBLK(mode)) return "it is a block device, not a file";
    if (S_ISSOCK(mode)) return "it is a socket, not a file";
    return "it is neither a file nor a device";
}

// A failed fstatfs counts as not being on /proc, and the link is then read as text like an
// ordinary one.
bool on_proc(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

std::string name_of_descriptor(int fd) {
    char text[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), text, sizeof text - 1);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string{};
}

// The names of `path` between its slashes, in order ("." and ".." kept).
void push_names(std::string_view path, std::deque<std::string>& names) {
    // Gathered apart and inserted as one block, since pushing each name to the front would reverse
    // them: "b/c" ahead of a waiting "d" gives b, c, d.
    std::deque<std::string> these;
    size_t at = 0;
    while (at <= path.size()) {
        // Without a further slash, find gives npos and min turns it into the length, so the last
        // name ends there. "/a//b" gives "a" and "b"; the empty pieces fail slash > at.
        const size_t slash = std::min(path.find('/', at), path.size());
        if (slash > at) these.emplace_back(path.substr(at, slash - at));
        at = slash + 1;
    }
    names.insert(names.begin(), these.begin(), these.end());
}

}  // namespace

Caller Caller::of_process() {
    return {::geteuid(), [](const struct stat& link) { return link.st_uid; },
            [] { return ::time(nullptr); }};
}

bool may_follow_link(const struct stat& folder, uid_t link_owner, uid_t follower) {
    // Both bits are needed: a folder of mode 1777 is shared, while in one of mode 0777 or 1755 a
    // link is followed whoever owns it.
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link_owner == folder.st_uid || link_owner == follower;
}

void OutputTarget::close() {
    if (folder_fd_ >= 0) ::close(folder_fd_);
    if (object_fd_ >= 0) ::close(object_fd_);
    folder_fd_ = object_fd_ = -1;
    kind_ = Kind::Nothing;
    through_link_ = magic_ = false;
    existing_ = {};
}

// The names still to look up, in order, and what the walk has met so far.
struct OutputTarget::Walk {
    const Caller& caller;
    std::string& why;
    std::deque<std::string> names;
    int links = 0;  // followed so far
};

OutputTarget::Step OutputTarget::refuse(std::string& why, const std::string& reason) {
    // The message comes before close(), which resets the folder and link state that named() reads.
    why = "cannot write " + named() + ": " + reason;
    close();
    return Step::Refused;
}

OutputTarget::Step OutputTarget::cannot_create(std::string& why, int error_number) {
    why = "cannot create " + named() + ": " + std::strerror(error_number);
    close();
    return Step::Refused;
}

OutputTarget::Step OutputTarget::move_to(int folder, std::string& why) {
    if (folder < 0) return refuse(why, std::strerror(errno));
    ::close(folder_fd_);
    // The old folder is closed only now because the caller opened the new one relative to it; on
    // failure refuse closes it instead.
    folder_fd_ = folder;
    return Step::Onward;
}

bool OutputTarget::resolve(const std::string& path, std::string& why, const Caller& caller) {
    close();
    path_ = path;
    leaf_.clear();
    if (path.empty()) {
        why = "cannot write a file with no name";
        return false;
    }
    Walk walk{caller, why, {}, 0};
    push_names(path, walk.names);
    folder_fd_ = ::open(path[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    Step step = folder_fd_ < 0 ? refuse(why, std::strerror(errno)) : Step::Onward;
    // Name by name from the folder reached so far, as the kernel walks a path,
    // never through a link unread.
    while (step == Step::Onward && !walk.names.empty()) step = take_name(walk);
    if (step == Step::Onward) step = refuse(why, "it is a folder");  // "/", or only slashes
    return step == Step::Found;
}

OutputTarget::Step OutputTarget::take_name(Walk& walk) {
    leaf_ = std::move(walk.names.front());
    walk.names.pop_front();
    const bool last = walk.names.empty();
    // ".." is opened from the folder actually reached, so after a link it means the parent of the
    // link's target, not the name written before it.
    if (leaf_ == "." || leaf_ == "..") {
        if (last) return refuse(walk.why, "it is a folder");
        if (leaf_ == "..")
            return move_to(::openat(folder_fd_, "..", O_PATH | O_DIRECTORY | O_CLOEXEC), walk.why);
        return Step::Onward;
    }
    struct stat st {};
    if (::fstatat(folder_fd_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Only the last name may be missing: "new.gif" is then a file to create, but a missing
        // "sub" in "sub/new.gif" is an error.
        if (errno == ENOENT && last) {
            kind_ = Kind::Nothing;
            return Step::Found;
        }
        if (errno == ENOENT || errno == ENOTDIR) return cannot_create(walk.why, errno);
        return refuse(walk.why, std::strerror(errno));
    }
    // Links are tested before `last`, because a link in the last place can still add names to
    // walk.
    if (S_ISLNK(st.st_mode)) return follow_link(st, walk);
    if (last) return reach_end(st, walk.why);
    if (!S_ISDIR(st.st_mode)) return cannot_create(walk.why, ENOTDIR);
    // With O_DIRECTORY, O_NOFOLLOW makes this fail if the name was exchanged for a link after
    // fstatat looked at it.
    return move_to(
        ::openat(folder_fd_, leaf_.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
        walk.why);
}

OutputTarget::Step OutputTarget::check_link_owner(const struct stat& link, Walk& walk) {
    struct stat holder {};
    if (::fstat(folder_fd_, &holder) != 0) return refuse(walk.why, std::strerror(errno));
    const uid_t owner = walk.caller.link_owner ? walk.caller.link_owner(link) : link.st_uid;
    if (!may_follow_link(holder, owner, walk.caller.uid)) {
        return refuse(walk.why, "it is a link in a folder anyone may write (" +
                                    name_of_descriptor(folder_fd_) +
                                    "), put there by another user: not followed");
    }
    return Step::Onward;
}

OutputTarget::Step OutputTarget::follow_link(const struct stat& link, Walk& walk) {
    if (const Step allowed = check_link_owner(link, walk); allowed != Step::Onward) return allowed;
    // The count covers the whole walk, not one name, so a link to itself ends with ELOOP at the
    // 41st step.
    if (++walk.links > kMaxLinks) return refuse(walk.why, std::strerror(ELOOP));
    through_link_ = true;
    if (on_proc(folder_fd_)) return follow_proc_link(walk.names.empty(), walk.why);
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(folder_fd_, leaf_.c_str(), text, sizeof text - 1);
    if (n <= 0) return refuse(walk.why, std::strerror(n < 0 ? errno : ENOENT));
    const std::string_view target(text, static_cast<size_t>(n));
    // The target's names go before those still waiting: for "d/x" with d leading to "/e/f" the
    // queue is e, f, x. An absolute target then restarts at "/", a relative one goes on from the
    // folder holding the link.
    push_names(target, walk.names);
    const Step step = target[0] == '/'
                          ? move_to(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC), walk.why)
                          : Step::Onward;
    if (step == Step::Onward && walk.names.empty())
        return refuse(walk.why, "it is a folder");  // a link to "/"
    return step;
}

OutputTarget::Step OutputTarget::follow_proc_link(bool last, std::string& why) {
    // /proc/self, an open file's own link: only the kernel knows where it leads.
    magic_ = true;
    const int reached = ::openat(folder_fd_, leaf_.c_str(), O_PATH | O_CLOEXEC);
    struct stat at {};
    if (reached < 0 || ::fstat(reached, &at) != 0) {
        if (reached >= 0) ::close(reached);
        return refuse(why, std::strerror(errno));
    }
    if (!last) {
        if (!S_ISDIR(at.st_mode)) {
            ::close(reached);
            return refuse(why, std::strerror(ENOTDIR));
        }
        return move_to(reached, why);
    }
    // Stored before the kind is checked, so that a refusal closes it through close(). A regular
    // file reached here becomes InPlace, where reach_end would make it Regular.
    object_fd_ = reached;
    existing_ = at;
    const mode_t m = at.st_mode;
    if (!S_ISREG(m) && !S_ISCHR(m) && !S_ISFIFO(m)) return refuse(why, kind_of(m));
    kind_ = Kind::InPlace;
    return Step::Found;
}

OutputTarget::Step OutputTarget::reach_end(const struct stat& st, std::string& why) {
    if (S_ISREG(st.st_mode)) {
        kind_ = Kind::Regular;
        existing_ = st;
        return Step::Found;
    }
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode)) return refuse(why, kind_of(st.st_mode));
    object_fd_ = ::openat(folder_fd_, leaf_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    // Looked at again through the descriptor, as the name may have changed hands since the first
    // look; existing_ then describes the very object that will be opened for writing.
    if (object_fd_ < 0 || ::fstat(object_fd_, &existing_) != 0)
        return refuse(why, std::strerror(errno));
    if (!S_ISCHR(existing_.st_mode) && !S_ISFIFO(existing_.st_mode))
        return refuse(why, kind_of(existing_.st_mode));
    kind_ = Kind::InPlace;
    return Step::Found;
}

std::string OutputTarget::written_path() const {
    // After a link within /proc, leaf_ is that link's own name and says nothing of the object
    // reached, so the path as given is the answer.
    if (magic_ || folder_fd_ < 0) return path_;
    const std::string folder = name_of_descriptor(folder_fd_);
    if (folder.empty()) return path_;
    std::string written = folder;
    // The root folder's name already ends in a slash: "/" gives "/x", "/tmp" gives "/tmp/x".
    if (written.back() != '/') written.push_back('/');
    return written.append(leaf_);
}

std::string OutputTarget::named() const {
    if (!through_link_ || magic_ || folder_fd_ < 0) return path_;
    return path_ + " (a link to " + written_path() + ")";
}

int OutputTarget::open_in_place(bool wait_for_reader) const {
    if (object_fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // Reopened through the descriptor the lookup gave: the same object.
    const std::string self = "/proc/self/fd/" + std::to_string(object_fd_);
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (wait_for_reader ? 0 : O_NONBLOCK);
    // Opening again starts at offset 0, so without O_APPEND the writes would land over what the
    // file already holds.
    if (S_ISREG(existing_.st_mode)) flags |= O_APPEND;  // standard output sent to a file
    return ::open(self.c_str(), flags);
}

OutputTarget::Identity OutputTarget::identity() const {
    // An existing object is known by device and inode alone, so two hard links compare equal. For
    // a new file these are the folder's, and the leaf keeps two names in it apart.
    if (kind_ != Kind::Nothing) return {existing_.st_dev, existing_.st_ino, {}};
    struct stat folder {};
    ::fstat(folder_fd_, &folder);
    return {folder.st_dev, folder.st_ino, leaf_};
}

bool lead_to_one_file(const std::string& a, const std::string& b) {
    // Every link is followed here, whoever put it there: the question is only
    // whether the two would meet.
    Caller anyone = Caller::of_process();
    // Reporting each link as the effective user's own makes may_follow_link pass, as the owner
    // then equals the follower.
    anyone.link_owner = [](const struct stat&) { return ::geteuid(); };
    OutputTarget first, second;
    std::string why;
    if (!first.resolve(a, why, anyone) || !second.resolve(b, why, anyone)) return false;
    return first.identity() == second.identity();
}

}  // namespace host::files
