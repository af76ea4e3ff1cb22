// The engine's basic types: the widths of the 16-bit machine, said out loud.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace gfx {

using byte = uint8_t;
using word = uint16_t;
using dword = uint32_t;

using dos::far_ptr;
using dos::far_span;

}  // namespace gfx
