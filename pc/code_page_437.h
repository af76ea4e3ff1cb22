// The PC's character set, code page 437, as Unicode code points: how a font
// indexed by Unicode is asked for the PC's characters.
#pragma once

#include <cstdint>

namespace pc {

char32_t cp437_to_unicode(uint8_t code);

}  // namespace pc
