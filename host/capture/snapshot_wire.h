// The inspector's view of the machine (pc::MachineSnapshot, its sound state
// too) as bytes, for a
// state made in another process: the headless replay the window's step back
// starts writes it to a pipe, the window reads it back.
//
// Little-endian, a magic word first; reading checks every length against the
// machine's own bounds, so a short or hostile stream is refused, never read past.
#pragma once

#include <string>
#include <string_view>

#include "pc/machine_snapshot.h"

namespace host {

std::string encode_snapshot(const pc::MachineSnapshot& snapshot);
// False with the reason when `bytes` is not one whole snapshot.
bool decode_snapshot(std::string_view bytes, pc::MachineSnapshot& snapshot, std::string& why);

inline constexpr size_t kMaxSnapshotBytes = size_t{64} << 20;

}  // namespace host
