// The terminal's graphics host, as the launcher starts it
// (host/launch/run_program.cpp): mode 13h drawn in the terminal.
//
// open() checks that standard output is a terminal, before anything of the
// program runs. Then host() is what the machine is given (the bottom of the
// host stack), serve() draws on the main thread until end() says the program
// has ended. The program runs on the machine's thread, started by the
// launcher's runner; nothing here reads the environment or the command line.
#pragma once

#include <memory>
#include <string>

#include "host/terminal_video/terminal_picture.h"
#include "pc/host.h"

namespace pc {

class TerminalStage {
public:
    // Null with the reason when standard output is not a terminal. Keys for
    // the picture come from `keys_fd` (standard input, or the controlling
    // terminal when standard input is not one).
    // `asked`: what the picture is drawn with, where not as the terminal offers.
    static std::unique_ptr<TerminalStage> open(int keys_fd, const TerminalChoice& asked,
                                               std::string& why);
    ~TerminalStage();
    TerminalStage(const TerminalStage&) = delete;
    TerminalStage& operator=(const TerminalStage&) = delete;

    Host& host();
    void serve();
    void end();
    // Once serve() has returned: what was held while the picture was up, and
    // the program's last line ended.
    void finish_output();

private:
    struct Parts;
    explicit TerminalStage(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace pc
