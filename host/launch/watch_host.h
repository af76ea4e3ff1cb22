// A host decorator that puts the run's watchpoints (pc/watchpoints.h) in the
// machine and says what becomes of a hit.
//
// In a window (a pause is given, set_pause()) a hit pauses the machine and
// opens the inspector on it; anywhere else it ends the run with
// kExitWatchpointHit, the machine's state written first into
// FOLDER/hit-refresh-NNNNNN/ when --dump-state names a folder. Either way the
// hit is said in one line on standard error.
//
// The list may be replaced from another thread (the inspector's W and its
// list): the new one is put in the machine at its next frame or look at the
// input, on the machine's thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pc/forwarding_host.h"
#include "pc/palette_history.h"
#include "pc/trace_ring.h"
#include "pc/watchpoints.h"

namespace host {

class WatchHost final : public pc::ForwardingHost {
public:
    // `dump_folder`: where a hit that ends the run leaves the state; empty: nowhere.
    WatchHost(pc::Host& inner, std::vector<pc::Watchpoint> list, std::string dump_folder);
    ~WatchHost() override;

    // What a hit does in a window, on the machine's thread: pause and show
    // `line`; false when the machine stood paused already (the hit is then not
    // said). Without one a hit ends the run.
    using Pause = std::function<bool(const pc::WatchHit& hit, const std::string& line)>;
    void set_pause(Pause pause) { pause_ = std::move(pause); }
    // The palette's history a hit's state carries (--dump-state keeps one).
    void set_palette_history(std::shared_ptr<const pc::PaletteHistory> history) {
        history_ = std::move(history);
    }

    // Any thread: the list now, and a new one.
    std::vector<pc::Watchpoint> list() const;
    void replace(std::vector<pc::Watchpoint> list);

    void present(const pc::Frame& frame) override;
    void pump(pc::InputSink& sink) override;

private:
    void attached(pc::Machine& machine) override;
    void detaching(pc::Machine& machine) override;
    void take_new_list();
    // The machine tests the list only while it holds some.
    void give_machine_the_list();
    void hit(const pc::WatchHit& hit);

    pc::Watchpoints watch_;
    std::string dump_folder_;
    Pause pause_;
    std::unique_ptr<pc::TraceRing> ring_;  // for the state a hit leaves
    std::shared_ptr<const pc::PaletteHistory> history_;
    uint64_t presented_ = 0;
    mutable std::mutex mutex_;
    std::vector<pc::Watchpoint> wanted_;  // under mutex_
    bool changed_ = false;                // under mutex_
};

}  // namespace host
