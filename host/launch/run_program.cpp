#include "host/launch/run_program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "host/files/output_target.h"
#include "host/launch/command_name.h"
#include "host/launch/exit_status.h"
#include "host/launch/finishers.h"
#include "host/launch/headless_stage.h"
#include "host/launch/host_stack.h"
#include "host/terminal/notes.h"
#include "host/launch/program_folders.h"
#include "host/launch/signals.h"
#include "host/launch/stage_run.h"
#include "host/launch/stages.h"
#include "host/launch/standard_streams.h"
#include "host/sdl2/audio_out.h"
#include "host/sdl2/run_in_window.h"
#include "host/terminal/console_output.h"
#include "pc/data_folders.h"

namespace host {

namespace {

bool same_file(const std::string& a, const std::string& b) {
    return files::lead_to_one_file(a, b);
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

// The options of a run; none, with the status to end with, for --help,
// --version and a mistake.
std::optional<ProgramOptions> parse(int argc, char** argv, const ProgramInfo& info, int& status) {
    const ParsedCommandLine parsed =
        parse_command_line(argc, argv, info, Environment::of_process());
    if (!parsed.options) {
        std::fputs(parsed.err.c_str(), stderr);
        status = parsed.exit_status;
        if (!write_console(parsed.out)) {
            note(std::string("cannot write to standard output: ") +
                 std::strerror(console_write_error()));
            status = kExitWriteFailed;
        }
        return std::nullopt;
    }
    if (const std::string why = shared_output(*parsed.options); !why.empty()) {
        note(why);
        status = kExitUsage;
        return std::nullopt;
    }
    return parsed.options;
}

MachineRun machine_run(HostStack& stack, const ProgramOptions& o,
                       const std::function<int()>& program) {
    MachineRun run;
    run.host = &stack.top();
    run.machine.paced = !o.run.unpaced;
    run.machine.blame = o.run.blame;
    run.program = program;
    run.finish = [&stack] { stack.finish(); };
    return run;
}

// The status the process ends with, once all is finished: standard output
// not written completely fails a run as a file would.
int finish(int status, bool files_whole) {
    if (std::fflush(stdout) != 0 && console_write_error() == 0) files_whole = false;
    if (const int e = console_write_error(); e != 0 && e != EPIPE) {
        note(std::string("cannot write to standard output: ") + std::strerror(e));
        files_whole = false;
    }
    end_by_signal();  // ended by a signal: by that signal, now that all is finished
    if (!files_whole && status == 0) status = kExitWriteFailed;
    return status;
}

}  // namespace

int run_program(int argc, char** argv, const ProgramInfo& built,
                const std::function<int()>& program) {
    const StandardInput input = reserve_standard_streams();  // before anything is opened
    // It says the name it was started as; its data is found by the name it was built as.
    ProgramInfo info = built;
    info.name = command_name(argc > 0 ? argv[0] : nullptr, built.name);
    set_note_name(info.name);
    int status = 0;
    std::optional<ProgramOptions> options = parse(argc, argv, info, status);
    if (!options) return status;
    install_signal_handlers();

    StageLinks links;
    ChosenStage chosen = choose_stage(*options, info, input, links);
    if (!chosen.stage) return chosen.status;
    pc::set_data_folders(program_data_folders(built.name));

    // The sound, played where the run is paced and shown: in the window (F8
    // mutes it) and in the terminal; never headless, never unpaced.
    std::optional<AudioOut> audio;
    pc::Host* bottom = &chosen.stage->host();
    if (options->run.audio && !options->run.unpaced &&
        dynamic_cast<HeadlessStage*>(chosen.stage.get()) == nullptr) {
        const auto* window = dynamic_cast<WindowStage*>(chosen.stage.get());
        audio.emplace(*bottom, window != nullptr ? &window->sound_muted() : nullptr);
        if (!audio->playing()) note(audio->why_silent());
        bottom = &*audio;
    }
    HostStack stack(*bottom, *options, info);
    if (std::string why; !stack.open(why)) {
        note(why);
        return kExitUsage;
    }
    links.stack = &stack;
    if (auto* window = dynamic_cast<WindowStage*>(chosen.stage.get())) {
        // In the window a hit pauses and opens the inspector, where W sets more.
        WatchHost* watch = stack.watch();
        watch->set_pause([window](const pc::WatchHit&, const std::string& line) {
            return window->pause_at_watchpoint(line);
        });
        window->on_watchpoints(
            {[watch] { return watch->list(); },
             [watch](std::vector<pc::Watchpoint> list) { watch->replace(std::move(list)); }});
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

    status = run_on_stage(*chosen.stage, machine_run(stack, *options, program));
    if (stack.check_failed() && status == 0) status = kExitCheckFailed;
    chosen.stage.reset();  // the window's place kept, the terminal given back
    return finish(status, files_whole);
}

}  // namespace host
