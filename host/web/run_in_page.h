// Runs a program on the emulated PC in a web page.
#pragma once

#include <functional>
#include <string>

namespace host {

// Builds the host and the machine, runs `program`, and tells the page its
// status when it returns. Call from main(); the page (web/page.js) must be
// loaded. `command` is the program's name on the command line, which the
// run's saved keys name for their replay.
int run_in_page(const std::function<int()>& program, const std::string& command = "");

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
[[deprecated("now host::run_in_page")]] inline int run_in_page(
    const std::function<int()>& program) {
    return host::run_in_page(program);
}
}  // namespace pc
