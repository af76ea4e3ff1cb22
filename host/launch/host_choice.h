// The one place that decides where a program is shown: the window, the
// terminal or headless, and what is said when it is not the one asked for.
#pragma once

#include <string>
#include <vector>

#include "host/launch/program_options.h"

namespace host {

// What the choice depends on, found out at the edge.
struct HostFacts {
    std::string no_window;         // why no window can be shown; empty: one can
    bool terminal_built = true;    // mode 13h can be drawn in the terminal
    bool stdout_terminal = false;  // standard output is a terminal
    bool keys_terminal = false;    // a terminal to read keys from (standard input or /dev/tty)
};

struct HostDecision {
    HostKind host = HostKind::Window;  // Auto never
    int refuse_status = 0;             // non-zero: the run does not start
    std::string line;                  // the refusal, or a note on the choice; may be empty
};

HostDecision decide_host(const ProgramOptions& options, const HostFacts& facts);

}  // namespace host
