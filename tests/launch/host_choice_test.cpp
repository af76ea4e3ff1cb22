// Where a program is shown, and what is said when it is not where it was asked.
#include "host/launch/host_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

constexpr const char* kNoDisplay = "no display available (DISPLAY is not set)";

// One row of the table: what was asked for and found, then what decide_host() must answer. A
// refused row still fills in chosen, but the loop does not compare it.
struct Case {
    HostKind asked;
    std::vector<std::string> window_only;
    HostFacts facts;
    HostKind chosen;
    // In these rows 3 means that mode 13h cannot be shown where it was asked for, and 2 that an
    // option for the window was given while nothing is drawn in one.
    int refused;       // the status, 0 when it runs
    const char* line;  // all of the line said ("" for none), or its start with a trailing '*'
};

TEST(HostChoice, OnePlaceOneReason) {
    // The facts go by position, as the expected lines show: why there is no display (empty when
    // there is one), whether libchafa is built in, whether standard output is a terminal, and
    // whether keys can reach it. Each set after the first two turns off one more fact, so a
    // refusal has one cause to name.
    const HostFacts display{"", true, true, true};
    const HostFacts none{kNoDisplay, true, true, true};
    const HostFacts none_no_terminal{kNoDisplay, true, false, true};
    const HostFacts none_no_keys{kNoDisplay, true, true, false};
    const HostFacts none_not_built{kNoDisplay, false, true, true};
    // Auto takes the window when there is a display and otherwise the terminal, if it can draw and
    // be typed to. An option for the window is judged after that choice: "--window" under Auto
    // with no display is refused with 2, because the terminal was chosen. Of two such options the
    // line names the first, "--vsync".
    const Case cases[] = {
        {HostKind::Auto, {}, display, HostKind::Window, 0, ""},
        {HostKind::Auto,
         {},
         none,
         HostKind::Terminal,
         0,
         "no display available (DISPLAY is not set): drawing mode 13h in the terminal"},
        {HostKind::Auto,
         {},
         none_no_terminal,
         HostKind::Window,
         3,
         "cannot show mode 13h: no display available (DISPLAY is not set)"},
        // Drawing where no key can reach it would run for ever.
        {HostKind::Auto,
         {},
         none_no_keys,
         HostKind::Window,
         3,
         "cannot show mode 13h: no display available (DISPLAY is not set); nor in the "
         "terminal: no keys can reach it*"},
        {HostKind::Auto,
         {},
         none_not_built,
         HostKind::Window,
         3,
         "cannot show mode 13h: no display available (DISPLAY is not set)"},
        {HostKind::Auto,
         {"--window"},
         none,
         HostKind::Window,
         2,
         "--window is for the window, and mode 13h is drawn in the terminal (no display*"},
        {HostKind::Window,
         {},
         none,
         HostKind::Window,
         3,
         "cannot show mode 13h: no display available (DISPLAY is not set)"},
        {HostKind::Window, {"--fullscreen"}, display, HostKind::Window, 0, ""},
        {HostKind::Terminal, {}, display, HostKind::Terminal, 0, ""},
        {HostKind::Terminal,
         {},
         none_no_terminal,
         HostKind::Window,
         3,
         "cannot show mode 13h in the terminal: standard output is not a terminal"},
        {HostKind::Terminal,
         {},
         none_no_keys,
         HostKind::Window,
         3,
         "cannot show mode 13h in the terminal: no keys can reach it*"},
        {HostKind::Terminal,
         {},
         none_not_built,
         HostKind::Window,
         3,
         "cannot show mode 13h in the terminal: built without libchafa"},
        {HostKind::Terminal,
         {"--scaling"},
         display,
         HostKind::Window,
         2,
         "--scaling is for the window, and mode 13h is drawn in the terminal"},
        {HostKind::Headless, {}, none_no_terminal, HostKind::Headless, 0, ""},
        {HostKind::Headless,
         {"--vsync", "--window"},
         display,
         HostKind::Window,
         2,
         "--vsync is for the window, and --headless shows no window"},
    };
    for (const Case& c : cases) {
        ProgramOptions o;
        o.host = c.asked;
        o.window_only = c.window_only;
        const HostDecision d = decide_host(o, c.facts);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(d.refuse_status, c.refused);
        // A refused run has no host to compare, so its row's chosen is left alone.
        if (c.refused == 0) {
            EXPECT_EQ(d.host, c.chosen);
        }
        // A trailing '*' is cut off and the rest compared with as much of the line, so a row need
        // not repeat a long ending.
        const std::string want = c.line;
        if (!want.empty() && want.back() == '*') {
            EXPECT_EQ(d.line.substr(0, want.size() - 1), want.substr(0, want.size() - 1));
        } else {
            EXPECT_EQ(d.line, want);
        }
        // The reason itself starts with "no display", so putting it in brackets after those same
        // words would say it twice.
        EXPECT_EQ(d.line.find("no display (no display"), std::string::npos) << "said once";
    }
}

}  // namespace
}  // namespace host
