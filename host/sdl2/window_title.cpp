#include "host/sdl2/window_title.h"

namespace host {

namespace {

// The program's name: its title up to the first " - " (the gallery's scene and
// keys follow there), the whole title otherwise.
std::string name_part(const std::string& title) {
    const size_t dash = title.find(" - ");
    return dash == std::string::npos ? title : title.substr(0, dash);
}

}  // namespace

void WindowTitle::confirm(std::string what, uint64_t now_ns) {
    confirmation_ = std::move(what);
    confirmed_until_ns_ = now_ns + kConfirmationNs;
}

std::string WindowTitle::shown(uint64_t now_ns) const {
    const bool confirming = !confirmation_.empty() && now_ns < confirmed_until_ns_;
    std::string title = confirming ? name_part(program_) + " - " + confirmation_ : program_;
    if (recording_) title += " (recording)";
    if (muted_) title += " (muted)";
    return title;
}

std::optional<uint64_t> WindowTitle::changes_at(uint64_t now_ns) const {
    if (confirmation_.empty() || now_ns >= confirmed_until_ns_) return std::nullopt;
    return confirmed_until_ns_;
}

}  // namespace host
