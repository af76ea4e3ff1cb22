/*
 * Turns a picture of three bytes a pixel into an indexed one with a palette made from its own
 * colours. exact_colours is asked first, with a limit of 256; when it gives nothing, a median cut
 * follows: the distinct colours are listed with their counts, the widest box is split again and
 * again, and each box's mean becomes a palette entry. The boxes are ranges of one shared list,
 * which split sorts only inside the box it cuts, so the other ranges stay valid. Both ways end in
 * the same two reordering steps.
 */
#include "tools/pcxtool/own_quantise.h"

#include <algorithm>
#include <array>

#include "tools/pcxtool/remap.h"

namespace pcxtool {

namespace {

constexpr int kQuantisedColours = 255;             // and black, spare, at 0
constexpr std::array<int, 3> kWeight = {2, 4, 3};  // as remap.cpp's nearest colour

struct Colour {
    std::array<uint8_t, 3> rgb;
    uint32_t count;
};

// A box: colours [begin, end) of the list, and its widest side.
struct Box {
    size_t begin, end;
    int axis = 0;
    int width = 0;  // weighted
};

// Channel ranges of 60, 40 and 50 weigh 120, 160 and 150, so green becomes the axis; on a tie the
// earlier channel stays. It must run again whenever a box's ends change, as split does for both
// halves.
void measure(const std::vector<Colour>& colours, Box& box) {
    std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min<int>(low[c], colours[i].rgb[c]);
            high[c] = std::max<int>(high[c], colours[i].rgb[c]);
        }
    }
    // Starting below zero lets even a box of one colour, whose ranges are all 0, set its width and
    // axis afresh.
    box.width = -1;
    for (int c = 0; c < 3; ++c) {
        const int width = (high[c] - low[c]) * kWeight[c];
        if (width > box.width) box.width = width, box.axis = c;
    }
}

std::vector<Colour> colours_of(const std::vector<uint8_t>& rgb) {
    std::vector<uint32_t> packed(rgb.size() / 3);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    // Sorting brings equal pixels together, so comparing with the last entry is enough to count
    // each distinct colour once.
    std::sort(packed.begin(), packed.end());
    std::vector<Colour> out;
    for (const uint32_t v : packed) {
        if (!out.empty() && out.back().count > 0 &&
            (uint32_t{out.back().rgb[0]} << 16 | uint32_t{out.back().rgb[1]} << 8 |
             out.back().rgb[2]) == v) {
            ++out.back().count;
            continue;
        }
        out.push_back(
            {{static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)},
             1});
    }
    return out;
}

// Splits the box at its pixels' median along its widest side; false when it
// holds one colour.
bool split(std::vector<Colour>& colours, Box& box, Box& second) {
    if (box.end - box.begin < 2) return false;
    const int axis = box.axis;
    std::sort(colours.begin() + static_cast<ptrdiff_t>(box.begin),
              colours.begin() + static_cast<ptrdiff_t>(box.end),
              [axis](const Colour& a, const Colour& b) { return a.rgb[axis] < b.rgb[axis]; });
    uint64_t total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += colours[i].count;
    uint64_t seen = 0;
    size_t at = box.begin;
    while (at + 1 < box.end && (seen + colours[at].count) * 2 <= total) seen += colours[at++].count;
    // Counts of 1, 1, 1, 1 are cut after the second colour. With 5, 1, 1, 1 the first alone passes
    // half of the 8 pixels, so the loop stops at once and this moves the cut past it.
    at = std::max(at, box.begin + 1);  // neither half empty
    // The second half takes the old end, so it must be set before the box is shortened.
    second = {at, box.end};
    box.end = at;
    measure(colours, box);
    measure(colours, second);
    return true;
}

}  // namespace

Indexed to_palette_of_our_own(const std::vector<uint8_t>& rgb) {
    std::optional<Indexed> out = exact_colours(rgb, 256);
    if (!out) {
        std::vector<Colour> colours = colours_of(rgb);
        std::vector<Box> boxes{{0, colours.size()}};
        measure(colours, boxes[0]);
        while (boxes.size() < kQuantisedColours) {
            const auto widest =
                std::max_element(boxes.begin(), boxes.end(),
                                 [](const Box& a, const Box& b) { return a.width < b.width; });
            Box second{0, 0};
            // A widest side of 0 means that every box is down to one colour. The new box is
            // appended only after the split, as push_back may invalidate the iterator.
            if (widest->width <= 0 || !split(colours, *widest, second)) break;
            boxes.push_back(second);
        }
        // Each box's colour: its pixels' mean. Index 0 is left black, spare.
        std::array<uint8_t, 768> palette{};
        for (size_t b = 0; b < boxes.size(); ++b) {
            std::array<uint64_t, 3> sum{};
            uint64_t count = 0;
            for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += uint64_t{colours[i].rgb[c]} * colours[i].count;
                count += colours[i].count;
            }
            // Adding half the count rounds to the nearest: a sum of 11 over 4 pixels gives 13 / 4
            // = 3, not 2. Box 0 goes to entry 1.
            for (int c = 0; c < 3; ++c)
                palette[3 * (b + 1) + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
        }
        out = to_given_palette(rgb, palette, static_cast<int>(boxes.size()) + 1, 0.0f);
    }
    order_for_size(*out);
    put_darkest_first(*out);
    return std::move(*out);
}

}  // namespace pcxtool
