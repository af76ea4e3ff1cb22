/*
 * Builds the clock, link, screen and host that draw in a terminal, and forwards the launcher's
 * calls to them. serve runs the screen's loop, and end signals the link they share.
 */
#include "host/terminal_video/run_in_terminal.h"

#include <unistd.h>

#include "host/terminal_video/terminal_host.h"
#include "host/terminal_video/terminal_screen.h"

namespace host {

// Members are built in declaration order and destroyed in reverse, so real_clock and link must
// stay ahead of screen and host, which are constructed from them.
struct TerminalStage::Parts {
    Parts(TerminalKeyFds keys, const TerminalChoice& asked)
        : screen(link, detect_terminal_caps(asked)),
          host(link, real_clock, keys.console_fd, keys.picture_fd) {}

    pc::RealClock real_clock;
    TerminalLink link;
    TerminalScreen screen;
    TerminalHost host;
};

std::unique_ptr<TerminalStage> TerminalStage::open(TerminalKeyFds keys, const TerminalChoice& asked,
                                                   std::string& why) {
    if (isatty(STDOUT_FILENO) != 1) {
        why = "standard output is not a terminal";
        return nullptr;
    }
    return std::unique_ptr<TerminalStage>(new TerminalStage(std::make_unique<Parts>(keys, asked)));
}

TerminalStage::TerminalStage(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined here because unique_ptr needs Parts complete to delete it.
TerminalStage::~TerminalStage() = default;

pc::Host& TerminalStage::host() {
    return parts_->host;
}

void TerminalStage::serve() {
    parts_->screen.run();
}

void TerminalStage::end() {
    parts_->link.end();
}

void TerminalStage::finish_output() {
    parts_->host.finish_output();
}

}  // namespace host
