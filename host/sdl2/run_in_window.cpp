#include "host/sdl2/run_in_window.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "host/sdl2/display_clock.h"
#include "host/sdl2/sdl_host.h"
#include "host/sdl2/sdl_view.h"
#include "host/sdl2/window_link.h"
#include "host/sdl2/window_thread.h"
#include "host/sdl2/x11_errors.h"
#include "host/terminal_video/run_in_terminal.h"
#include "pc/machine.h"

namespace pc {

namespace {

std::string_view env(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr ? std::string_view{} : std::string_view{v};
}

void say(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

int run_in_window(const std::function<int()>& program, const std::string& title) {
    const std::string_view video_choice = env("PC_VIDEO");
    if (video_choice == "terminal") return run_in_terminal(program);
    if (!video_choice.empty() && video_choice != "window") {
        say("pc: PC_VIDEO is window or terminal; trying the window\n");
    }
    const bool unpaced = env("PC_UNPACED") == "1";
    WindowOptions options;
    options.title = title;
    if (env("PC_VSYNC") == "off") options.vsync = false;
    if (env("PC_PRESENT") == "display") {
        options.presentation = Presentation::Display;
    } else if (!env("PC_PRESENT").empty() && env("PC_PRESENT") != "machine") {
        say("pc: PC_PRESENT is machine or display; presenting at the machine's pace\n");
    }
    if (unpaced) options.presentation = Presentation::Machine;  // an unpaced machine follows nothing

    SdlVideo video;
    std::string why;
    if (!video.start(why)) {
        if (video_choice.empty() && isatty(STDOUT_FILENO) == 1) {
            say("pc: no display (" + why + "): drawing mode 13h in the terminal\n");
            return run_in_terminal(program);
        }
        say("pc: cannot show mode 13h: " + why + "\n");
        return kExitNoDisplay;
    }
    install_x11_error_handlers();

    RealClock real_clock;
    DisplayClock display_clock;
    const bool follows_display = options.presentation == Presentation::Display;
    WindowLink link;
    WindowThread window(link, options, follows_display ? &display_clock : nullptr);
    SdlHost host(link, follows_display ? static_cast<Clock&>(display_clock) : real_clock);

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
    pthread_setname_np(machine_thread.native_handle(), "machine");  // for top -H and the benchmarks
    window.run();
    machine_thread.join();
    host.finish_output();
    if (failure) std::rethrow_exception(failure);
    return status;
}

}  // namespace pc
