// Runs a program on the emulated PC in a web page.
#pragma once

#include <functional>

namespace host {

// Builds the host and the machine, runs `program`, and tells the page its
// status when it returns. Call from main(); the page (web/page.js) must be loaded.
int run_in_page(const std::function<int()>& program);

}  // namespace host
