#include "host/sdl2/run_in_window.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "host/sdl2/display_clock.h"
#include "host/sdl2/inspected_host.h"
#include "host/sdl2/sdl_host.h"
#include "host/sdl2/sdl_view.h"
#include "host/sdl2/window_link.h"
#include "host/sdl2/window_thread.h"
#include "host/sdl2/x11_errors.h"
#include "host/terminal/raw_terminal.h"
#ifdef WAVE_TERMINAL_VIDEO
#include "host/terminal_video/run_in_terminal.h"
#else
namespace pc {
// Built without the terminal's graphics host: there is no terminal to fall back to.
inline int run_in_terminal(const std::function<int()>&) {
    std::fputs("pc: cannot show mode 13h in the terminal: built without libchafa\n", stderr);
    return kExitNoDisplay;
}
}  // namespace pc
#endif
#include "pc/machine.h"
#include "pc/pausable_clock.h"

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

int run_in_window(const std::function<int()>& program, const std::string& title,
                  const WindowOptions& asked, const WindowHooks& hooks) {
    const std::string_view video_choice = asked.video == Video::Terminal ? "terminal"
                                          : asked.video == Video::Window ? "window"
                                                                         : env("PC_VIDEO");
    if (video_choice == "terminal") return run_in_terminal(program);
    if (!video_choice.empty() && video_choice != "window") {
        say("pc: PC_VIDEO is window or terminal; trying the window\n");
    }
    const bool unpaced = asked.unpaced || env("PC_UNPACED") == "1";
    ViewerSettings options;
    options.title = title;
    options.window = asked;
    options.vsync = asked.vsync.value_or(env("PC_VSYNC") != "off");
    if (asked.present) {
        options.presentation = *asked.present;
    } else if (env("PC_PRESENT") == "display") {
        options.presentation = Presentation::Display;
    } else if (!env("PC_PRESENT").empty() && env("PC_PRESENT") != "machine") {
        say("pc: PC_PRESENT is machine or display; presenting at the machine's pace\n");
    }
    if (unpaced)
        options.presentation = Presentation::Machine;  // an unpaced machine follows nothing

    SdlVideo video;
    std::string why;
    if (!video.start(why)) {
        const bool terminal_video =
#ifdef WAVE_TERMINAL_VIDEO
            true;
#else
            false;
#endif
        if (terminal_video && video_choice.empty() && isatty(STDOUT_FILENO) == 1) {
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
    // The inspector pauses and steps the machine's time through this.
    PausableClock machine_clock(follows_display ? static_cast<Clock&>(display_clock) : real_clock);
    if (asked.paused) machine_clock.pause();
    InspectorLink inspector;
    inspector.set_clock(&machine_clock);
    inspector.set_dumper(hooks.dump_state);
    WindowLink link;
    inspector.on_publish([&link] { link.frame_published(); });  // the window draws it
    WindowThread window(link, options, follows_display ? &display_clock : nullptr, &inspector);
    SdlHost host(link, machine_clock);
    if (hooks.toggle_recording) host.on_record_key(hooks.toggle_recording);
    if (hooks.window_path) host.on_window_path(hooks.window_path);
    take_interrupts_as_requests();  // Ctrl+C ends the program the normal way

    int status = 0;
    std::exception_ptr failure;
    std::thread machine_thread([&] {
        try {
            Host& wrapped = hooks.wrap_host ? hooks.wrap_host(host) : host;
            InspectedHost inspected(wrapped, inspector);  // sees every frame the program shows
            Machine machine(inspected, MachineOptions{.paced = !unpaced});
            inspected.attach();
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
    if (hooks.window_closed && window.last_placement())
        hooks.window_closed(*window.last_placement());
    if (failure) std::rethrow_exception(failure);
    return status;
}

}  // namespace pc
