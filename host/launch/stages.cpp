#include "host/launch/stages.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/launch/exit_status.h"
#include "host/launch/headless_stage.h"
#include "host/launch/host_choice.h"
#include "host/launch/host_stack.h"
#include "host/launch/kept_spans.h"
#include "host/launch/replay_child.h"
#include "host/launch/run_control.h"
#include "host/terminal/notes.h"
#include "host/launch/signals.h"
#include "host/launch/stage_run.h"
#include "host/launch/window_keys.h"
#include "host/sdl2/run_in_window.h"
#ifdef WAVE_TERMINAL_VIDEO
#include "host/terminal_video/run_in_terminal.h"
#endif

namespace host {

namespace {

// What every stage is opened with.
struct StageSetup {
    const ProgramOptions& options;
    const ProgramInfo& info;
    StageLinks& links;
    int console_keys_fd = STDIN_FILENO;  // text mode's typed bytes
    int picture_keys_fd = STDIN_FILENO;  // mode 13h's keys, in the terminal
};

struct StageEntry {
    HostKind kind;
    const char* where;  // in "cannot show mode 13h<where>: <why>"
    // The stage, ready to run; null with the reason when it cannot be shown here.
    std::unique_ptr<Stage> (*open)(const StageSetup& setup, std::string& why);
};

std::unique_ptr<Stage> open_window(const StageSetup& setup, std::string& why) {
    auto window = WindowStage::open(setup.info.title, setup.options.window, display_lost, why);
    if (!window) return nullptr;
    const ProgramOptions& o = setup.options;
    StageLinks& links = setup.links;
    const std::string folder = o.window.screenshot_folder;
    const std::string format = o.record_format;
    window->on_record_key([&links, folder, format](std::string& title_line) {
        return links.stack != nullptr &&
               toggle_recording(links.stack->recorder(), folder, format, &title_line);
    });
    window->on_keep_last_key([&links] {
        if (links.stack == nullptr || links.spans == nullptr || !links.stack->kept_input()) return;
        links.spans->save(*links.stack->kept_input(), links.stack->top().clock().now_ns(),
                          links.keep_last_ns);
    });
    window->on_window_path([&links](const std::string& line) {  // how it draws, in the trace
        if (links.stack != nullptr && links.stack->trace()) links.stack->trace()->note(line);
    });
    window->on_dump_state([folder](const pc::MachineSnapshot& state, std::string& why) {
        return write_state_folder(state, folder, why);
    });
    const std::string program = setup.info.name;
    window->on_past_state(
        [&links, program](uint64_t refresh, pc::MachineSnapshot& state, std::string& why) {
            const InputLog* kept = links.stack != nullptr ? links.stack->kept_input() : nullptr;
            if (kept == nullptr) {
                why = "the run's input is not kept";
                return false;
            }
            return replay_state(*kept, program, refresh, state, why);
        });
    window->on_go_on([&links](uint64_t refresh) {
        links.go_on_from = refresh;
        request_stop(0);  // this run ends, its files finished; then it goes on
    });
    window->resume_when([] { return stop_signal() != 0; });
    window->on_closed([&o](const WindowPlacement& placement) { save_placement(o, placement); });
    return window;
}

std::unique_ptr<Stage> open_headless(const StageSetup&, std::string&) {
    return std::make_unique<HeadlessStage>();  // the key script, if any, is played by the stack
}

constexpr StageEntry kStages[] = {
    {HostKind::Window, "", open_window},
#ifdef WAVE_TERMINAL_VIDEO
    {HostKind::Terminal, " in the terminal",
     [](const StageSetup& setup, std::string& why) -> std::unique_ptr<Stage> {
         const ProgramOptions& o = setup.options;
         return TerminalStage::open({setup.console_keys_fd, setup.picture_keys_fd},
                                    TerminalChoice{o.terminal_pixels, o.terminal_colours}, why);
     }},
#endif
    {HostKind::Headless, "", open_headless},
};

const StageEntry* entry_for(HostKind kind) {
    for (const StageEntry& entry : kStages) {
        if (entry.kind == kind) return &entry;
    }
    return nullptr;
}

// Where keys are read from besides the window.
struct Keys {
    UniqueFd terminal;  // the controlling terminal, when it is read
    int console_fd = STDIN_FILENO;
    int picture_fd = STDIN_FILENO;
};

// Keys from the controlling terminal when standard input is not one, as a
// pager reads them; and the console's too when nothing can be typed on
// standard input (closed, /dev/null). A file or a pipe is still typed in text mode.
Keys find_keys(StandardInput input, bool window, HostKind asked) {
    Keys keys;
    if (input == StandardInput::Terminal || window || asked == HostKind::Headless) return keys;
    keys.terminal = UniqueFd(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!keys.terminal) return keys;
    keys.picture_fd = keys.terminal.get();
    if (input == StandardInput::Closed || input == StandardInput::Null)
        keys.console_fd = keys.terminal.get();
    return keys;
}

// A headless run that nothing but the program ends.
bool runs_without_end(const ProgramOptions& o) {
    if (o.run.frames || o.run.seconds_ns || o.goto_refresh) return false;
    for (const KeyStep& step : o.run.keys.steps) {
        if (step.kind == KeyStep::Kind::Close || step.kind == KeyStep::Kind::End) return false;
        const bool esc = step.key.scan == 0x01 && !step.key.extended;
        if (esc && (step.kind == KeyStep::Kind::Press || step.kind == KeyStep::Kind::KeyDown))
            return false;
    }
    return true;
}

// Says what was chosen, in the order a user reads it; false when the run is refused.
bool announce(const HostDecision& decision, ProgramOptions& options) {
    for (const std::string& line : options.notes) note(line);
    if (decision.refuse_status != 0) {
        note(decision.line);
        return false;
    }
    if (!decision.line.empty()) note(decision.line);
    if (decision.host == HostKind::Window) {
        for (const std::string& line : options.settings_notes) note(line);
    } else {
        options.settings_path.clear();  // the window's settings are the window's
    }
    if (decision.host == HostKind::Headless && runs_without_end(options)) {
        note(
            "this run ends only when the program does, or on Ctrl+C: no --frames, --seconds, "
            "or Esc in --keys");
    }
    return true;
}

}  // namespace

ChosenStage choose_stage(ProgramOptions& options, const ProgramInfo& info, StandardInput input,
                         StageLinks& links) {
    fold_window_settings(options);
    StageSetup setup{options, info, links};
    HostFacts facts;
    std::unique_ptr<Stage> window;  // opened first: whether it can be is a fact of the choice
    if (options.host == HostKind::Auto || options.host == HostKind::Window)
        window = open_window(setup, facts.no_window);
    Keys keys = find_keys(input, window != nullptr, options.host);
    facts.terminal_built = entry_for(HostKind::Terminal) != nullptr;
    facts.stdout_terminal = isatty(STDOUT_FILENO) == 1;
    facts.keys_terminal = input == StandardInput::Terminal || static_cast<bool>(keys.terminal);

    ChosenStage chosen;
    chosen.keys_terminal = std::move(keys.terminal);
    const HostDecision decision = decide_host(options, facts);
    if (!announce(decision, options)) {
        chosen.status = decision.refuse_status;
        return chosen;
    }
    if (decision.host == HostKind::Window) {
        chosen.stage = std::move(window);
        return chosen;
    }
    window.reset();
    setup.console_keys_fd = keys.console_fd;
    setup.picture_keys_fd = keys.picture_fd;
    const StageEntry* entry = entry_for(decision.host);
    std::string why = "not built";
    if (entry != nullptr) chosen.stage = entry->open(setup, why);
    if (!chosen.stage) {
        note(std::string("cannot show mode 13h") + (entry ? entry->where : "") + ": " + why);
        chosen.status = kExitNoDisplay;
    }
    return chosen;
}

}  // namespace host
