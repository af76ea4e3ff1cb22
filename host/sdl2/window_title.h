// What the window's title says: the program's own title (its keys, as the
// program words it), "(recording)" while F10 records, and for a few seconds
// what F10 or F12 just did ("Wave demo - screenshot-0003.png saved"), so a
// person sees it where they look, not only on standard error. Pure: the time
// is handed in, and the tests give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

class WindowTitle {
public:
    // How long a confirmation stays in the title.
    static constexpr uint64_t kConfirmationNs = 4'000'000'000;

    explicit WindowTitle(std::string program_title) : program_(std::move(program_title)) {}

    void set_program_title(std::string title) { program_ = std::move(title); }
    void set_recording(bool on) { recording_ = on; }
    void set_muted(bool on) { muted_ = on; }  // F8: " (muted)" after the rest
    // `what` (one short line) shown from `now_ns` for kConfirmationNs.
    void confirm(std::string what, uint64_t now_ns);

    // The title at `now_ns`.
    std::string shown(uint64_t now_ns) const;
    // When the title next changes by itself (a confirmation ends); none when it will not.
    std::optional<uint64_t> changes_at(uint64_t now_ns) const;

private:
    std::string program_;
    bool recording_ = false;
    bool muted_ = false;
    std::string confirmation_;
    uint64_t confirmed_until_ns_ = 0;
};

}  // namespace host
