// Command lines as users type them: what each one sets, and what each mistake says.
#include "host/launch/program_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pc {
namespace {

const ProgramInfo kInfo{"demo", "Demo", "A demo."};

ParsedCommandLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), "demo");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), kInfo);
}

TEST(ProgramOptions, NoOptionsMeansAsAlways) {
    const ParsedCommandLine r = parse({});
    ASSERT_TRUE(r.options);
    const ProgramOptions& o = *r.options;
    EXPECT_FALSE(o.window.fullscreen);
    EXPECT_FALSE(o.window.width);
    EXPECT_EQ(o.window.scaling, Scaling::Sharp);
    EXPECT_FALSE(o.window.vsync);
    EXPECT_FALSE(o.window.present);
    EXPECT_FALSE(o.window.unpaced);
    EXPECT_TRUE(o.window.screenshot_folder.empty());
    EXPECT_FALSE(o.headless.enabled);
    EXPECT_TRUE(o.record.empty());
    EXPECT_TRUE(o.trace.empty());
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty());
}

struct Good {
    std::vector<std::string> args;
    std::function<bool(const ProgramOptions&)> holds;
    const char* what;
};

TEST(ProgramOptions, GoodCommandLines) {
    const Good cases[] = {
        {{"--fullscreen"}, [](auto& o) { return o.window.fullscreen; }, "full screen"},
        {{"--window", "1280x800"},
         [](auto& o) { return o.window.width == 1280 && o.window.height == 800; },
         "size"},
        {{"--window=640X400"},
         [](auto& o) { return o.window.width == 640 && o.window.height == 400; },
         "X and ="},
        {{"--scaling", "integer"},
         [](auto& o) { return o.window.scaling == Scaling::Integer; },
         "integer"},
        {{"--scaling", "nearest"},
         [](auto& o) { return o.window.scaling == Scaling::Nearest; },
         "nearest"},
        {{"--renderer", "gl"}, [](auto& o) { return o.window.renderer == Renderer::Gl; }, "gl"},
        {{"--renderer", "software", "--look", "crt", "--verbose"},
         [](auto& o) {
             return o.window.renderer == Renderer::Software && o.window.look == Look::Crt &&
                    o.window.verbose;
         },
         "software, crt, verbose"},
        {{"--renderer", "auto", "--look", "plain"},
         [](auto& o) {
             return o.window.renderer == Renderer::Auto && o.window.look == Look::Plain &&
                    !o.window.verbose;
         },
         "auto, plain"},
        {{"--vsync", "on"}, [](auto& o) { return o.window.vsync == true; }, "vsync on"},
        {{"--vsync", "off"}, [](auto& o) { return o.window.vsync == false; }, "vsync off"},
        {{"--present", "machine"},
         [](auto& o) { return o.window.present == Presentation::Machine; },
         "machine"},
        {{"--present", "display"},
         [](auto& o) { return o.window.present == Presentation::Display; },
         "display"},
        {{"--unpaced"}, [](auto& o) { return o.window.unpaced; }, "unpaced"},
        {{},
         [](auto& o) { return o.window.remember && o.window.video == Video::Auto; },
         "defaults"},
        {{"--no-remember"}, [](auto& o) { return !o.window.remember; }, "no remember"},
        {{"--video", "terminal"},
         [](auto& o) { return o.window.video == Video::Terminal; },
         "terminal"},
        {{"--video", "window"},
         [](auto& o) { return o.window.video == Video::Window; },
         "window only"},
        {{"--screenshots", "/tmp/shots"},
         [](auto& o) { return o.window.screenshot_folder == "/tmp/shots"; },
         "dir"},
        {{"--headless"},
         [](auto& o) { return o.headless.enabled && !o.headless.frames && !o.headless.seconds_ns; },
         "headless, no limits"},
        {{"--headless", "--frames", "10"},
         [](auto& o) { return o.headless.frames == 10u; },
         "frames"},
        {{"--headless", "--seconds", "2.5"},
         [](auto& o) { return o.headless.seconds_ns == 2'500'000'000u; },
         "seconds"},
        {{"--headless", "--keys", "wait 70; key + x20; wait 140; key Esc"},
         [](auto& o) {
             return o.headless.keys.steps.size() == 4 && o.headless.keys.steps[1].repeat == 20u;
         },
         "keys"},
        {{"--record", "run.gif"}, [](auto& o) { return o.record == "run.gif"; }, "record"},
        {{"--keys", "mouse 10 20; click"},
         [](auto& o) { return !o.headless.enabled && o.headless.keys.mouse; },
         "keys in the window"},
        {{"--record-format", "mp4", "--record-size", "640x480"},
         [](auto& o) {
             return o.record_format == "mp4" && o.record_size.width == 640 &&
                    o.record_size.height == 480;
         },
         "record format and size"},
        {{},
         [](auto& o) {
             return o.record_format == "gif" && o.record_size.width == 1440 &&
                    o.record_size.height == 1080 && o.shots.empty() && o.save_keys.empty();
         },
         "capture defaults"},
        {{"--save-keys", "k.keys", "--shots", "every 70", "out"},
         [](auto& o) {
             return o.save_keys == "k.keys" && o.shots.every == 70u && o.shots_folder == "out";
         },
         "save keys and shots"},
        {{"--trace", "t.txt"},
         [](auto& o) { return o.trace == "t.txt" && o.trace_kinds == kTraceAll; },
         "trace"},
        {{"--trace", "t.txt", "--trace-filter", "ports,delay"},
         [](auto& o) { return o.trace_kinds == (kTracePorts | kTraceDelays); },
         "filter list"},
        {{"--trace", "t.txt", "--trace-filter", "int"},
         [](auto& o) { return o.trace_kinds == kTraceInterrupts; },
         "filter"},
        {{"--headless", "--record", "a.gif", "--trace", "t", "--frames", "3"},
         [](auto& o) { return o.headless.enabled && o.record == "a.gif" && o.trace == "t"; },
         "together"},
    };
    for (const Good& c : cases) {
        const ParsedCommandLine r = parse(c.args);
        ASSERT_TRUE(r.options) << c.what << ": " << r.err;
        EXPECT_TRUE(c.holds(*r.options)) << c.what;
        EXPECT_TRUE(r.err.empty()) << c.what;
    }
}

struct Bad {
    std::vector<std::string> args;
    const char* says;  // part of the message
};

TEST(ProgramOptions, MistakesPrintTheUsageLineAndExit2) {
    const Bad cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"picture.pcx"}, "picture.pcx"},
        {{"--window", "0x10"}, "WIDTHxHEIGHT"},
        {{"--window", "1280"}, "WIDTHxHEIGHT"},
        {{"--window", "99999x100"}, "WIDTHxHEIGHT"},
        {{"--window", "12a0x800"}, "WIDTHxHEIGHT"},
        {{"--window"}, "--window"},
        {{"--scaling", "blurry"}, "blurry"},
        {{"--vsync", "maybe"}, "maybe"},
        {{"--renderer", "vulkan"}, "vulkan"},
        {{"--look", "vhs"}, "vhs"},
        {{"--headless", "--renderer", "gl"}, "--renderer"},
        {{"--present", "both"}, "both"},
        {{"--video", "sixel"}, "sixel"},
        {{"--headless", "--no-remember"}, "--no-remember"},
        {{"--headless", "--frames", "0"}, "--frames"},
        {{"--headless", "--frames", "many"}, "--frames"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--seconds", "nan"}, "--seconds"},
        {{"--headless", "--seconds", "inf"}, "--seconds"},
        {{"--record-format", "avi"}, "avi"},
        {{"--record-size", "641x480"}, "even sides"},
        {{"--record-size", "10000x480"}, "2 to 8192"},
        {{"--shots", "0", "dir"}, "expected frame numbers"},
        {{"--shots", "1"}, "--shots"},
        {{"--save-keys"}, "--save-keys"},
        {{"--frames", "5"}, "--headless"},
        {{"--seconds", "5"}, "--headless"},
        {{"--headless", "--fullscreen"}, "--fullscreen"},
        {{"--headless", "--unpaced"}, "--unpaced"},
        {{"--trace-filter", "ports"}, "--trace"},
        {{"--trace", "t", "--trace-filter", "io"}, "io"},
        {{"--headless", "--keys", "wait 1;\nkey Foo"}, "line 2, column 5: unknown key 'Foo'"},
        {{"--headless", "--keys", "@/nonexistent/keys.txt"}, "cannot read the key script"},
        {{"--headless", "--keys", "@/dev/zero"}, "/dev/zero: it holds more than 16777216 bytes"},
        {{"--headless", "--keys", "@/"}, "the key script /: it is a folder"},
        {{"--record"}, "--record"},
    };
    for (const Bad& c : cases) {
        const ParsedCommandLine r = parse(c.args);
        EXPECT_FALSE(r.options) << c.says;
        EXPECT_EQ(r.exit_status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("usage: demo [OPTIONS]"), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(ProgramOptions, HelpListsEveryOptionAndTheGifRate) {
    const ParsedCommandLine r = parse({"--help"});
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.err.empty());
    for (const char* option :
         {"--fullscreen",  "--window",       "--scaling", "--renderer",         "--look",
          "--verbose",     "--vsync",        "--present", "--unpaced",          "--screenshots",
          "--headless",    "--keys",         "--frames",  "--seconds",          "--record",
          "--trace",       "--trace-filter", "--version", "50 frames a second", "--record-format",
          "--record-size", "--save-keys",    "--shots",   "mouse X Y",          "key NAME down"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
}

TEST(ProgramOptions, VersionNamesTheProgram) {
    const ParsedCommandLine r = parse({"--version"});
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, std::string("demo ") + program_version() + "\n");
}

}  // namespace
}  // namespace pc
