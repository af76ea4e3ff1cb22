// The window's title: the program's own (its keys), "(recording)" while F10
// records, and for a few seconds what F10 or F12 just did, then the program's
// again, on the clock it is handed.
#include "host/sdl2/window_title.h"

#include <gtest/gtest.h>

namespace host {
namespace {

constexpr uint64_t kSecond = 1'000'000'000;
constexpr const char* kDemo = "Wave demo - + and - change the amplitude - Esc leaves";

TEST(WindowTitle, ConfirmsForAFewSecondsThenSaysTheKeysAgain) {
    WindowTitle title(kDemo);
    EXPECT_EQ(title.shown(0), kDemo);
    // With nothing to confirm, changes_at() gives a result that tests false: the title has no
    // change ahead, so there is no time to wake for.
    EXPECT_FALSE(title.changes_at(0));

    title.confirm("screenshot-0003.png saved", 10 * kSecond);
    struct Seen {
        uint64_t at_ns;
        const char* title;
    };
    // The last nanosecond of the confirmation still shows it, and the next one, at 10 s plus
    // kConfirmationNs, already shows the program's title: the end is not part of the confirmation.
    const Seen seen[] = {
        {10 * kSecond, "Wave demo - screenshot-0003.png saved"},
        {10 * kSecond + WindowTitle::kConfirmationNs - 1, "Wave demo - screenshot-0003.png saved"},
        {10 * kSecond + WindowTitle::kConfirmationNs, kDemo},
    };
    for (const Seen& s : seen) EXPECT_EQ(title.shown(s.at_ns), s.title) << s.at_ns;
    EXPECT_EQ(title.changes_at(11 * kSecond), 10 * kSecond + WindowTitle::kConfirmationNs)
        << "the window wakes when the confirmation ends";
    EXPECT_FALSE(title.changes_at(10 * kSecond + WindowTitle::kConfirmationNs));
}

TEST(WindowTitle, KeepsRecordingAndTheProgramsOwnTitleBesideAConfirmation) {
    struct Case {
        const char* program;
        bool recording, muted;
        const char* confirmation;  // empty: none
        const char* shown;
    };
    // A confirmation takes the place of what follows the first " - ", so "Gallery - 3/8 fire - Up,
    // Down - Space next" keeps just "Gallery"; a title without " - " stays whole. The marks come
    // last, "(recording)" before "(muted)".
    const Case cases[] = {
        {kDemo, true, false, "",
         "Wave demo - + and - change the amplitude - Esc leaves (recording)"},
        {kDemo, false, false, "recording-0001.gif saved", "Wave demo - recording-0001.gif saved"},
        {kDemo, true, true, "",
         "Wave demo - + and - change the amplitude - Esc leaves (recording) (muted)"},
        {kDemo, false, true, "screenshot-0002.png saved",
         "Wave demo - screenshot-0002.png saved (muted)"},
        {"Gallery - 3/8 fire - Up, Down - Space next", false, false, "screenshot-0001.png saved",
         "Gallery - screenshot-0001.png saved"},
        {"PC showcase", true, false, "recording not started",
         "PC showcase - recording not started (recording)"},
    };
    for (const Case& c : cases) {
        // No expected title holds "before", so this also shows that set_program_title() replaces
        // the one given at construction.
        WindowTitle title("before");
        title.set_program_title(c.program);
        title.set_recording(c.recording);
        title.set_muted(c.muted);
        if (*c.confirmation) title.confirm(c.confirmation, kSecond);
        // Asked at the very time of confirm(), when the confirmation has just begun.
        EXPECT_EQ(title.shown(kSecond), c.shown);
    }
}

}  // namespace
}  // namespace host
