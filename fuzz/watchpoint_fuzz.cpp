// --break's reader on any text: it either reads a watchpoint whose bytes stay
// inside one segment and whose text reads back the same, or says why in one line.
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/watchpoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pc::Watchpoint w;
    std::string why;
    if (!pc::parse_watchpoint(text, w, why)) {
        if (why.empty() || why.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    if (w.kind == pc::Watchpoint::Kind::Colour && (w.first > w.last || w.last > 255)) std::abort();
    if (w.rows == 0) std::abort();
    const uint32_t end =
        uint32_t{w.offset} + (uint32_t{w.rows} - 1) * pc::Watchpoint::kRowBytes + w.length;
    if ((w.kind == pc::Watchpoint::Kind::Memory || w.length != 0) && end > 0x10000) std::abort();
    pc::Watchpoint again;
    if (!pc::parse_watchpoint(w.text(), again, why) || !(again == w)) std::abort();
    return 0;
}
