// The run's input so far, kept in memory as the key script `--save-keys`
// writes (key_saving_host.h), so that any refresh of the run can be made again
// on the headless machine, exactly: the inspector's step back, --keep-last.
//
//   InputLog log;
//   saved.keep_in(log);                     // the machine's thread writes and publishes
//   std::string script, why;
//   log.script_until(t, script, why);       // any thread: the input up to machine time t
//
// What the machine's thread writes is seen by readers only once published, a
// look at the input at a time, so a reader never sees half of one look. It is
// bounded by what `--keys @FILE` reads (kMaxKeyScriptBytes, less room for the
// wait a reader adds): once that is reached the log keeps no more, says so
// once, and times after it can no longer be made again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class InputLog {
public:
    static constexpr size_t kDefaultLimit = (size_t{16} << 20) - 4096;
    explicit InputLog(size_t limit = kDefaultLimit) : limit_(limit) {}

    // --- The machine's thread ---
    // Statements, whole lines, kept until published.
    void write(std::string_view text) { pending_ += text; }
    // What was written since the last call joins the script, which
    // now reaches machine time `script_ns`. False the one time the limit is
    // passed (nothing more is kept from then on).
    bool publish(uint64_t script_ns);

    // --- Any thread ---
    // The script up to machine time `until_ns`: what was published, then a wait
    // to that time. False with the reason when the log stopped short of it.
    bool script_until(uint64_t until_ns, std::string& script, std::string& why) const;
    // Only what reached the program before machine time `cut_ns`, then a wait
    // to it: the run's input up to there, and nothing after.
    bool script_before(uint64_t cut_ns, std::string& script, std::string& why) const;
    // The latest time the log reaches for certain: what script_until can make
    // (UINT64_MAX while it still keeps everything).
    uint64_t reaches_ns() const;
    size_t bytes() const;

private:
    const size_t limit_;
    std::string pending_;        // the machine's thread only
    uint64_t published_ns_ = 0;  // the machine's thread's copy of script_ns_
    mutable std::mutex mutex_;
    std::string published_;
    // Where each look's statements end and the machine time they came at
    // (looks at one time merged), so the script can be cut at a time.
    std::vector<std::pair<size_t, uint64_t>> looks_;
    uint64_t script_ns_ = 0;
    bool full_ = false;
};

}  // namespace host
