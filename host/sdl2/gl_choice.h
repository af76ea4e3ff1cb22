// Whether the window tries GL at all. GL's drivers reserve far more address
// space than they use: under `ulimit -v` Mesa's compiler fails inside the
// driver (a double free, SIGSEGV) where no error can be caught, so under a
// limit too small for them GL is not touched and the window draws with the
// project's own scaler, saying so in one line.
//
// Nor is GL tried where it could only be a software rasteriser, which the
// window would then put aside for its own scaler anyway: Mesa told to render
// in software (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER=llvmpipe|softpipe), or no
// GPU device at all (nothing in /dev/dri, no NVIDIA device). Loading the
// driver only to find that out cost a window run 70 MB and 31 threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/launch/window_options.h"

namespace host {

// Below this much address space GL is not tried (llvmpipe failed from 450 MB
// to 2 GB; it ran at 2.5 GB and above).
inline constexpr uint64_t kGlAddressSpace = uint64_t{4} << 30;

struct GlChoice {
    bool try_gl = true;
    std::string why;       // why not, when GL is not tried: for the note and --verbose
    bool refused = false;  // --renderer gl asked where GL cannot be tried
    bool quiet = false;    // the path GL would have led to anyway: said only with --verbose
};

// What the machine says of its GPU before any driver is loaded.
struct GpuFacts {
    bool software_asked = false;  // Mesa told to render in software
    bool device = true;           // a GPU device node is there
};
GpuFacts gpu_facts();

// The choice for `asked` with `address_space` bytes (none: no limit).
GlChoice choose_gl(Renderer asked, std::optional<uint64_t> address_space, GpuFacts gpu = {});

// The process's address space limit (RLIMIT_AS), none when unlimited.
std::optional<uint64_t> address_space_limit();

}  // namespace host
