#include "host/launch/run_program.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "host/launch/headless_run.h"
#include "host/launch/program_folders.h"
#include "host/launch/trace_writer.h"
#include "host/sdl2/run_in_window.h"
#include "pc/data_folders.h"

namespace pc {

int run_program(int argc, char** argv, const ProgramInfo& info, const std::function<int()>& program) {
    const ParsedCommandLine parsed = parse_command_line(argc, argv, info);
    std::fputs(parsed.out.c_str(), stdout);
    std::fputs(parsed.err.c_str(), stderr);
    if (!parsed.options) return parsed.exit_status;
    const ProgramOptions& options = *parsed.options;

    set_data_folders(program_data_folders(info.name));
    if (options.headless.enabled) return run_headless(program, options, info);

    if (!options.record.empty()) {
        std::fprintf(stderr, "%s: --record works with --headless only, for now\n", info.name.c_str());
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
    // Until the window host takes WindowOptions, the two settings it already
    // knows reach it through its environment.
    if (options.window.unpaced) ::setenv("PC_UNPACED", "1", 1);
    if (options.window.present) {
        ::setenv("PC_PRESENT", *options.window.present == Presentation::Machine ? "machine" : "display", 1);
    }
    return run_in_window(
        [&] {
            TraceAttachment attached(trace.get());
            return program();
        },
        info.title);
}

}  // namespace pc
