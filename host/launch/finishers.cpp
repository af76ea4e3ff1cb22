/*
 * Keeps a stack of pending work under one mutex and empties it from the top.
 */
#include "host/launch/finishers.h"

#include <mutex>
#include <vector>

namespace host {

namespace {

std::mutex g_mutex;
std::vector<std::function<void()>> g_work;

}  // namespace

void at_finish(std::function<void()> work) {
    const std::lock_guard lock(g_mutex);
    g_work.push_back(std::move(work));
}

void run_finishers() {
    for (;;) {
        std::function<void()> work;
        {
            const std::lock_guard lock(g_mutex);
            if (g_work.empty()) return;
            work = std::move(g_work.back());
            g_work.pop_back();
        }
        // Run with the mutex released, so work may itself call at_finish(); what it adds runs
        // next.
        work();
    }
}

}  // namespace host
