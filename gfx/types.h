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

/// The screen's sides and its bytes (320, 200, 64000), one byte a pixel: the
/// video frame's, which every screen buffer matches.
using pc::kScreenBytes;
using pc::kScreenHeight;
using pc::kScreenWidth;

/// @}

}  // namespace gfx
