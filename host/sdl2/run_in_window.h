// The window host, as the launcher starts it (host/launch/stages.cpp).
//
// open() starts SDL's video on the calling (main) thread: it fails, with the
// reason, when there is no display, before anything of the program runs.
// Then host() is what the machine is given (the bottom of the host stack;
// under it the inspector's view of every frame, F9, and the clock it pauses),
// serve() runs the window on the main thread until end() says the program
// has ended, and on_closed() is told where the window was as it closed. The
// program itself runs on the machine's thread, started by the launcher's
// runner; nothing here reads the environment or the command line.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/launch/stage.h"
#include "host/launch/window_options.h"
#include "host/sdl2/machine_window_link.h"
#include "pc/host.h"

namespace host {

// What happens when the X server fails us (x11_errors.h): called on the main
// thread, must not return.
using DisplayLost = void (*)(const char* line);

class WindowStage final : public Stage {
public:
    // The window system, started; null with the reason when no window can be shown.
    static std::unique_ptr<WindowStage> open(const std::string& title, const WindowOptions& options,
                                             DisplayLost display_lost, std::string& why);
    ~WindowStage() override;
    WindowStage(const WindowStage&) = delete;
    WindowStage& operator=(const WindowStage&) = delete;

    pc::Host& host() override;
    // F10 in the window, on the machine's thread: starts or stops a recording;
    // returns whether one runs now (the title says so).
    void on_record_key(std::function<bool(std::string&)> toggle);
    // Shift+F10 in the window, on the machine's thread: saves the last seconds.
    void on_keep_last_key(std::function<void()> keep);
    // How the window draws (one line), each time it opens, on the machine's thread.
    void on_window_path(std::function<void(const std::string&)> said);
    // F8's mute, for the sound played under the window (audio_out.h).
    const std::atomic<bool>& sound_muted() const;
    // D in the inspector: writes the state it shows (machine_window_link.h).
    void on_dump_state(MachineWindowLink::Dumper dump);
    // Left, B and the scale in the inspector: makes an earlier refresh's state.
    void on_past_state(MachineWindowLink::PastState past);
    // Enter at a past refresh in the inspector: the run is to go on from there.
    void on_go_on(MachineWindowLink::GoOn go_on);
    // A watchpoint was hit, on the machine's thread: the machine pauses and
    // the inspector opens on it, saying `line`; false when it stood paused
    // (a step: the inspector says the latest hit all the same).
    bool pause_at_watchpoint(const std::string& line);
    // The run's watchpoints, for the inspector's list and W.
    void on_watchpoints(MachineWindowLink::Watches watches);
    // Whether the program has been asked to stop (a signal): a machine the
    // inspector paused then goes on, so that it can stop.
    void resume_when(std::function<bool()> asked_to_stop);

    // As the stage goes, after serve(): where the window was when it last
    // closed (nothing when it never opened).
    void on_closed(std::function<void(const WindowPlacement&)> keep);

    // The main thread: the window's events and frames until end().
    void serve() override;
    // The program has ended (any thread): serve() returns.
    void end() override;
    // The window is lost: the machine's requests fail from now on and its
    // waits end, so the program can be stopped. Any thread.
    void abandon() override;
    // Ends the program's last line on the console, if it left one open.
    void finish_output() override;

private:
    struct Parts;
    explicit WindowStage(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
    std::function<void(const WindowPlacement&)> keep_placement_;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using DisplayLost [[deprecated("now host::DisplayLost")]] = host::DisplayLost;
using WindowStage [[deprecated("now host::WindowStage")]] = host::WindowStage;
}  // namespace pc
