#include "host/launch/run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "host/capture/state_dump.h"
#include "host/headless/headless_host.h"
#include "host/launch/exit_status.h"
#include "host/launch/finishers.h"
#include "host/launch/host_choice.h"
#include "host/launch/host_stack.h"
#include "host/launch/notes.h"
#include "host/launch/program_folders.h"
#include "host/launch/runner.h"
#include "host/launch/signals.h"
#include "host/launch/window_settings.h"
#include "host/sdl2/run_in_window.h"
#include "host/terminal/console_output.h"
#include "host/terminal/raw_terminal.h"
#include "pc/data_folders.h"
#include "pc/forwarding_host.h"
#include "pc/machine_snapshot.h"
#ifdef WAVE_TERMINAL_VIDEO
#include "host/terminal_video/run_in_terminal.h"
#endif

namespace pc {

namespace {

constexpr int kStopWaitMs = 3000;  // for the program to stop once its window is lost

WindowStage* g_window = nullptr;  // while the window serves: for the X server's failures

// The X server is lost, or our window destroyed: Xlib cannot go on, so the
// process ends here, on the window's thread; but first the program is
// stopped, its files finished and the terminal given back.
[[noreturn]] void display_lost(const char* line) {
    request_stop(kExitDisplayLost);
    if (g_window != nullptr) g_window->abandon();
    wait_for_machine_thread(kStopWaitMs);
    run_finishers();
    restore_terminal_now();
    end_console_line();
    note(line);
    _exit(kExitDisplayLost);
}

// The headless host keeps what the program prints, for tests; a user's run
// shows it as it comes.
class PrintedOutput final : public ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;
    void write_stdout(std::string_view text) override { write_console(text); }
    void write_diagnostic(std::string_view text) override { note(text); }
};

bool same_file(const std::string& a, const std::string& b) {
    namespace fs = std::filesystem;
    std::error_code ec, ec2;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec2), ec2);
    if (!ec && !ec2 && ca == cb) return true;
    return fs::equivalent(a, b, ec);
}

// Two outputs naming one file would write over each other.
std::string shared_output(const ProgramOptions& o) {
    const auto files = o.outputs();
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t j = i + 1; j < files.size(); ++j) {
            if (same_file(files[i].second, files[j].second))
                return files[i].first + " and " + files[j].first + " both name " +
                       files[i].second.substr(0, 200) + ": give each a file of its own";
        }
    }
    return {};
}

// A headless run that nothing but the program ends.
bool runs_without_end(const ProgramOptions& o) {
    if (o.run.frames || o.run.seconds_ns) return false;
    for (const KeyStep& step : o.run.keys.steps) {
        if (step.kind == KeyStep::Kind::Close) return false;
        const bool esc = step.key.scan == 0x01 && !step.key.extended;
        if (esc && (step.kind == KeyStep::Kind::Press || step.kind == KeyStep::Kind::KeyDown))
            return false;
    }
    return true;
}

// The first free recording-NNNN.EXT in `folder` (the current one when empty).
std::string next_recording_name(const std::string& folder, const std::string& extension) {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "recording-%04d.%s", n, extension.c_str());
        std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

// F10 in the window, on the machine's thread: whether a recording runs now.
bool toggle_recording(RecordingHost& recorded, const std::string& folder,
                      const std::string& format) {
    std::string why;
    if (recorded.recording()) {
        const std::string path = recorded.path();
        note(recorded.stop(why) ? "recording saved to " + path : why);
        return false;
    }
    const std::string path = next_recording_name(folder, format);
    if (path.empty() || !recorded.start(path, why)) {
        note("recording not started: " + (path.empty() ? "no free recording name left" : why));
        return false;
    }
    note("recording to " + path + " (F10 stops)");
    return true;
}

// The state the inspector shows, in the first free state-NNNN beside the
// screenshots: the folder written, or an empty string with the reason.
std::string write_state_folder(const MachineSnapshot& state, const std::string& folder,
                               std::string& why) {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "state-%04d", n);
        const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        std::error_code ec;
        if (std::filesystem::exists(path, ec)) continue;
        if (!write_machine_state(state, path, why)) return {};
        const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
        return ec ? path : absolute.string();
    }
    why = "no free state-NNNN name left";
    return {};
}

