/*
 * Reads back the folders a dumped run left, one per presented frame. list_dumped_frames() finds
 * the frames and the refresh of each, sorted by frame number; read_dumped_state() then loads the
 * pixels, colour registers, pixel mask and any text of one of them. Failures return false with the
 * reason in `why`, and the outputs may then be partly filled.
 */
#include "tools/diff/dumped_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/diff/index_png.h"

namespace wave_diff {

namespace {

bool read_text(const std::string& path, std::string& text, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// "refresh N" of machine.txt.
bool read_refresh(const std::string& folder, uint64_t& refresh, std::string& why) {
    std::string text;
    if (!read_text(folder + "/machine.txt", text, why)) return false;
    // The leading newline ties the word to the start of a line, so "refresh" inside another line's
    // text does not match.
    const size_t at = text.find("\nrefresh ");
    unsigned long long value = 0;
    if (at == std::string::npos || std::sscanf(text.c_str() + at, "\nrefresh %llu", &value) != 1) {
        why = folder + "/machine.txt names no refresh";
        return false;
    }
    refresh = value;
    return true;
}

// dac.txt: "mask MM", a comment, then "index red green blue" for all 256.
bool read_dac(const std::string& path, DumpedState& state, std::string& why) {
    std::string text;
    if (!read_text(path, text, why)) return false;
    std::istringstream lines(text);
    std::string line;
    unsigned mask = 0;
    // The mask is hexadecimal and must fit the 8 bits of a pixel index.
    if (!std::getline(lines, line) || std::sscanf(line.c_str(), "mask %x", &mask) != 1 ||
        mask > 0xFF) {
        why = path + " does not start with the pixel mask";
        return false;
    }
    state.mask = uint8_t(mask);
    int seen = 0;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        unsigned index = 0, r = 0, g = 0, b = 0;
        // Checked before the store below: the index bounds the write into 768 bytes, and 63 is the
        // most a 6-bit register holds.
        if (std::sscanf(line.c_str(), "%u %u %u %u", &index, &r, &g, &b) != 4 || index > 255 ||
            r > 63 || g > 63 || b > 63) {
            why = path + " has a line that is not a colour register: " + line.substr(0, 40);
            return false;
        }
        // Three bytes per register: register 2 fills bytes 6 to 8.
        state.dac[index * 3] = uint8_t(r);
        state.dac[index * 3 + 1] = uint8_t(g);
        state.dac[index * 3 + 2] = uint8_t(b);
        ++seen;
    }
    if (seen != 256) {
        why = path + " does not hold all 256 colour registers";
        return false;
    }
    return true;
}

}  // namespace

bool list_dumped_frames(const std::string& folder, std::vector<DumpedFrame>& frames,
                        std::string& why) {
    frames.clear();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        unsigned long long number = 0;
        char end = 0;
        // The %c must find nothing: "frame-000012" converts one item and is taken, while
        // "frame-000012.tmp" converts two and is skipped.
        if (std::sscanf(name.c_str(), "frame-%llu%c", &number, &end) != 1) continue;
        DumpedFrame frame{entry.path().string(), number, 0};
        if (!read_refresh(frame.folder, frame.refresh, why)) return false;
        frames.push_back(frame);
    }
    if (error) {
        why = "cannot read " + folder + ": " + error.message();
        return false;
    }
    // Directory order is unspecified, so the frames are sorted by number rather than by name.
    std::sort(frames.begin(), frames.end(),
              [](const DumpedFrame& a, const DumpedFrame& b) { return a.frame < b.frame; });
    return true;
}

bool read_dumped_state(const DumpedFrame& frame, DumpedState& state, std::string& why) {
    // Cleared first, as a state reused from a text mode frame would otherwise keep its old text.
    state.text.clear();
    const std::string text = frame.folder + "/text.txt";
    // The chain stops at the first failure, so `why` names that file. text.txt may be absent; if
    // present it must be readable.
    return read_index_png(frame.folder + "/screen.png", 320, 200, state.pixels, why) &&
           read_dac(frame.folder + "/dac.txt", state, why) &&
           (!std::filesystem::exists(text) || read_text(text, state.text, why));
}

}  // namespace wave_diff
