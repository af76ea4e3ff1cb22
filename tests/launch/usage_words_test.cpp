/*
 * Checks how errors thrown by the CLI11 parser are reworded for the user. A helper builds a small
 * set of options, parses the given arguments and passes the ParseError it catches to in_our_words;
 * the tests compare the resulting text exactly. One test skips the parser and hands over an error
 * it made itself, which must come back unchanged.
 */
#include "host/launch/usage_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The parser's real complaint about `args`, given options shaped like the programs' own.
std::string complaint(std::vector<std::string> args) {
    CLI::App app;
    uint64_t frames = 0;
    double seconds = 0;
    std::string video, filter, trace;
    std::vector<std::string> shots;
    bool headless = false;
    // The bounds and their type show up in the wording: this integer range is said as "a whole
    // number from 1 to 1000000000", the floating one below as "a number from 0.001 to 10000000".
    app.add_option("--frames", frames)->check(CLI::Range(uint64_t{1}, uint64_t{1'000'000'000}));
    app.add_option("--seconds", seconds)->check(CLI::Range(1e-3, 1e7));
    auto* video_opt =
        app.add_option("--video", video)->check(CLI::IsMember({"window", "terminal"}));
    app.add_flag("--headless", headless)->excludes(video_opt);
    app.add_option("--shots", shots)->expected(2);
    auto* trace_opt = app.add_option("--trace", trace);
    app.add_option("--trace-filter", filter)
        ->check(CLI::IsMember({"ports", "int", "delay"}))
        ->needs(trace_opt);
    // CLI11 takes the first element of argv as the program's name, not as an argument. The insert
    // must come before argv is filled, since it moves the strings that the pointers refer to.
    args.insert(args.begin(), "program");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::ParseError& e) {
        return host::in_our_words(e);
    }
    return "(accepted)";
}

TEST(UsageWords, TheParsersComplaintsAreSaidAsOurOwn) {
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{"--frames", "abc"}, "--frames abc: expected a whole number from 1 to 1000000000"},
        {{"--frames", "0"}, "--frames 0: expected a whole number from 1 to 1000000000"},
        {{"--seconds", "x"}, "--seconds x: expected a number from 0.001 to 10000000"},
        {{"--video", "foo"}, "--video foo: expected window or terminal"},
        {{"--trace", "t", "--trace-filter", "zz"},
         "--trace-filter zz: expected ports, int or delay"},
        {{"--frames"}, "--frames needs a value"},
        {{"--shots", "1"}, "--shots needs 2 values, not 1"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"extra"}, "unexpected argument extra"},
        {{"--headless", "--video", "window"}, "--video and --headless are one or the other"},
        {{"--trace-filter", "int"}, "--trace-filter needs --trace"},
    };
    for (const auto& c : cases) {
        const std::string said = complaint(c.args);
        EXPECT_EQ(said, c.said) << c.args[0];
        // "Value" with a capital belongs to the library's own messages; the match is
        // case-sensitive, so "--frames needs a value" passes.
        EXPECT_EQ(said.find("Value"), std::string::npos) << said;
    }
}

TEST(UsageWords, AValueOfAMegabyteIsSaidInTimeAndWhole) {
    // 1 << 20 is 1048576 characters, and the comparison below needs every one of them back.
    const std::string huge(1 << 20, 'w');
    const std::string said = complaint({"--video", huge});
    EXPECT_EQ(said, "--video " + huge + ": expected window or terminal");
}

TEST(UsageWords, OurOwnChecksPassThroughAsTheyAre) {
    const CLI::ValidationError own("--window", "expected WIDTHxHEIGHT in pixels, found 5");
    EXPECT_EQ(host::in_our_words(own), std::string(own.what()));
}

}  // namespace
