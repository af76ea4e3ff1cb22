/*
 * A chain of hosts is built over HeadlessHost, from the key script through capture and state dump
 * to LimitedRun, and the program runs on a Machine on top of it. Limits and signals are noticed
 * inside host calls and leave the program as a RunStopped exception, caught around program(), so
 * the finishing steps after it are shared by these ways out.
 */
#include "host/launch/headless_run.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "host/headless/headless_host.h"
#include "pc/forwarding_host.h"
#include "host/launch/interrupts.h"
#include "host/launch/key_script_host.h"
#include "host/capture/capture_stack.h"
#include "host/capture/state_dump_host.h"
#include "host/capture/trace_writer.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Thrown from the host to end the run wherever the program is.
struct RunStopped {
    int status;
};

// Ends the run at its limits and prints the program's output as it comes.
class LimitedRun final : public ForwardingHost {
public:
    // Keeps a reference to the options, which must outlive this host.
    LimitedRun(Host& inner, const HeadlessOptions& options)
        : ForwardingHost(inner), options_(options) {}

    void present(const Frame& frame) override {
        check();
        // Tested before counting: with a limit of 2, two frames pass and the third present() ends
        // the run without reaching the layers below.
        if (options_.frames && frames_ >= *options_.frames) throw RunStopped{0};
        ++frames_;
        ForwardingHost::present(frame);
    }
    void pump(InputSink& sink) override {
        check();
        ForwardingHost::pump(sink);
    }
    void wait_input(uint64_t timeout_ns) override {
        check();
        ForwardingHost::wait_input(timeout_ns);
    }
    void write_stdout(std::string_view text) override {
        // Not forwarded, so the headless host's own stdout text stays empty; the flush makes
        // output appear at once even through a pipe.
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    void write_diagnostic(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }

private:
    void check() {
        // The signal is tested first and so wins over the time limit; SIGINT, number 2, gives
        // status 130.
        if (const int signal = interrupt_signal()) throw RunStopped{128 + signal};
        if (options_.seconds_ns && clock().now_ns() >= *options_.seconds_ns) throw RunStopped{0};
    }

    const HeadlessOptions& options_;
    uint64_t frames_ = 0;
};

}  // namespace

int run_headless(const std::function<int()>& program, const ProgramOptions& options,
                 const ProgramInfo& info) {
    const auto complain = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", info.name.c_str(), why.c_str());
    };
    HeadlessHost headless;
    std::optional<KeyScriptHost> scripted;
    if (!options.headless.keys.empty()) scripted.emplace(headless, options.headless.keys);
    Host& input = scripted ? static_cast<Host&>(*scripted) : headless;

    std::string why;
    // Declared outside the machine's scope because the attachment below uses it, and it is closed
    // only after that has gone.
    std::unique_ptr<TraceWriter> trace;
    if (!options.trace.empty()) {
        trace = std::make_unique<TraceWriter>(options.trace_kinds);
        if (!trace->open(options.trace, why)) {
            complain(why);
            return 2;
        }
    }
    CaptureStack capture;
    if (!capture.wrap(input, capture_options(options, info), why)) {
        complain(why);
        return 2;
    }

    catch_interrupts();
    std::optional<StateDumpHost> dumping;
    if (options.dump_frames)
        dumping.emplace(capture.top(), *options.dump_frames, options.dump_folder);
    // Outermost, so its checks come before a call reaches the dump or the recording.
    LimitedRun run(dumping ? static_cast<Host&>(*dumping) : capture.top(), options.headless);
    int status = 0;
    {
        Machine machine(run);
        {
            // Lives only in this block: it is gone before the capture files are finished and the
            // trace is closed. The pointer is null when no trace was asked for.
            TraceAttachment attached(trace.get());
            if (dumping) dumping->attach();  // after the trace file: both see every event
            try {
                status = program();
            } catch (const RunStopped& stop) {
                status = stop.status;
            }
        }
        // Finished while the machine still keeps time.
        const CaptureStack::Finished done = capture.finish();
        for (const std::string& note : done.notes) complain(note);
        // Only a status of 0 is replaced, so the program's own failure code, or 130 after Ctrl+C,
        // survives a file that failed too.
        if (!done.files_whole && status == 0) status = 1;
        if (dumping && !dumping->finish(why)) {
            complain("dump-state: " + why);
            if (status == 0) status = 1;
        }
    }
    if (trace && !trace->close(why)) complain("trace: " + why);
    if (interrupt_signal() != 0) {
        std::string note = "interrupted";
        if (!options.record.empty()) note += "; " + options.record + " is finished";
        if (trace) note += "; " + options.trace + " is written";
        complain(note);
    }
    return status;
}

}  // namespace pc
