/*
 * Puts script shots and the remains of a failed check on disk. Frames go out as indexed PNGs; a
 * failure leaves the machine's state first, then a picture of the pixels that differ in the same
 * folder.
 */
#include "host/launch/key_script_writes.h"

#include "host/capture/indexed_png.h"
#include "host/capture/state_dump.h"
#include "host/launch/expectation.h"
#include "pc/machine_snapshot.h"

namespace host {

bool write_script_shot(const std::string& name, const pc::FrameCopy& shown, std::string& why) {
    return write_indexed_png(name, shown.view(), why);
}

bool write_script_shot(const std::string& name, const pc::TextFrame& shown, std::string& why) {
    return write_indexed_png(name, shown, why);
}

bool write_failed_check(pc::Machine& machine, uint64_t presented, const pc::FrameCopy* shown,
                        const pc::FrameCopy* good, const Expectation& expected,
                        const std::string& folder, std::string& why) {
    if (!write_machine_state(pc::take_snapshot(machine, nullptr, presented, nullptr), folder, why))
        return false;
    // Before the first frame there is nothing to compare, so the state alone is a success.
    if (!shown) return true;
    pc::FrameCopy differs;
    differs.dac = {};
    // DAC levels run 0 to 63: index 1 is white.
    differs.dac[1] = {63, 63, 63};
    for (size_t i = 0; i < differs.pixels.size(); ++i)
        differs.pixels[i] = expected.differs_at(*shown, i, good) ? 1 : 0;
    return write_indexed_png(folder + "/differs.png", differs.view(), why);
}

}  // namespace host
