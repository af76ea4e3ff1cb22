/*
 * Runs the loader inside a freshly built machine and copies the outcome into a plain struct. The
 * order matters: machine, screen buffer, loader, then the copies, taken while the machine still
 * exists.
 */
#include "tools/pcxtool/engine_load.h"

#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace pcxtool {

EngineLoad load_with_engine(const std::string& path) {
    host::HeadlessHost host;
    pc::Machine machine(host, pc::MachineOptions{.paced = false});
    EngineLoad load;
    // result keeps its 0 here, which check() treats as not loaded.
    if (gfx::create_screen(1) != 0) {
        load.output = "no memory for the screen buffer";
        return load;
    }
    load.result = gfx::pcx(path.c_str());
    dos::far_read(load.pixels.data(), gfx::virtualscreen,
                  static_cast<uint32_t>(load.pixels.size()));
    for (int i = 0; i < 256; ++i) {
        const pc::DacColor c = machine.dac().entry(static_cast<uint8_t>(i));
        load.registers[3 * i] = c.r;
        load.registers[3 * i + 1] = c.g;
        load.registers[3 * i + 2] = c.b;
    }
    load.output = host.stdout_text() + host.diagnostics();
    return load;
}

}  // namespace pcxtool
