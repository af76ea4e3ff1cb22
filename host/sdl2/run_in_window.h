// Runs a program on the emulated PC with the window host.
#pragma once

#include <functional>
#include <string>

namespace pc {

// Builds the host and the machine, runs `program` and returns its status. The
// machine is paced at the adapter's refresh unless PC_UNPACED=1 is in the
// environment (then it runs flat out and the window shows the latest frame at
// the display's rate). `title` names the window.
int run_in_window(const std::function<int()>& program, const std::string& title = "Wave demo");

}  // namespace pc
