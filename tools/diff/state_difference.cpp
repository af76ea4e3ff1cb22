/*
 * Compares two dumped states, once as a phrase and once as an image. The phrase is built from raw
 * data: pixel indexes, registers, mask and text. The image also resolves each pixel through its
 * own state's mask and registers, so a changed register alone can mark pixels there without
 * counting as a frame difference in the phrase.
 */
#include "tools/diff/state_difference.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace wave_diff {

namespace {

constexpr size_t kPixels = 320 * 200;

// The mask applies before the lookup: index 31 under mask 15 reads register 15, bytes 45 to 47.
std::array<uint8_t, 3> shown(const DumpedState& s, size_t pixel) {
    const size_t index = size_t(s.pixels[pixel] & s.mask) * 3;
    std::array<uint8_t, 3> rgb{};
    for (size_t c = 0; c < 3; ++c) {
        const uint8_t v = s.dac[index + c];  // 6 bits, widened as the dump's PNGs are
        // Repeating the top two bits at the bottom makes 63 reach 255, where a plain shift stops
        // at 252.
        rgb[c] = uint8_t((v << 2) | (v >> 4));
    }
    return rgb;
}

std::string colour_list(const std::vector<int>& colours) {
    constexpr size_t kNamed = 4;
    // Colours 1 to 6 read "colours 1, 2, 3, 4 and 2 more".
    std::string text = colours.size() == 1 ? "colour " : "colours ";
    for (size_t i = 0; i < colours.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + std::to_string(colours[i]);
    if (colours.size() > kNamed)
        text += " and " + std::to_string(colours.size() - kNamed) + " more";
    return text;
}

// "text (row 3)", "text attributes (row 0)", "text mode": where two text
// screens (text.txt: a comment, 25 rows, a comment, 25 rows) first differ.
std::string text_difference(const std::string& a, const std::string& b) {
    if (a == b) return {};
    if (a.empty() || b.empty()) return "text mode";
    size_t line = 0, at = 0;
    const size_t end = std::min(a.size(), b.size());
    while (at < end && a[at] == b[at]) line += a[at++] == '\n';
    constexpr size_t kRows = 25;
    if (line >= 1 && line <= kRows) return "text (row " + std::to_string(line - 1) + ")";
    if (line >= kRows + 2) return "text attributes (row " + std::to_string(line - kRows - 2) + ")";
    return "text";
}

}  // namespace

std::string describe_difference(const DumpedState& a, const DumpedState& b) {
    std::vector<std::string> parts;
    size_t pixels = 0;
    for (size_t i = 0; i < kPixels; ++i) pixels += a.pixels[i] != b.pixels[i];
    if (pixels)
        parts.push_back("frame (" + std::to_string(pixels) +
                        (pixels == 1 ? " pixel)" : " pixels)"));
    std::vector<int> colours;
    for (int i = 0; i < 256; ++i)
        if (std::memcmp(&a.dac[size_t(i) * 3], &b.dac[size_t(i) * 3], 3) != 0) colours.push_back(i);
    if (!colours.empty()) parts.push_back(colour_list(colours));
    if (a.mask != b.mask) parts.push_back("pixel mask");
    if (std::string text = text_difference(a.text, b.text); !text.empty()) parts.push_back(text);
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

std::vector<uint8_t> difference_picture(const DumpedState& a, const DumpedState& b) {
    std::vector<uint8_t> rgb(kPixels * 3);
    for (size_t i = 0; i < kPixels; ++i) {
        const auto seen_a = shown(a, i), seen_b = shown(b, i);
        // Both tests are needed: two indexes can show one colour, and one index can show two
        // colours when registers or masks differ.
        const bool differs = a.pixels[i] != b.pixels[i] || seen_a != seen_b;
        for (size_t c = 0; c < 3; ++c)
            rgb[i * 3 + c] = differs ? kMarked[c] : uint8_t(seen_b[c] / 4);
    }
    return rgb;
}

}  // namespace wave_diff
