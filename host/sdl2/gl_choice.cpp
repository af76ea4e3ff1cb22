/*
 * Settles whether GL may be tried before any driver is loaded. gpu_facts and address_space_limit
 * read the process's surroundings, and choose_gl turns those and the asked renderer into a choice
 * without reading anything itself. The order of its tests decides which reason is reported: a
 * small address space comes before a missing GPU.
 */
#include "host/sdl2/gl_choice.h"

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace host {

namespace {

// The comparison is by exact case: "0" and "false" are off, "FALSE" is on.
bool set_on(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0 &&
           std::strcmp(value, "false") != 0;
}

bool gpu_device() {
    std::error_code ec;
    // With ec a missing directory gives an empty loop instead of an exception, so the NVIDIA node
    // is still tried.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return std::filesystem::exists("/dev/nvidiactl", ec);
}

}  // namespace

GpuFacts gpu_facts() {
    const char* gallium = std::getenv("GALLIUM_DRIVER");
    const bool software_gallium = gallium != nullptr && (std::strcmp(gallium, "llvmpipe") == 0 ||
                                                         std::strcmp(gallium, "softpipe") == 0);
    return {set_on("LIBGL_ALWAYS_SOFTWARE") || software_gallium, gpu_device()};
}

GlChoice choose_gl(Renderer asked, std::optional<uint64_t> address_space, GpuFacts gpu) {
    if (asked == Renderer::Software) return {false, "as asked", false};
    if (!address_space || *address_space >= kGlAddressSpace) {
        if (asked == Renderer::Auto && gpu.software_asked)
            return {false, "GL is asked to render in software (LIBGL_ALWAYS_SOFTWARE)", false,
                    true};
        if (asked == Renderer::Auto && !gpu.device)
            return {false, "no GPU: no device in /dev/dri", false, true};
        // An explicit Gl gets here even without a GPU, as both tests above are for Auto.
        return {};
    }
    // Shifting by 20 turns bytes into MB: 4 GB shows as 4096.
    const std::string limit = "the address space is limited to " +
                              std::to_string(*address_space >> 20) +
                              " MB by ulimit -v, less than the " +
                              std::to_string(kGlAddressSpace >> 20) + " MB GL's drivers may take";
    if (asked == Renderer::Gl)
        return {false, limit + "; --renderer software draws without GL", true};
    return {false, limit, false};
}

std::optional<uint64_t> address_space_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace host
