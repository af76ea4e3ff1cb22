// Every file a program or tool writes goes through FileWriter, so that nothing
// a user owns is replaced or emptied unless the new file is whole:
//
//   - where the path leads is found as output_target.h says: links read from
//     the folder that holds them, one put in a shared folder (/tmp) by
//     another user refused;
//   - a regular file, or a path where nothing is yet, is written under a unique
//     temporary name in the folder that holds the file (".NAME.PID.XXXXXX",
//     created exclusively and private), flushed to the disk (fsync) and only
//     then renamed over the name in that folder; an existing file's owner (as
//     root) and permission bits are kept. Until commit() the old file is
//     untouched, whatever happens to the process: a writer killed half way
//     leaves at most its hidden temporary file beside it, which the next
//     writer of that name removes once it is a minute old, saying so;
//   - a character device or a FIFO (/dev/null, /dev/full, a named pipe a
//     player reads) is written in place, as a shell's redirection would; a
//     FIFO no program reads yet is waited on, the wait said in one line;
//   - a symbolic link stays a link: the file it leads to is written as above;
//   - a folder, a block device and a socket are refused.
//
// Writes are buffered; the first failure (a full disk, /dev/full, a reader
// that went away) is kept, later writes are dropped, and commit() returns it
// as one line naming the file: "cannot write PATH: No space left on device",
// or "cannot write x.gif (a link to /home/ann/real.gif): ..." through a link.
// A writer destroyed before commit() abandons its work: the temporary file is
// removed and the path is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/files/output_target.h"

namespace host::files {

// What a path may be to be written: anything a recording may go to, or only a
// regular file (a settings file: never a device, never a FIFO to wait on).
enum class Accept : uint8_t { Anything, FilesOnly };

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Starts writing `path`; false with one line in `why` when it cannot (a
    // folder, a folder that takes no new file, a missing folder).
    bool open(const std::string& path, std::string& why, Accept accept = Accept::Anything,
              const Caller& caller = Caller::of_process());
    bool is_open() const { return fd_ >= 0; }

    // Appends `size` bytes; false once any write has failed.
    bool write(const void* data, size_t size);
    bool failed() const { return !error_.empty(); }
    // The first failure, naming the file; empty while none.
    const std::string& error() const { return error_; }

    // Writes out what is buffered and closes: for a regular file, fsync and
    // rename over the path. False with the first failure's reason (nothing is
    // then replaced). Later calls return true and do nothing.
    bool commit(std::string& why);

    // As commit(), but the finished file is given the new name `path` only if
    // nothing has that name yet (link(), never overwriting): Taken when it has
    // one, and the writer stays finished, so another name can be tried. Only
    // for a file written under a temporary name (not in place).
    enum class Claim : uint8_t { Done, Taken, Failed };
    Claim commit_as_new(const std::string& path, std::string& why);

    // Drops what was written: the temporary file is removed, the path untouched.
    void abandon();

    // The path given to open(); with the file written when a link led
    // elsewhere ("x.gif (a link to /home/ann/real.gif)"), for messages.
    const std::string& path() const { return path_; }
    std::string named() const { return target_.named(); }
    // Written in place (a device or FIFO), not through a temporary file.
    bool in_place() const { return in_place_; }

private:
    bool write_out(const uint8_t* bytes, size_t size);
    bool flush_buffer();
    bool finish(std::string& why);
    void note_failure(const std::string& what, int error_number);
    void close_fd();

    int fd_ = -1;
    std::string path_;
    OutputTarget target_;
    std::string temporary_;  // its name in the target's folder
    bool in_place_ = false;
    bool finished_ = false;  // closed, temporary file complete
    std::string error_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t used_ = 0;
};

// Writes `size` bytes to `path` through a FileWriter; false with the reason.
bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& why,
                      Accept accept = Accept::Anything);

}  // namespace host::files

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace files {
using Accept [[deprecated("now host::files::Accept")]] = host::files::Accept;
using FileWriter [[deprecated("now host::files::FileWriter")]] = host::files::FileWriter;
template <typename... Args>
[[deprecated("now host::files::write_whole_file")]] auto write_whole_file(Args&&... args)
    -> decltype(host::files::write_whole_file(std::forward<Args>(args)...)) {
    return host::files::write_whole_file(std::forward<Args>(args)...);
}
}  // namespace files
