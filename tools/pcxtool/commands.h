// The sub-commands. Each returns the exit status (0 done / as hoped, 1 not)
// and throws std::exception with one line, naming the file, when it cannot go on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
};
int from_png(const FromPngOptions& options);

int check(const std::string& pcx);

// Prints "pcxtool: warning: …" on stderr.
void warn(const std::string& text);

}  // namespace pcxtool
