// The headless host as the launcher runs it: the virtual clock as fast as it
// goes, the key script played by the host stack, and what the program prints
// shown as it comes (the headless host alone keeps it, for tests).
#pragma once

#include "host/headless/headless_host.h"
#include "host/launch/stage.h"
#include "pc/forwarding_host.h"

namespace host {

class HeadlessStage final : public Stage {
public:
    HeadlessStage() = default;

    pc::Host& host() override { return printed_; }
    void serve() override {}  // nothing to serve: the main thread waits
    void end() override {}
    // A prompt after the run starts on a line of its own; a file or pipe gets
    // what the program printed, exactly.
    void finish_output() override;

private:
    class PrintedOutput final : public pc::ForwardingHost {
    public:
        using pc::ForwardingHost::ForwardingHost;
        void write_stdout(std::string_view text) override;
        void write_diagnostic(std::string_view text) override;
    };

    HeadlessHost headless_;
    PrintedOutput printed_{headless_};
};

}  // namespace host
