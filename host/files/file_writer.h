// Every file a program or tool writes goes through FileWriter, so that nothing
// a user owns is replaced or emptied unless the new file is whole:
//
//   - a regular file, or a path where nothing is yet, is written under a unique
//     temporary name in the same folder (".NAME.XXXXXX", created exclusively),
//     flushed to the disk (fsync) and only then renamed over the path; an
//     existing file's permission bits are kept. Until commit() the old file is
//     untouched, whatever happens to the process: a writer killed half way
//     leaves at most its hidden temporary file beside it;
//   - a character device or a FIFO (/dev/null, /dev/full, a named pipe a
//     player reads) is written in place, as a shell's redirection would; a
//     FIFO no program reads yet is waited on, the wait said on standard error;
//   - a symbolic link is followed: its target is written as above and the
//     link stays a link;
//   - a folder is refused.
//
// Writes are buffered; the first failure (a full disk, /dev/full, a reader
// that went away) is kept, later writes are dropped, and commit() returns it
// as one line naming the file: "cannot write PATH: No space left on device".
// A writer destroyed before commit() abandons its work: the temporary file is
// removed and the path is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace files {

class FileWriter {
public:
    FileWriter() = default;
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Starts writing `path`; false with one line in `why` when it cannot (a
    // folder, a folder that takes no new file, a missing folder).
    bool open(const std::string& path, std::string& why);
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

    // The path given to open(); the file actually written when it was a link.
    const std::string& path() const { return path_; }
    const std::string& target() const { return target_; }
    // Written in place (a device or FIFO), not through a temporary file.
    bool in_place() const { return in_place_; }

private:
    bool write_out(const uint8_t* bytes, size_t size);
    bool flush_buffer();
    bool finish(std::string& why);
    void note_failure(const std::string& what, int error_number);
    void close_fd();

    int fd_ = -1;
    std::string path_, target_, temporary_;
    bool in_place_ = false;
    bool finished_ = false;  // closed, temporary file complete
    std::string error_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t used_ = 0;
};

// Writes `size` bytes to `path` through a FileWriter; false with the reason.
bool write_whole_file(const std::string& path, const void* data, size_t size, std::string& why);

// The file a path names once its symbolic links are followed (up to 40 of
// them), resolved textually against each link's folder; the path itself when it
// is no link. Empty with errno set when the links loop or cannot be read.
std::string follow_links(const std::string& path);

}  // namespace files
