// The palette's history: a column a refresh, gaps held at what was shown, the
// oldest dropped past the capacity, and spans cut where asked.
#include "pc/palette_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Registers = pc::PaletteHistory::Registers;

// Registers whose entry 0 is `v` (the rest black): enough to tell columns apart.
Registers marked(uint8_t v) {
    Registers r{};
    r[0] = {v, 0, 0};
    return r;
}

// Reads back the mark that marked() put in entry 0's red, one per column from the span's first
// refresh on, so comparing the result checks both the colours and the number of columns.
std::vector<int> marks(const pc::PaletteHistory::Span& span) {
    std::vector<int> out;
    for (const Registers& r : span.shown) out.push_back(r[0].r);
    return out;
}

TEST(PaletteHistory, EachRefreshHoldsWhatWasShownLastAtOrBeforeIt) {
    const struct {
        const char* what;
        std::vector<std::pair<uint64_t, uint8_t>> recorded;  // (refresh, mark)
        size_t capacity;
        uint64_t first;
        std::vector<int> held;
    } cases[] = {
        {"nothing yet", {}, 8, 0, {}},
        {"one a refresh", {{5, 1}, {6, 2}, {7, 3}}, 8, 5, {1, 2, 3}},
        {"a later frame of the refresh replaces it", {{5, 1}, {5, 2}, {6, 3}}, 8, 5, {2, 3}},
        {"a gap holds the last shown", {{2, 1}, {5, 2}}, 8, 2, {1, 1, 1, 2}},
        {"time never goes back", {{4, 1}, {3, 9}, {5, 2}}, 8, 4, {1, 2}},
        {"the oldest go past the capacity",
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}},
         3,
         2,
         {3, 4, 5}},
        {"a gap longer than it all", {{0, 1}, {1000, 2}}, 4, 997, {1, 1, 1, 2}},
        {"a gap that wraps", {{0, 1}, {1, 2}, {4, 3}}, 4, 1, {2, 2, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pc::PaletteHistory history(c.capacity);
        // Order matters here: in "time never goes back", refresh 3 comes after 4 and its mark 9
        // must leave no trace, so the span is 4 and 5 with marks 1 and 2.
        for (const auto& [refresh, mark] : c.recorded) history.record(refresh, marked(mark));
        const pc::PaletteHistory::Span span = history.span();
        EXPECT_EQ(marks(span), c.held);
        // With no columns there is no first refresh to check.
        if (!c.held.empty()) {
            EXPECT_EQ(span.first, c.first);
        }
    }
}

TEST(PaletteHistory, ASpanEndsAtTheRefreshAskedAndKeepsTheNewest) {
    pc::PaletteHistory history(16);
    // Refresh 100 + i carries mark i, so the marks expected below are offsets from 100.
    for (uint8_t i = 0; i < 10; ++i) history.record(100 + i, marked(i));
    EXPECT_EQ(marks(history.span(104)), (std::vector<int>{0, 1, 2, 3, 4}));
    // The end is inclusive and the limit drops from the old side: of 100 to 104, two columns leave
    // 103 and 104.
    EXPECT_EQ(marks(history.span(104, 2)), (std::vector<int>{3, 4}));
    EXPECT_EQ(history.span(104, 2).first, 103u);
    EXPECT_TRUE(history.span(99).shown.empty());
    // An end past the newest record stops at 109 and adds no held columns.
    EXPECT_EQ(marks(history.span(UINT64_MAX, 3)), (std::vector<int>{7, 8, 9}));
}

TEST(PaletteHistory, ItsMemoryIsBoundedWhateverTheRun) {
    pc::PaletteHistory history;  // the default: about three minutes
    // Steps of 7 make each record after the first fill six skipped refreshes too, over three times
    // the capacity.
    for (uint64_t r = 0; r < 3 * pc::PaletteHistory::kRefreshes; r += 7)
        history.record(r, marked(uint8_t(r)));
    EXPECT_EQ(history.span().shown.size(), pc::PaletteHistory::kRefreshes);
    // Filling this gap refresh by refresh would practically never end, so the test also needs the
    // work per record to be bounded.
    history.record(UINT64_MAX / 2, marked(1));  // a jump of ages
    EXPECT_EQ(history.span().shown.size(), pc::PaletteHistory::kRefreshes);
}

}  // namespace
