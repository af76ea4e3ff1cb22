/*
 * Runs a callable on its own thread, joining it if it ends within the limit and detaching it
 * otherwise.
 */
#include "host/files/within_time.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace host::files {

bool finish_within(std::chrono::milliseconds limit, std::function<void()> work) {
    struct Shared {
        std::mutex lock;
        std::condition_variable done_signal;
        bool done = false;
    };
    // Owned by both sides, because a detached worker still locks it and sets done after this
    // function has returned.
    const auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work = std::move(work)] {
        work();
        const std::lock_guard<std::mutex> hold(shared->lock);
        shared->done = true;
        shared->done_signal.notify_all();
    });
    std::unique_lock<std::mutex> hold(shared->lock);
    const bool in_time = shared->done_signal.wait_for(hold, limit, [&] { return shared->done; });
    hold.unlock();
    if (in_time) {
        worker.join();
    } else {
        worker.detach();
    }
    return in_time;
}

}  // namespace host::files
