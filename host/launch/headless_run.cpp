#include "host/launch/headless_run.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "host/headless/headless_host.h"
#include "pc/forwarding_host.h"
#include "host/launch/interrupts.h"
#include "host/launch/key_script_host.h"
#include "host/capture/key_saving_host.h"
#include "host/capture/recording_host.h"
#include "host/capture/shots_host.h"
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
    LimitedRun(Host& inner, const HeadlessOptions& options)
        : ForwardingHost(inner), options_(options) {}

    void present(const Frame& frame) override {
        check();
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
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }
    void write_diagnostic(std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }

private:
    void check() {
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
    std::optional<KeySavingHost> saved;
    if (!options.save_keys.empty()) {
        saved.emplace(input);
        if (!saved->start(options.save_keys, info.name, why)) {
            complain(why);
            return 2;
        }
    }
    Host& kept = saved ? static_cast<Host&>(*saved) : input;
    std::optional<RecordingHost> recording;
    if (!options.record.empty()) {
        recording.emplace(kept, options.record_size);
        if (!recording->start(options.record, why)) {
            complain(why);
            return 2;
        }
    }
    std::unique_ptr<TraceWriter> trace;
    if (!options.trace.empty()) {
        trace = std::make_unique<TraceWriter>(options.trace_kinds);
        if (!trace->open(options.trace, why)) {
            complain(why);
            return 2;
        }
    }

    catch_interrupts();
    Host& below = recording ? static_cast<Host&>(*recording) : kept;
    std::optional<ShotsHost> shots;
    if (!options.shots.empty()) shots.emplace(below, options.shots, options.shots_folder);
    LimitedRun run(shots ? static_cast<Host&>(*shots) : below, options.headless);
    int status = 0;
    {
        Machine machine(run);
        {
            TraceAttachment attached(trace.get());
            try {
                status = program();
            } catch (const RunStopped& stop) {
                status = stop.status;
            }
        }
        // Finished while the machine still keeps time.
        if (recording && !recording->stop(why)) complain("record: " + why);
        if (saved && !saved->finish(why)) {
            complain("save-keys: " + why);
            if (status == 0) status = 1;
        }
    }
    if (shots && !shots->ok(why)) {
        complain("shots: " + why);
        if (status == 0) status = 1;
    }
    if (trace && !trace->close(why)) complain("trace: " + why);
    if (interrupt_signal() != 0) {
        std::string note = "interrupted";
        if (recording) note += "; " + options.record + " is finished";
        if (trace) note += "; " + options.trace + " is written";
        complain(note);
    }
    return status;
}

}  // namespace pc
