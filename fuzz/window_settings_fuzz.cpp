// The window's settings file on any bytes: it loads as settings or as the
// defaults with one line naming the problem, and what it loads saves and loads
// back the same.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/launch/window_settings.h"

namespace {

std::string scratch(const char* name) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/window-settings-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) std::abort();
        return std::string(made);
    }();
    return folder + "/" + name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratch("window.ini");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    std::string problem;
    const pc::WindowSettings loaded = pc::load_window_settings(path, problem);
    if (!problem.empty()) {
        if (problem.find('\n') != std::string::npos) std::abort();  // one line
        if (!(loaded == pc::WindowSettings{})) std::abort();        // and the defaults
        return 0;
    }
    const std::string again = scratch("again.ini");
    if (!pc::save_window_settings(again, loaded, problem)) std::abort();
    std::string second_problem;
    if (!(pc::load_window_settings(again, second_problem) == loaded) || !second_problem.empty())
        std::abort();
    return 0;
}
