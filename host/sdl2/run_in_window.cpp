#include "host/sdl2/run_in_window.h"

#include <cstdlib>
#include <cstring>

#include "host/sdl2/sdl_host.h"
#include "pc/machine.h"

namespace pc {

int run_in_window(const std::function<int()>& program, const std::string& title) {
    const char* unpaced_env = std::getenv("PC_UNPACED");
    const bool unpaced = unpaced_env != nullptr && std::strcmp(unpaced_env, "1") == 0;
    SdlHost host(title);
    host.set_unpaced(unpaced);
    Machine machine(host, MachineOptions{.paced = !unpaced});
    return program();
}

}  // namespace pc
