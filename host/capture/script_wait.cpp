/*
 * Writes a time in nanoseconds as script `wait` statements, in whole refreshes where it divides
 * evenly, else in milliseconds; zero gives no text.
 */
#include "host/capture/script_wait.h"

#include <algorithm>
#include <cstdio>

#include "pc/input_status.h"

namespace host {

namespace {

constexpr uint64_t kRefreshNs = pc::RetraceTiming::kFrameNs;
constexpr uint64_t kLongestWaitNs = 86'400'000'000'000;  // the reader's limit for one wait

std::string one_wait(uint64_t ns) {
    if (ns % kRefreshNs == 0) return "wait " + std::to_string(ns / kRefreshNs) + "\n";
    std::string text = "wait " + std::to_string(ns / 1'000'000);
    if (const uint64_t rest = ns % 1'000'000) {
        char digits[8];
        std::snprintf(digits, sizeof digits, ".%06llu", static_cast<unsigned long long>(rest));
        // 1 500 000 ns leaves 500000, printed as .500000 and cut to .5; `rest` is not zero, so the
        // trimming stops before the point.
        std::string fraction = digits;
        while (fraction.back() == '0') fraction.pop_back();
        text += fraction;
    }
    return text + "ms\n";
}

}  // namespace

std::string wait_statements(uint64_t ns) {
    std::string text;
    while (ns > 0) {
        // 25 hours become a wait of 24 hours and one of 1 hour.
        const uint64_t one = std::min(ns, kLongestWaitNs);
        text += one_wait(one);
        ns -= one;
    }
    return text;
}

}  // namespace host
