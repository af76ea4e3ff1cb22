// host::shown (notes.h) apart from the notes themselves, so the page, which
// says its notes on its status line, quotes bytes the same way.
#include "host/terminal/notes.h"

namespace host {

std::string shown(std::string_view bytes, size_t most) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c < 127) {
            out.push_back(static_cast<char>(c));
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out.append("\\x").push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    if (bytes.size() > most) out += "...";
    return out;
}

}  // namespace host
