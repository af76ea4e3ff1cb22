// Where the machine's thread hands its state to the inspector's window, and
// the window hands back pause, step and resume.
//
// The machine side publishes a snapshot at each frame it presents, but only
// while the inspector is open, so a closed inspector costs the program one
// atomic load a frame. The window side takes the newest snapshot when it
// draws; neither side waits for the other longer than a pointer swap.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pc/machine_snapshot.h"
#include "pc/watchpoint.h"

namespace pc {
class InputSink;
class PausableClock;
}  // namespace pc

namespace host {

class MachineWindowLink {
public:
    // --- The window's side ---
    void set_open(bool open) { open_.store(open, std::memory_order_relaxed); }
    // Called on the machine's thread after each publish (to wake the window).
    void on_publish(std::function<void()> wake) { wake_ = std::move(wake); }
    // The newest snapshot when it is newer than `seen` (then `seen` is updated).
    std::shared_ptr<const pc::MachineSnapshot> take_if_newer(uint64_t& seen) const;

    // --- The machine's side ---
    bool open() const { return open_.load(std::memory_order_relaxed); }
    void publish(pc::MachineSnapshot snapshot);

    // The machine's clock when it can pause (else null): the window pauses,
    // steps and resumes through it.
    void set_clock(pc::PausableClock* clock) { clock_ = clock; }
    pc::PausableClock* clock() const { return clock_; }

    // Writes a snapshot to files (set by whoever can; called on the window's
    // thread): the folder written, or an empty string with the reason.
    using Dumper = std::function<std::string(const pc::MachineSnapshot&, std::string& why)>;
    void set_dumper(Dumper dumper) { dumper_ = std::move(dumper); }
    const Dumper& dumper() const { return dumper_; }

    // Makes the state of an earlier refresh of the run (set by whoever can;
    // called on the step back's own thread, past_states.h): false with the reason.
    using PastState = std::function<bool(uint64_t refresh, pc::MachineSnapshot&, std::string& why)>;
    void set_past_state(PastState past) { past_ = std::move(past); }
    const PastState& past_state() const { return past_; }
    // Enter at a past refresh: the run is to go on from there (set by whoever
    // can; called on the window's thread).
    using GoOn = std::function<void(uint64_t refresh)>;
    void set_go_on(GoOn go_on) { go_on_ = std::move(go_on); }
    const GoOn& go_on() const { return go_on_; }
    // Wakes the window as a publish does (any thread).
    void wake() const {
        if (wake_) wake_();
    }
    // The run's watchpoints, read and replaced from the window's thread (set
    // by whoever keeps them, before the program runs).
    struct Watches {
        std::function<std::vector<pc::Watchpoint>()> list;
        std::function<void(std::vector<pc::Watchpoint>)> replace;
    };
    void set_watches(Watches watches) { watches_ = std::move(watches); }
    const Watches& watches() const { return watches_; }

    // Where the inspector's edits go (the machine's input; machine_window_edits.h).
    void set_edits(pc::InputSink* edits) { edits_ = edits; }
    pc::InputSink* edits() const { return edits_; }

    // The machine's side: a watchpoint was hit and the machine paused; the
    // window opens the inspector and shows `line`.
    void hit(std::string line);
    // The window's side: whether it was asked to open since it last looked,
    // and the last hit's line.
    bool take_open_request() { return open_asked_.exchange(false); }
    std::string hit_line() const;

private:
    std::atomic<bool> open_{false};
    std::atomic<bool> open_asked_{false};
    std::string hit_line_;  // under mutex_
    Watches watches_;
    pc::InputSink* edits_ = nullptr;
    std::function<void()> wake_;
    mutable std::mutex mutex_;
    std::shared_ptr<const pc::MachineSnapshot> newest_;
    uint64_t serial_ = 0;
    pc::PausableClock* clock_ = nullptr;
    Dumper dumper_;
    PastState past_;
    GoOn go_on_;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using MachineWindowLink [[deprecated("now host::MachineWindowLink")]] = host::MachineWindowLink;
}  // namespace pc
