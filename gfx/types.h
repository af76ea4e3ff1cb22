// The engine's basic types: the widths of the 16-bit machine, said out loud.
#pragma once

#include <cstdint>

#include "pc/dos.h"

namespace gfx {
/// \addtogroup video
/// @{

/// An unsigned 8-bit value.
using byte = uint8_t;
/// An unsigned 16-bit value, the machine's word.
using word = uint16_t;
/// An unsigned 32-bit value.
using dword = uint32_t;

using dos::far_ptr;
using dos::far_span;

/// @}

}  // namespace gfx
