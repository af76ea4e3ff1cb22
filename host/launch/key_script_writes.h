// What a key script writes beside a run: its shots, and the machine's state
// where a check failed (key_script_host.h). Apart from the player so a host
// with no files (the page) links its own, which says why nothing is written.
#pragma once

#include <cstdint>
#include <string>

#include "pc/host.h"

namespace pc {
class Machine;
}  // namespace pc

namespace host {

struct Expectation;

// The frame `shown` as the indexed PNG `name`; false with the reason.
bool write_script_shot(const std::string& name, const pc::FrameCopy& shown, std::string& why);
// The text screen `shown` as the indexed PNG `name` (720 x 400), as --shots takes it.
bool write_script_shot(const std::string& name, const pc::TextFrame& shown, std::string& why);

// The machine's state into `folder`, and differs.png beside it: the pixels
// of `shown` that `expected` is about and are not as expected, in white
// (against `good`, the last frame that met an `expect frame`; may be null).
bool write_failed_check(pc::Machine& machine, uint64_t presented, const pc::FrameCopy* shown,
                        const pc::FrameCopy* good, const Expectation& expected,
                        const std::string& folder, std::string& why);

}  // namespace host
