/*
 * Turns each picture on its way to the screen into a snapshot for the inspector, then forwards it
 * untouched. Both present paths meet in publish(), which keeps the frame count, frame rate and
 * palette history going whether or not the link is open, and builds the costlier snapshot only
 * when the link is open and the clock is not running ahead. Samples gather in level_ between
 * frames, and previous_dac_ carries one frame's colours to the next snapshot.
 */
#include "host/sdl2/snapshot_host.h"

#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/pausable_clock.h"

namespace host {

// --goto: the frames the clock runs ahead through are not for the inspector,
// only those of the last refreshes before it stops (one of them is the state
// it opens on).
bool SnapshotHost::running_ahead() const {
    const pc::PausableClock* clock = link_.clock();
    const uint64_t to = clock ? clock->running_ahead_to() : 0;
    // With a target of 10 refreshes, a clock at 7.9 is still running ahead (9.9 < 10), while at 8
    // it is not, so the last two refreshes are published.
    return to != 0 && clock->now_ns() + 2 * pc::RetraceTiming::kFrameNs < to;
}

void SnapshotHost::attached(pc::Machine& machine) {
    ring_.tap(machine.trace(), machine.clock());
}

void SnapshotHost::detaching(pc::Machine& machine) {
    ring_.untap(machine.trace());
}

void SnapshotHost::publish(const std::array<pc::DacColor, 256>& dac) {
    ++presented_;
    if (machine() != nullptr) rate_.presented(machine()->clock().now_ns());
    history_->record(machine_time() / pc::RetraceTiming::kFrameNs, dac);
    if (link_.open() && machine() != nullptr && !running_ahead()) {
        pc::MachineSnapshot snapshot =
            pc::take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
        snapshot.frames_per_second = rate_.per_second();
        snapshot.sound_view = pc::describe_sound(snapshot.sound, machine()->makes_sound());
        snapshot.sound_view.level = level_.take();
        snapshot.palette_history = history_;
        // Must follow take_snapshot(), which reads the older colours through the pointer, and
        // precede the move below, which gives the snapshot away.
        previous_dac_ = snapshot.dac;
        link_.publish(std::move(snapshot));
    } else {
        // Without a snapshot the colours still move on and the gathered samples are dropped, so
        // the next one published compares with the frame just before it and measures only its own
        // sound.
        previous_dac_ = dac;
        level_ = LevelMeter{};
    }
}

void SnapshotHost::present(const pc::Frame& frame) {
    publish(*frame.dac);
    pc::ForwardingHost::present(frame);
}

void SnapshotHost::present_text(const pc::TextFrame& frame) {
    if (machine() != nullptr) publish(machine()->dac().entries());
    pc::ForwardingHost::present_text(frame);
}

void SnapshotHost::play_samples(const int16_t* samples, size_t count) {
    if (link_.open()) level_.add(samples, count);
    pc::ForwardingHost::play_samples(samples, count);
}

// Leaves presented_, level_ and previous_dac_ alone, so the next frame's snapshot comes out as if
// this one had not been taken.
void SnapshotHost::publish_now() {
    if (machine() == nullptr) return;
    pc::MachineSnapshot snapshot =
        pc::take_snapshot(*machine(), &ring_, presented_, &previous_dac_);
    snapshot.palette_history = history_;
    snapshot.sound_view = pc::describe_sound(snapshot.sound, machine()->makes_sound());
    link_.publish(std::move(snapshot));
}

}  // namespace host
