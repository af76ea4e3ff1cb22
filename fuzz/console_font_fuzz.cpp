// The text screen's console font reader on any bytes: it gives a whole font
// every time, and says why when it fell back on the machine's own shapes.
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/text_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::string why;
    const pc::TextFont font = pc::text_font_from_bytes(bytes, why);
    if (font.rows.size() != 256u * pc::TextFont::kHeight) std::abort();
    if (!why.empty() && font.rows != pc::builtin_text_font().rows) std::abort();
    return 0;
}
