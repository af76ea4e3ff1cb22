// The window's settings file on any bytes: it loads as settings with at most
// one line naming the lines it skipped; saving what it loaded changes nothing,
// and saving other settings into it loads back as those.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/launch/window_settings.h"
#include "host/launch/window_settings_text.h"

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
    const host::WindowSettings loaded = host::load_window_settings(path, problem);
    if (problem.find('\n') != std::string::npos) std::abort();  // one line
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (host::merged_settings_text(text, loaded) != text &&
        text.find_first_not_of(" \t\r\n") != std::string::npos)
        std::abort();  // nothing changed, nothing rewritten

    const host::WindowSettings other{1234, 567, -8, 9, !loaded.fullscreen, "gl", "mkv"};
    const std::string again = scratch("again.ini");
    const std::string merged = host::merged_settings_text(text, other);
    std::FILE* g = std::fopen(again.c_str(), "wb");
    if (g == nullptr || std::fwrite(merged.data(), 1, merged.size(), g) != merged.size())
        std::abort();
    std::fclose(g);
    std::string second_problem;
    if (!(host::load_window_settings(again, second_problem) == other)) std::abort();
    return 0;
}
