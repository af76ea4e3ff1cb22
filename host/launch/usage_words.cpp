#include "host/launch/usage_words.h"

#include <algorithm>
#include <string_view>

namespace host {

namespace {

// Plain string searches, not regular expressions: the message holds what was
// typed, of any length, and must not cost more than a look at each byte.

bool starts(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}
bool ends(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}
bool one_word(std::string_view s) {
    return !s.empty() && s.find(' ') == std::string_view::npos;
}

// "10000000.000000" as "10000000", "0.001000" as "0.001".
std::string plain_number(std::string_view n) {
    if (n.find('.') != std::string_view::npos) {
        while (ends(n, "0")) n.remove_suffix(1);
        if (ends(n, ".")) n.remove_suffix(1);
    }
    return std::string(n);
}

// "window,terminal" as "window or terminal", "a,b,c" as "a, b or c".
std::string choices(std::string_view set) {
    const size_t total = static_cast<size_t>(std::count(set.begin(), set.end(), ',')) + 1;
    std::string out;
    for (size_t i = 0; i < total; ++i) {
        const size_t comma = std::min(set.find(','), set.size());
        if (i > 0) out += i + 1 == total ? " or " : ", ";
        out += set.substr(0, comma);
        set.remove_prefix(std::min(comma + 1, set.size()));
    }
    return out;
}

// What follows "OPTION: " in a message about one option; empty otherwise.
std::string_view about_option(std::string_view what, std::string_view& option) {
    const size_t colon = what.find(": ");
    if (colon == std::string_view::npos || !starts(what, "-") || !one_word(what.substr(0, colon)))
        return {};
    option = what.substr(0, colon);
    return what.substr(colon + 2);
}

}  // namespace

std::string in_our_words(const CLI::ParseError& error) {
    const std::string_view what = error.what();
    std::string_view option;
    const std::string_view rest = about_option(what, option);
    const std::string name(option);

    // CLI::Range: "--frames: Value abc not in range 1 to 1000000000".
    constexpr std::string_view value = "Value ", in_range = " not in range ", to = " to ";
    if (const size_t at = rest.rfind(in_range);
        starts(rest, value) && at != std::string_view::npos) {
        const std::string_view given = rest.substr(value.size(), at - value.size());
        const std::string_view bounds = rest.substr(at + in_range.size());
        if (const size_t between = bounds.find(to); between != std::string_view::npos) {
            const std::string_view low = bounds.substr(0, between);
            const std::string_view high = bounds.substr(between + to.size());
            const bool whole = low.find('.') == std::string_view::npos;
            return name + " " + std::string(given) + ": expected " +
                   (whole ? "a whole number" : "a number") + " from " + plain_number(low) + " to " +
                   plain_number(high);
        }
    }
    // CLI::IsMember: "--video: foo not in {window,terminal}".
    constexpr std::string_view in_set = " not in {";
    if (const size_t at = rest.rfind(in_set); at != std::string_view::npos && ends(rest, "}")) {
        const std::string_view set =
            rest.substr(at + in_set.size(), rest.size() - at - in_set.size() - 1);
        return name + " " + std::string(rest.substr(0, at)) + ": expected " + choices(set);
    }
    // A value missing: "--frames: 1 required UINT:UINT in [1 - 1000000000] missing".
    if (!rest.empty() && ends(rest, " missing") &&
        rest.find(" required ") != std::string_view::npos) {
        const std::string_view count = rest.substr(0, rest.find(' '));
        return name + " needs " + (count == "1" ? "a value" : std::string(count) + " values");
    }
    // "--shots: At least 2 required but received 1".
    constexpr std::string_view at_least = "At least ", but = " required but received ";
    if (const size_t at = rest.find(but); starts(rest, at_least) && at != std::string_view::npos)
        return name + " needs " + std::string(rest.substr(at_least.size(), at - at_least.size())) +
               " values, not " + std::string(rest.substr(at + but.size()));
    // "The following argument(s) were not expected: --bogus extra".
    for (const std::string_view head : {"The following argument was not expected: ",
                                        "The following arguments were not expected: "}) {
        if (!starts(what, head)) continue;
        const std::string_view words = what.substr(head.size());
        return (starts(words, "-") ? "unknown option " : "unexpected argument ") +
               std::string(words);
    }
    // "--video excludes --headless", "--trace-filter requires --trace".
    for (const auto& [verb, ours] :
         {std::pair<std::string_view, std::string_view>{" excludes ", " are one or the other"},
          {" requires ", ""}}) {
        const size_t at = what.find(verb);
        if (at == std::string_view::npos) continue;
        const std::string_view a = what.substr(0, at), b = what.substr(at + verb.size());
        if (!one_word(a) || !one_word(b)) continue;
        if (ours.empty()) return std::string(a) + " needs " + std::string(b);
        return std::string(a) + " and " + std::string(b) + std::string(ours);
    }
    return std::string(what);  // already ours (the options' own checks) or one we have no words for
}

}  // namespace host
