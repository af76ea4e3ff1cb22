// The inspector's hover text in rows its status panel holds, and no writer
// outside a blame run.
#include "host/sdl2/machine_window_blame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(InspectorBlame, HoverTextsFillRowsBrokenAtSpaces) {
    const struct {
        std::string text;
        size_t columns, rows;
        Rows expected;
    } cases[] = {
        {"", 10, 3, {}},
        {"short", 10, 3, {"short"}},
        {"one two three four", 9, 3, {"one two", "three", "four"}},
        {"exactly10c next", 10, 3, {"exactly10c", "next"}},
        // A word longer than a row has the row to itself, whole.
        {"a longerthanarow b", 5, 3, {"a", "longerthanarow", "b"}},
        // The arrows and the ellipsis are one character each, not three bytes.
        {"f (a.cpp:1) ← g (b.cpp:2) ← h", 13, 3, {"f (a.cpp:1) ←", "g (b.cpp:2) ←", "h"}},
        // More than the panel holds: the last row shown says so.
        {"a b c d e f", 1, 3, {"a", "b", "c …"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::hover_rows(c.text, c.columns, c.rows), c.expected) << c.text;
}

TEST(InspectorBlame, NothingIsAppendedOutsideABlameRun) {
    pc::MachineSnapshot s;
    s.screen.assign(64000, 0);
    EXPECT_EQ(host::pixel_blame(s, 0, 100), "");
    EXPECT_EQ(host::colour_blame(s, 7), "");
}

}  // namespace
