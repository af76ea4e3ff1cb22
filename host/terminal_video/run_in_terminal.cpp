#include "host/terminal_video/run_in_terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "host/terminal_video/terminal_host.h"
#include "host/terminal_video/terminal_screen.h"
#include "pc/machine.h"

namespace pc {

int run_in_terminal(const std::function<int()>& program) {
    const char* unpaced_env = std::getenv("PC_UNPACED");
    const bool unpaced = unpaced_env != nullptr && std::string_view{unpaced_env} == "1";

    if (isatty(STDOUT_FILENO) != 1) {  // as the window host: before the program starts
        std::fputs("pc: cannot show mode 13h: standard output is not a terminal\n", stderr);
        return kExitNoDisplay;
    }

    RealClock real_clock;
    TerminalLink link;
    TerminalScreen screen(link, detect_terminal_caps());
    TerminalHost host(link, real_clock);

    int status = 0;
    std::exception_ptr failure;
    std::thread machine_thread([&] {
        try {
            Machine machine(host, MachineOptions{.paced = !unpaced});
            status = program();
        } catch (const MachineStopped& stop) {
            status = stop.status();
        } catch (...) {
            failure = std::current_exception();
        }
        link.end();
    });
    pthread_setname_np(machine_thread.native_handle(), "machine");
    screen.run();
    machine_thread.join();
    host.finish_output();
    if (failure) std::rethrow_exception(failure);
    return status;
}

}  // namespace pc