void save_placement(const ProgramOptions& o, const std::optional<WindowPlacement>& placement) {
    if (o.settings_path.empty() || !placement) return;
    const WindowPlacement& p = *placement;
    std::string problem;
    WindowSettings kept{p.width, p.height, p.x, p.y, p.fullscreen, {}};
    const WindowSettings before = load_window_settings(o.settings_path, problem);
    kept.renderer = before.renderer;  // the user's own choices, kept
    kept.record_format = before.record_format;
    if (!save_window_settings(o.settings_path, kept, problem)) note(problem);
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<int()>& program) {
    set_note_name(info.name);
    const ParsedCommandLine parsed =
        parse_command_line(argc, argv, info, Environment::of_process());
    if (!parsed.options) {
        std::fputs(parsed.err.c_str(), stderr);
        if (!write_console(parsed.out)) {
            note(std::string("cannot write to standard output: ") +
                 std::strerror(console_write_error()));
            return kExitWriteFailed;
        }
        return parsed.exit_status;
    }
    ProgramOptions options = *parsed.options;
    install_signal_handlers();
    if (const std::string why = shared_output(options); !why.empty()) {
        note(why);
        return kExitUsage;
    }

    // Where the program is shown: a window when one can be, else the terminal.
    fold_window_settings(options);
    HostFacts facts;
    std::unique_ptr<WindowStage> window;
    if (options.host == HostKind::Auto || options.host == HostKind::Window) {
        window = WindowStage::open(info.title, options.window, display_lost, facts.no_window);
    }
#ifndef WAVE_TERMINAL_VIDEO
    facts.terminal_built = false;
#endif
    facts.stdout_terminal = isatty(STDOUT_FILENO) == 1;
    int keys_fd = STDIN_FILENO;
    int tty_fd = -1;
    if (isatty(STDIN_FILENO) != 1 && !window && options.host != HostKind::Headless) {
        // Keys from the terminal even when standard input is not one, as a pager reads them.
        tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        keys_fd = tty_fd;
    }
    facts.keys_terminal = isatty(STDIN_FILENO) == 1 || tty_fd >= 0;
    const HostDecision decision = decide_host(options, facts);
    for (const std::string& line : options.notes) note(line);
    if (decision.refuse_status != 0) {
        note(decision.line);
        if (tty_fd >= 0) ::close(tty_fd);
        return decision.refuse_status;
    }
    if (!decision.line.empty()) note(decision.line);
    if (decision.host == HostKind::Window) {
        for (const std::string& line : options.settings_notes) note(line);
    } else {
        window.reset();
        options.settings_path.clear();
    }
    if (decision.host == HostKind::Headless && runs_without_end(options)) {
        note(
            "this run ends only when the program does, or on Ctrl+C: no --frames, --seconds, "
            "or Esc in --keys");
    }
    set_data_folders(program_data_folders(info.name));

    // The host at the bottom of the stack.
    std::optional<HeadlessHost> headless;
    std::optional<PrintedOutput> printed;
#ifdef WAVE_TERMINAL_VIDEO
    std::unique_ptr<TerminalStage> terminal;
#endif
    Host* bottom = nullptr;
    switch (decision.host) {
        case HostKind::Headless:
            headless.emplace();  // the key script, if any, is played by the stack
            printed.emplace(*headless);
            bottom = &*printed;
            break;
        case HostKind::Terminal: {
#ifdef WAVE_TERMINAL_VIDEO
            std::string why;
            terminal = TerminalStage::open(
                keys_fd, TerminalChoice{options.terminal_pixels, options.terminal_colours}, why);
            if (!terminal) {
                note("cannot show mode 13h in the terminal: " + why);
                if (tty_fd >= 0) ::close(tty_fd);
                return kExitNoDisplay;
            }
            bottom = &terminal->host();
#endif
            break;
        }
        default: bottom = &window->host(); break;
    }

    HostStack stack(*bottom, options, info);
    if (std::string why; !stack.open(why)) {
        note(why);
        return kExitUsage;
    }
    if (window) {
        const std::string folder = options.window.screenshot_folder;
        const std::string format = options.record_format;
        window->on_record_key([&stack, folder, format] {
            return toggle_recording(stack.recorder(), folder, format);
        });
        // How the window draws, in the trace where there is one.
        window->on_window_path([&stack](const std::string& line) {
            if (stack.trace()) stack.trace()->note(line);
        });
        // D in the inspector: the state it shows, beside the screenshots.
        window->on_dump_state([folder](const MachineSnapshot& state, std::string& why) {
            return write_state_folder(state, folder, why);
        });
        window->resume_when([] { return stop_signal() != 0; });
    }
    bool files_whole = true;
    at_finish([&] {
        if (wait_for_machine_thread(0)) {
            stack.finish();
        } else {
            stack.give_up();  // still running: its files cannot be touched from here
        }
        files_whole = stack.report();
    });

    MachineRun machine_run;
    machine_run.host = &stack.top();
    machine_run.machine.paced = !options.run.unpaced;
    machine_run.program = [&] {
        const TraceAttachment attached(stack.trace());
        return program();
    };
    machine_run.finish = [&] { stack.finish(); };
    int status = 0;
    try {
        if (window) {
            g_window = window.get();
            status = run_on_machine_thread(
                machine_run, [&] { window->serve(); }, [&] { window->end(); });
            g_window = nullptr;
            window->finish_output();
#ifdef WAVE_TERMINAL_VIDEO
        } else if (terminal) {
            status = run_on_machine_thread(
                machine_run, [&] { terminal->serve(); }, [&] { terminal->end(); });
            terminal->finish_output();
#endif
        } else {
            status = run_on_machine_thread(machine_run, {}, {});
            // A prompt after it starts on a line of its own; a file or pipe
            // gets what the program printed, exactly.
            if (isatty(STDOUT_FILENO) == 1) end_console_line();
        }
    } catch (...) {
        g_window = nullptr;
        run_finishers();
        throw;
    }
    run_finishers();
    if (window) save_placement(options, window->last_placement());
    window.reset();  // the terminal given back
#ifdef WAVE_TERMINAL_VIDEO
    terminal.reset();
#endif
    if (tty_fd >= 0) ::close(tty_fd);

    if (std::fflush(stdout) != 0 && console_write_error() == 0) files_whole = false;
    if (const int e = console_write_error(); e != 0 && e != EPIPE) {
        note(std::string("cannot write to standard output: ") + std::strerror(e));
        files_whole = false;
    }
    end_by_signal();  // ended by a signal: by that signal, now that all is finished
    if (!files_whole && status == 0) status = kExitWriteFailed;
    return status;
}

}  // namespace pc
