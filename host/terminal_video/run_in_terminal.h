// The terminal's graphics host, as the launcher starts it
// (host/launch/stages.cpp): mode 13h drawn in the terminal.
//
// open() checks that standard output is a terminal, before anything of the
// program runs. Then host() is what the machine is given (the bottom of the
// host stack), serve() draws on the main thread until end() says the program
// has ended. The program runs on the machine's thread, started by the
// launcher's runner; nothing here reads the environment or the command line.
#pragma once

#include <memory>
#include <string>

#include "host/launch/stage.h"
#include "host/terminal_video/terminal_picture.h"
#include "pc/host.h"

namespace host {

// Where the keys are read from: the console's typed bytes in text mode and
// the picture's keys in mode 13h; standard input or the controlling terminal.
struct TerminalKeyFds {
    int console_fd = 0;
    int picture_fd = 0;
};

class TerminalStage final : public Stage {
public:
    // Null with the reason when standard output is not a terminal.
    // `asked`: what the picture is drawn with, where not as the terminal offers.
    static std::unique_ptr<TerminalStage> open(TerminalKeyFds keys, const TerminalChoice& asked,
                                               std::string& why);
    ~TerminalStage() override;
    TerminalStage(const TerminalStage&) = delete;
    TerminalStage& operator=(const TerminalStage&) = delete;

    pc::Host& host() override;
    void serve() override;
    void end() override;
    // Once serve() has returned: what was held while the picture was up, and
    // the program's last line ended.
    void finish_output() override;

private:
    struct Parts;
    explicit TerminalStage(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using TerminalKeyFds [[deprecated("now host::TerminalKeyFds")]] = host::TerminalKeyFds;
using TerminalStage [[deprecated("now host::TerminalStage")]] = host::TerminalStage;
}  // namespace pc
