#include "host/sdl2/gl_choice.h"

#include <sys/resource.h>

namespace host {

GlChoice choose_gl(Renderer asked, std::optional<uint64_t> address_space) {
    if (asked == Renderer::Software) return {false, "as asked", false};
    if (!address_space || *address_space >= kGlAddressSpace) return {};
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
