// The sub-commands. Each returns the exit status (0 done / as hoped, 1 not)
// and throws std::exception with one line, naming the file, when it cannot go on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/pcxtool/fit.h"

namespace pcxtool {

inline constexpr int kExitUsage = 2;

int info(const std::string& pcx);
int to_png(const std::string& pcx, const std::string& png);

struct FromPngOptions {
    std::string png, pcx;
    bool dither = false;
    Fit fit = Fit::Keep4x3;
    std::optional<uint32_t> max_size;  // bytes
    std::string palette;               // --palette FILE: map to its colours, kept as they are
    bool shared_palette = false;       // `inputs` in one palette, each to pcx_beside(input)
    std::vector<std::string> inputs;
};
int from_png(const FromPngOptions& options);

// The most pictures --shared-palette makes one palette for.
inline constexpr size_t kMaxSharedPictures = 64;

// Where --shared-palette writes the picture read from `path`: beside it, its
// ending (.png, .jpg...) replaced by .pcx ("photos/a.png" -> "photos/a.pcx").
std::string pcx_beside(const std::string& path);

int check(const std::string& pcx);

// Prints "pcxtool: warning: …" on stderr.
void warn(const std::string& text);

}  // namespace pcxtool
