#include "host/launch/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "host/launch/headless_run.h"
#include "host/launch/program_folders.h"
#include "host/capture/capture_stack.h"
#include "host/capture/state_dump.h"
#include "host/capture/state_dump_host.h"
#include "host/launch/key_script_host.h"
#include "host/launch/window_settings.h"
#include "host/capture/trace_writer.h"
#include "host/sdl2/run_in_window.h"
#include "pc/data_folders.h"
#include "pc/machine.h"

namespace pc {

namespace {

// The remembered size, place and full screen, where the command line gave none.
void remembered_placement(const std::string& path, WindowOptions& window,
                          const std::string& program) {
    std::string problem;
    const WindowSettings saved = load_window_settings(path, problem);
    if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", program.c_str(), problem.c_str());
    if (!window.width && saved.width && saved.height) {
        window.width = saved.width;
        window.height = saved.height;
        window.x = saved.x;
        window.y = saved.y;
    }
    if (!window.fullscreen) window.fullscreen = saved.fullscreen;
    if (window.renderer == Renderer::Auto && saved.renderer) {
        if (*saved.renderer == "gl") window.renderer = Renderer::Gl;
        if (*saved.renderer == "software") window.renderer = Renderer::Software;
    }
}

// The first free name of `pattern` (one %04d) in `folder` (the current one when empty).
std::string next_free_name(const std::string& folder, const char* pattern) {
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, pattern, n);
        const std::string path = folder.empty() ? std::string(name) : folder + "/" + name;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& info,
                const std::function<int()>& program) {
    const ParsedCommandLine parsed = parse_command_line(argc, argv, info);
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    if (!parsed.options) return parsed.exit_status;
    const ProgramOptions& options = *parsed.options;

    set_data_folders(program_data_folders(info.name));
    if (options.headless.enabled) return run_headless(program, options, info);

    if (options.window.video == Video::Terminal &&
        (!options.headless.keys.empty() || !options.save_keys.empty() || !options.shots.empty())) {
        std::fprintf(stderr,
                     "%s: --keys, --save-keys and --shots work headless and in the window, "
                     "not in the terminal\n",
                     info.name.c_str());
        return 2;
    }
    std::unique_ptr<TraceWriter> trace;
    if (!options.trace.empty()) {
        std::string why;
        trace = std::make_unique<TraceWriter>(options.trace_kinds);
        if (!trace->open(options.trace, why)) {
            std::fprintf(stderr, "%s: %s\n", info.name.c_str(), why.c_str());
            return 2;
        }
    }
    WindowOptions window = options.window;
    const std::string settings_path = window.remember ? window_settings_path() : std::string();
    if (!settings_path.empty()) remembered_placement(settings_path, window, info.name);

    // The key script nearest the window, then what is written about the run:
    // --record starts the recording with the program, F10 starts and stops it;
    // above them, the state dumps.
    std::optional<KeyScriptHost> scripted;
    CaptureStack capture;
    std::optional<StateDumpHost> dumping;
    std::string start_failure;
    CaptureStack::Finished done;
    WindowHooks hooks;
    hooks.wrap_host = [&](Host& host) -> Host& {
        Host* below = &host;
        if (!options.headless.keys.empty())
            below = &scripted.emplace(*below, options.headless.keys);
        if (!capture.wrap(*below, capture_options(options, info), start_failure))
            throw MachineStopped(2, start_failure);
        if (!options.dump_frames) return capture.top();
        dumping.emplace(capture.top(), *options.dump_frames, options.dump_folder);
        return *dumping;
    };
    hooks.dump_state = [&](const MachineSnapshot& state, std::string& why) -> std::string {
        const std::string folder = next_free_name(window.screenshot_folder, "state-%04d");
        if (folder.empty()) {
            why = "no free state-NNNN name left";
            return {};
        }
        if (!write_machine_state(state, folder, why)) return {};
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(folder, ec).lexically_normal();
        return ec ? folder : absolute.string();
    };
    hooks.toggle_recording = [&]() {
        std::string why;
        RecordingHost& recorded = capture.recording();
        if (recorded.recording()) {
            if (!recorded.stop(why))
                std::fprintf(stderr, "%s: %s\n", info.name.c_str(), why.c_str());
            return false;
        }
        const std::string pattern = "recording-%04d." + options.record_format;
        const std::string path = next_free_name(window.screenshot_folder, pattern.c_str());
        if (path.empty() || !recorded.start(path, why)) {
            std::fprintf(stderr, "%s: recording not started: %s\n", info.name.c_str(),
                         path.empty() ? "no free recording name left" : why.c_str());
            return false;
        }
        std::fprintf(stderr, "recording to %s (F10 stops)\n", path.c_str());
        return true;
    };
    hooks.window_path = [&](const std::string& line) {
        if (trace) trace->note(line);
    };
    if (!settings_path.empty()) {
        hooks.window_closed = [&](const WindowPlacement& p) {
            std::string problem;
            WindowSettings kept{p.width, p.height, p.x, p.y, p.fullscreen, {}};
            kept.renderer = load_window_settings(settings_path, problem).renderer;  // the user's
            if (!save_window_settings(settings_path, kept, problem)) {
                std::fprintf(stderr, "%s: %s\n", info.name.c_str(), problem.c_str());
            }
        };
    }
    int status = run_in_window(
        [&] {
            TraceAttachment attached(trace.get());
            if (dumping) dumping->attach();
            struct Finish {  // what is written ends with the program, however it ends
                CaptureStack& capture;
                CaptureStack::Finished& done;
                ~Finish() { done = capture.finish(); }
            } finish{capture, done};
            return program();
        },
        info.title, window, hooks);
    if (!start_failure.empty())
        std::fprintf(stderr, "%s: %s\n", info.name.c_str(), start_failure.c_str());
    for (const std::string& note : done.notes)
        std::fprintf(stderr, "%s: %s\n", info.name.c_str(), note.c_str());
    if (!done.files_whole && status == 0) status = 1;
    std::string why;
    if (dumping && !dumping->finish(why)) {
        std::fprintf(stderr, "%s: dump-state: %s\n", info.name.c_str(), why.c_str());
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace pc
