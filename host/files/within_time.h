// Work that may block where nothing can be done about it (a file system that
// no longer answers), given a limit: past it the caller goes on without it.
#pragma once

#include <chrono>
#include <functional>

namespace host::files {

// Runs `work` on a thread of its own and waits up to `limit` for it. True
// when it finished in time; false when it did not: it is then left to finish
// (or not) on its own, holding nothing of the caller's.
bool finish_within(std::chrono::milliseconds limit, std::function<void()> work);

}  // namespace host::files
