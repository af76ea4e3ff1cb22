/*
 * Puts together what a windowed run needs and passes the stage's calls on to it. The program is
 * given the inspector's host, which wraps the SDL host; that one publishes frames through the
 * link, where the window's thread picks them up and queues input for the way back. One pausable
 * clock is shared by the host, the inspector and the stage, so a pause from any of them stops the
 * same time.
 */
#include "host/sdl2/run_in_window.h"

#include <unistd.h>

#include "host/sdl2/display_clock.h"
#include "host/sdl2/snapshot_host.h"
#include "host/sdl2/sdl_host.h"
#include "host/sdl2/sdl_view.h"
#include "host/sdl2/window_link.h"
#include "host/sdl2/window_thread.h"
#include "host/sdl2/x11_errors.h"
#include "pc/input_status.h"
#include "pc/pausable_clock.h"

namespace host {

namespace {

// Unpaced is applied last and so overrides a presentation asked for; the run then also gets the
// real clock, since only Presentation::Display selects the other.
ViewerSettings viewer_settings(const std::string& title, const WindowOptions& asked) {
    ViewerSettings settings;
    settings.title = title;
    settings.window = asked;
    settings.vsync = asked.vsync.value_or(true);
    settings.presentation = asked.present.value_or(Presentation::Machine);
    settings.text_in_window = text_screen_in_window(asked.text_screen.value_or(TextScreen::Auto),
                                                    isatty(STDOUT_FILENO) == 1);
    // An unpaced machine follows nothing: the newest frame at the display's rate.
    if (asked.unpaced) settings.presentation = Presentation::Machine;
    return settings;
}

}  // namespace

// Members are built in the order declared, and later ones use earlier ones: the clock choice reads
// the settings, the window and the host hold the link. Moving one up could hand out something not
// yet built.
struct WindowStage::Parts {
    // goto_refresh takes precedence over paused. For refresh 9 the clock runs to 10 * kFrameNs -
    // 1, the last nanosecond before refresh 10 begins.
    Parts(const std::string& title, const WindowOptions& options)
        : settings(viewer_settings(title, options)),
          follows_display(settings.presentation == Presentation::Display),
          machine_clock(follows_display ? static_cast<pc::Clock&>(display_clock) : real_clock),
          window(link, settings, follows_display ? &display_clock : nullptr, &inspector),
          host(link, machine_clock, settings.text_in_window),
          inspected(host, inspector) {
        // Paused at the very end of that refresh, as a headless run to it
        // ends: the next refresh's frame is not yet shown.
        if (options.goto_refresh)
            machine_clock.run_ahead_to((*options.goto_refresh + 1) * pc::RetraceTiming::kFrameNs -
                                       1);
        else if (options.paused)
            machine_clock.pause();
        inspector.set_clock(&machine_clock);
        inspector.set_edits(&link.input);  // taken as input, saved with the keys
        inspector.on_publish([this] { link.frame_published(); });  // the window draws it
    }

    SdlVideo video;  // started first, stopped last
    ViewerSettings settings;
    bool follows_display;
    pc::RealClock real_clock;
    DisplayClock display_clock;
    // The inspector pauses and steps the machine's time through this.
    pc::PausableClock machine_clock;
    MachineWindowLink inspector;
    WindowLink link;
    WindowThread window;
    SdlHost host;
    SnapshotHost inspected;  // sees every frame the program shows
};

// The X11 handlers are installed only once video has started; a failed start returns null and the
// parts go away with it.
std::unique_ptr<WindowStage> WindowStage::open(const std::string& title,
                                               const WindowOptions& options,
                                               DisplayLost display_lost, std::string& why) {
    auto parts = std::make_unique<Parts>(title, options);
    if (!parts->video.start(why)) return nullptr;
    install_x11_error_handlers(display_lost);
    return std::unique_ptr<WindowStage>(new WindowStage(std::move(parts)));
}

WindowStage::WindowStage(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// The body runs before parts_ is destroyed, so the window can still be asked. Without a callback
// or a recorded placement nothing is told.
WindowStage::~WindowStage() {
    if (keep_placement_ && parts_->window.last_placement())
        keep_placement_(*parts_->window.last_placement());
}

pc::Host& WindowStage::host() {
    return parts_->inspected;
}

const std::atomic<bool>& WindowStage::sound_muted() const {
    return parts_->window.sound_muted();
}

void WindowStage::on_dump_state(MachineWindowLink::Dumper dump) {
    parts_->inspector.set_dumper(std::move(dump));
}

void WindowStage::on_past_state(MachineWindowLink::PastState past) {
    parts_->inspector.set_past_state(std::move(past));
}

void WindowStage::on_go_on(MachineWindowLink::GoOn go_on) {
    parts_->inspector.set_go_on(std::move(go_on));
}

// The line is recorded even when the clock already stands, but only a hit that stops a running
// clock publishes and returns true.
bool WindowStage::pause_at_watchpoint(const std::string& line) {
    parts_->inspector.hit(line);  // the latest, also while stepping
    if (parts_->machine_clock.paused()) return false;
    parts_->machine_clock.pause();
    parts_->inspected.publish_now();
    return true;
}

void WindowStage::on_watchpoints(MachineWindowLink::Watches watches) {
    parts_->inspector.set_watches(std::move(watches));
}

void WindowStage::resume_when(std::function<bool()> asked_to_stop) {
    parts_->machine_clock.resume_when(std::move(asked_to_stop));
}

// Kept in the SDL host as a plain field that pump() reads on the machine's thread, so set it
// before the program runs.
void WindowStage::on_record_key(std::function<bool(std::string&)> toggle) {
    parts_->host.on_record_key(std::move(toggle));
}

void WindowStage::on_keep_last_key(std::function<void()> keep) {
    parts_->host.on_keep_last_key(std::move(keep));
}

void WindowStage::on_window_path(std::function<void(const std::string&)> said) {
    parts_->host.on_window_path(std::move(said));
}

void WindowStage::serve() {
    parts_->window.run();
}

void WindowStage::end() {
    parts_->link.end();
}

void WindowStage::abandon() {
    parts_->machine_clock.resume();  // a paused program must be able to stop
    parts_->link.abandon();
}

// Only stored here: the destructor calls it, so whatever it captures must live as long as the
// stage.
void WindowStage::on_closed(std::function<void(const WindowPlacement&)> keep) {
    keep_placement_ = std::move(keep);
}

void WindowStage::finish_output() {
    parts_->host.finish_output();
}

}  // namespace host
