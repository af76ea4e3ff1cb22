// A file that appears whole or not at all: written under a temporary name in
// the destination's folder, renamed over the destination on commit(), removed
// if the object goes away uncommitted (a failed write, an exception).
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcxtool {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class OutputFile {
public:
    // Throws OutputError when the folder does not take a new file.
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* stream() { return stream_; }
    // Flushes, closes and renames; throws OutputError (and leaves nothing) on failure.
    void commit();

private:
    void fail(const std::string& what);

    std::string path_, temp_;
    std::FILE* stream_ = nullptr;
};

// Writes `bytes` to `path` through an OutputFile.
void write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace pcxtool
