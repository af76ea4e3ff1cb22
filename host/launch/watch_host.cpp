/*
 * Keeps the watchpoint list twice: wanted_, read and replaced under mutex_, and watch_, which the
 * machine tests. present() and pump() carry a changed wanted_ over to watch_ before they forward
 * the call. A hit comes back through the callback set in the constructor, and either goes to the
 * pause or ends the run by throwing pc::MachineStopped.
 */
#include "host/launch/watch_host.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

#include "host/capture/state_dump.h"
#include "host/launch/exit_status.h"
#include "host/terminal/notes.h"
#include "pc/machine.h"
#include "pc/machine_snapshot.h"

namespace host {

WatchHost::WatchHost(pc::Host& inner, std::vector<pc::Watchpoint> list, std::string dump_folder)
    : pc::ForwardingHost(inner), dump_folder_(std::move(dump_folder)), wanted_(list) {
    watch_.set(std::move(list));
    watch_.on_hit([this](const pc::WatchHit& h) { hit(h); });
}

WatchHost::~WatchHost() = default;

std::vector<pc::Watchpoint> WatchHost::list() const {
    std::lock_guard lock(mutex_);
    return wanted_;
}

void WatchHost::replace(std::vector<pc::Watchpoint> list) {
    std::lock_guard lock(mutex_);
    wanted_ = std::move(list);
    changed_ = true;
}

void WatchHost::attached(pc::Machine& machine) {
    // Only a hit that writes the state reads the ring, so there is none with a pause or without a
    // folder. A pause must be set before the machine is attached to count here.
    if (!pause_ && !dump_folder_.empty()) {
        ring_ = std::make_unique<pc::TraceRing>();
        ring_->tap(machine.trace(), machine.clock());
    }
    give_machine_the_list();
}

void WatchHost::give_machine_the_list() {
    if (machine() != nullptr) machine()->set_watchpoints(watch_.empty() ? nullptr : &watch_);
}

void WatchHost::detaching(pc::Machine& machine) {
    // The machine holds a pointer to watch_, a member of this host, so it is taken back before
    // they part.
    machine.set_watchpoints(nullptr);
    if (ring_) ring_->untap(machine.trace());
}

void WatchHost::take_new_list() {
    std::vector<pc::Watchpoint> list;
    {
        std::lock_guard lock(mutex_);
        if (!changed_) return;
        changed_ = false;
        // Copied, so that the lock is not held while the machine's list changes.
        list = wanted_;
    }
    watch_.set(std::move(list));
    give_machine_the_list();
}

void WatchHost::present(const pc::Frame& frame) {
    ++presented_;
    take_new_list();
    pc::ForwardingHost::present(frame);
}

void WatchHost::pump(pc::InputSink& sink) {
    take_new_list();
    pc::ForwardingHost::pump(sink);
}

void WatchHost::hit(const pc::WatchHit& h) {
    const std::string line = "break: " + h.line(watch_.list()[h.watch]);
    if (pause_) {
        if (pause_(h, line)) note(line);
        return;
    }
    std::string said = line;
    if (!dump_folder_.empty() && machine() != nullptr) {
        char name[40];
        // Refresh 42 gives /hit-refresh-000042; even 20 digits take 34 bytes with the ending zero.
        std::snprintf(name, sizeof name, "/hit-refresh-%06llu",
                      static_cast<unsigned long long>(h.refresh));
        std::string why;
        if (mkdir(dump_folder_.c_str(), 0755) != 0 && errno != EEXIST)
            why = "cannot make " + dump_folder_ + ": " + std::strerror(errno);
        else {
            pc::MachineSnapshot state =
                pc::take_snapshot(*machine(), ring_.get(), presented_, nullptr);
            state.palette_history = history_;
            if (write_machine_state(state, dump_folder_ + name, why))
                said += " (the state is in " + dump_folder_ + name + "/)";
        }
        // A failed write ends the run too, but with kExitWriteFailed in place of
        // kExitWatchpointHit.
        if (!why.empty()) {
            note(said);
            note("break: the state was not written: " + why);
            throw pc::MachineStopped(kExitWriteFailed, "a watchpoint was hit");
        }
    }
    note(said);
    throw pc::MachineStopped(kExitWatchpointHit, "a watchpoint was hit");
}

}  // namespace host
