// The inspector's way back: the state of an earlier refresh of the run, made
// on a thread of its own (the link's PastState: a headless replay of the kept
// input) while the window goes on drawing. Asked again before one is made,
// only the newest wish is made next, so holding Left or dragging the scale
// never queues up replays. The last states made are kept, so stepping on
// again over them is immediate.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "host/sdl2/machine_window_link.h"

namespace host {

class PastStates {
public:
    explicit PastStates(MachineWindowLink& link) : link_(link) {}
    ~PastStates();
    PastStates(const PastStates&) = delete;
    PastStates& operator=(const PastStates&) = delete;

    // Whether the run can be gone back in (someone set the link's PastState).
    bool available() const { return static_cast<bool>(link_.past_state()); }
    // Shows `refresh` from now on, once made.
    void go_to(uint64_t refresh);
    // Back to the live state.
    void leave();
    // The refresh asked for, while going back.
    std::optional<uint64_t> wanted() const;
    // The state of the refresh asked for, once made; null meanwhile.
    std::shared_ptr<const pc::MachineSnapshot> shown() const;
    // True once each time something new was made, or failed (`failure` says why).
    bool take_news(std::string& failure);

private:
    void work();

    MachineWindowLink& link_;
    mutable std::mutex mutex_;
    std::condition_variable asked_;
    std::optional<uint64_t> wanted_;
    std::map<uint64_t, std::shared_ptr<const pc::MachineSnapshot>> made_;
    bool news_ = false;
    std::string failure_;
    bool stopping_ = false;
    std::thread worker_;  // started at the first wish
};

}  // namespace host
