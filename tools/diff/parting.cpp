#include "tools/diff/parting.h"

#include <algorithm>

#include "tools/diff/state_difference.h"

namespace wave_diff {

namespace {

// One run's side of the walk: the frame it shows at the current refresh.
struct Cursor {
    const std::vector<DumpedFrame>& frames;
    size_t next = 0;  // frames[next - 1] is shown
    DumpedState state;

    bool more() const { return next < frames.size(); }
    uint64_t next_refresh() const { return frames[next].refresh; }
    bool begun() const { return next > 0; }
    // Shows the last frame presented at or before `refresh`; true when that changed it.
    bool advance_to(uint64_t refresh) {
        const size_t before = next;
        while (more() && next_refresh() <= refresh) ++next;
        return next != before;
    }
    std::optional<DumpedFrame> shown() const {
        return begun() ? std::optional(frames[next - 1]) : std::nullopt;
    }
};

}  // namespace

bool find_parting(const std::vector<DumpedFrame>& a, const std::vector<DumpedFrame>& b,
                  std::optional<Parting>& parting, std::string& why) {
    parting.reset();
    Cursor run_a{a, 0, {}}, run_b{b, 0, {}};
    while (run_a.more() || run_b.more()) {
        uint64_t refresh = UINT64_MAX;
        if (run_a.more()) refresh = run_a.next_refresh();
        if (run_b.more()) refresh = std::min(refresh, run_b.next_refresh());
        if (run_a.advance_to(refresh) && !read_dumped_state(*run_a.shown(), run_a.state, why))
            return false;
        if (run_b.advance_to(refresh) && !read_dumped_state(*run_b.shown(), run_b.state, why))
            return false;
        std::string what;
        if (!run_a.begun() || !run_b.begun())
            what = std::string(run_a.begun() ? "B" : "A") + " has shown no frame yet";
        else
            what = describe_difference(run_a.state, run_b.state);
        // A run that ends while the other goes on parts from it at the other's next frame.
        if (what.empty() && run_a.more() != run_b.more()) {
            what = std::string(run_a.more() ? "B" : "A") + " has ended";
            refresh = (run_a.more() ? run_a : run_b).next_refresh();
        }
        if (what.empty()) continue;
        Parting found{refresh, what, run_a.shown(), run_b.shown(), std::nullopt, std::nullopt};
        if (run_a.begun()) found.state_a = run_a.state;
        if (run_b.begun()) found.state_b = run_b.state;
        parting = std::move(found);
        return true;
    }
    return true;
}

}  // namespace wave_diff
