// pcxtool's outputs: the format a name asks for, and the file written through
// the project's safe writer (host::files::FileWriter: a regular file replaced only
// once the new one is whole, a device or FIFO written in place, a symbolic
// link followed from the folder that holds it, another user's link in a
// shared folder refused).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace pcxtool {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Format : uint8_t { Pcx, Png };

// The format `path` names by its ending (.pcx or .png, any case); for another
// name, `usual` with a warning that says so.
Format output_format(const std::string& path, Format usual);

// Writes `bytes` to `path`; throws OutputError with the reason when the file
// could not be written whole (then nothing was replaced).
void write_file_whole(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace pcxtool
