/*
 * Runs a program on its emulated machine and turns its end into an exit status. The threaded way
 * wraps the plain one and hands an escaped exception back to the calling thread. A running flag
 * under a mutex lets a way out that cannot return wait for the program's end.
 */
#include "host/launch/runner.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#ifndef __EMSCRIPTEN__
#include <pthread.h>
#endif

#include "host/launch/exit_status.h"

namespace host {

namespace {

#ifndef __EMSCRIPTEN__
// Whether the machine's thread has ended, for wait_for_machine_thread().
std::mutex g_mutex;
std::condition_variable g_ended;
bool g_running = false;
#endif

struct Finish {  // the files end with the program, however it ends
    const std::function<void()>& finish;
    ~Finish() {
        if (finish) finish();
    }
};

}  // namespace

int run_machine(const MachineRun& machine_run) {
    pc::Machine machine(*machine_run.host, machine_run.machine);
    // Declared after the machine, so destroyed before it: finishing still has a live machine,
    // after a normal return or a caught exception.
    const Finish finish{machine_run.finish};
    try {
        return machine_run.program();
    } catch (const pc::MachineStopped& stop) {
        return exit_status_of(stop);
    } catch (const std::bad_alloc&) {
        // Ours to say once: the program ends here, its files finished.
        machine_run.host->write_diagnostic(
            "pc: out of memory: the program, or what is written about its run, asked for more "
            "than the system gives (ulimit -v, or the memory free), after " +
            std::to_string(machine.clock().now_ns() / 1'000'000) + " ms of machine time\n");
        return kExitOutOfMemory;
    }
}

#ifndef __EMSCRIPTEN__
int run_on_machine_thread(const MachineRun& machine_run, const std::function<void()>& serve,
                          const std::function<void()>& end_serving) {
    int status = 0;
    std::exception_ptr failure;
    {
        // Set before the thread exists, so an early wait cannot take a program not yet begun for
        // one that has ended.
        const std::lock_guard lock(g_mutex);
        g_running = true;
    }
    std::thread machine_thread([&] {
        try {
            status = run_machine(machine_run);
        } catch (...) {
            // An exception leaving a thread's function would terminate the process, so it is kept
            // until after the join.
            failure = std::current_exception();
        }
        if (end_serving) end_serving();
        {
            const std::lock_guard lock(g_mutex);
            g_running = false;
        }
        g_ended.notify_all();
    });
    pthread_setname_np(machine_thread.native_handle(), "machine");  // for top -H and the benchmarks
    if (serve) serve();
    machine_thread.join();
    if (failure) std::rethrow_exception(failure);
    return status;
}

bool wait_for_machine_thread(int timeout_ms) {
    std::unique_lock lock(g_mutex);
    // Gives the predicate's value on timeout too, so 0 ms just asks whether the program still
    // runs.
    return g_ended.wait_for(lock, std::chrono::milliseconds(timeout_ms), [] { return !g_running; });
}
#endif

}  // namespace host
