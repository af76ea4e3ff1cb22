// What every way out of a run does before the process ends: finish its files
// and say what became of them, give the terminal back. The normal end runs the
// finishers after the program; a way out that cannot return (the X server
// lost) runs them before it ends the process. Each runs once, newest first.
#pragma once

#include <functional>

namespace host {

void at_finish(std::function<void()> work);
void run_finishers();

}  // namespace host
