// The command line the picture makers share: one optional path, --help and
// --version. Each maker writes through the project's safe writer.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef WAVE_VERSION
#define WAVE_VERSION "unknown"
#endif

namespace picture {

struct MakerCommandLine {
    bool done = false;  // --help or --version answered, or the usage refused
    int status = 0;     // the exit status when done
    std::string path;   // the path asked for, or the default
};

// `usage` is the help text; `name` the program's name.
inline MakerCommandLine parse_maker_command_line(int argc, char** argv, const char* name,
                                                 const char* usage, const char* default_path) {
    MakerCommandLine c;
    c.path = default_path;
    bool have_path = false;
    const auto finish_output = [&](int status) {
        c.done = true;
        c.status = status;
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "%s: cannot write the standard output: %s\n", name,
                         std::strerror(errno));
            c.status = 1;
        }
        return c;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return finish_output(0);
        }
        if (arg == "--version") {
            std::printf("%s %s\n", name, WAVE_VERSION);
            return finish_output(0);
        }
        if (arg == "--" && i + 1 < argc && !have_path) {
            c.path = argv[++i];
            have_path = true;
            continue;
        }
        if ((arg.size() > 1 && arg[0] == '-') || have_path) {
            std::fprintf(stderr, "%s: unexpected '%.40s' (%s --help shows the usage)\n", name,
                         argv[i], name);
            c.done = true;
            c.status = 2;
            return c;
        }
        c.path = arg;
        have_path = true;
    }
    return c;
}

}  // namespace picture
