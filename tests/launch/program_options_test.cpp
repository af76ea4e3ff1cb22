// Command lines as users type them: what each one sets, and what each mistake says.
#include "host/launch/program_options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/write_blame.h"
#include "tests/files/scratch_folder.h"

namespace host {
namespace {

// Hands made-up command lines and a hand-filled Environment to parse_command_line and checks the
// three ways it can end: options to run with, text in out with status 0, or a message in err with
// status 2. Tables drive much of it, a row holding the arguments and either a predicate on the
// options or a piece of the message. The settings file comes in as a second step: parse first,
// point settings_path at a file the test wrote, then call fold_window_settings, which fills what
// the command line left open. The name "demo" given here turns up again in the expected usage line
// and message prefixes.
const ProgramInfo kInfo{"demo", "Demo", "A demo."};

// Built by hand, so a test that cares about a variable sets just that field and the others keep
// their defaults, whatever is exported in the shell that runs the tests.
Environment with_home() {
    Environment env;
    env.home = "/home/u";
    return env;
}

// Takes the arguments by value because the program's name has to go in front as argv[0]; the
// tables can then list just what a user types after it.
ParsedCommandLine parse(std::vector<std::string> args, const Environment& env = with_home()) {
    args.insert(args.begin(), "demo");
    // These pointers reach into the strings of args, so the insert above has to come first:
    // growing the vector afterwards could move the strings and leave the pointers dangling. No
    // null pointer closes the array; the count passed along is its only end.
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return parse_command_line(static_cast<int>(argv.size()), argv.data(), kInfo, env);
}

TEST(ProgramOptions, NoOptionsMeansAsAlways) {
    const ParsedCommandLine r = parse({});
    // An ASSERT, not an EXPECT: the next line dereferences the optional, which is undefined when
    // the parse was refused, so the test has to stop here.
    ASSERT_TRUE(r.options);
    const ProgramOptions& o = *r.options;
    EXPECT_FALSE(o.window.fullscreen);
    // Unset, not zero. The width is an optional, and the empty state is what lets
    // fold_window_settings tell "not said" from a size given on the command line.
    EXPECT_FALSE(o.window.width);
    EXPECT_EQ(o.window.scaling, Scaling::Sharp);
    EXPECT_FALSE(o.window.vsync);
    EXPECT_FALSE(o.window.present);
    EXPECT_FALSE(o.run.unpaced);
    EXPECT_TRUE(o.window.screenshot_folder.empty());
    EXPECT_EQ(o.host, HostKind::Auto);
    EXPECT_TRUE(o.window_only.empty());
    EXPECT_TRUE(o.notes.empty());
    EXPECT_TRUE(o.settings_notes.empty());
    EXPECT_TRUE(o.record.empty());
    EXPECT_TRUE(o.trace.empty());
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty());
}

TEST(ProgramOptions, BlameIsOffUnlessAskedAndRefusedInOneLineWhereItCannotRun) {
    EXPECT_FALSE(parse({}).options->run.blame);
    const ParsedCommandLine r = parse({"--blame"});
    // Which half runs depends on the machine. Where the feature is supported the option must
    // simply be taken; elsewhere it is a refusal with status 2, like other mistakes.
    if (pc::WriteBlame::supported()) {
        ASSERT_TRUE(r.options) << r.err;
        EXPECT_TRUE(r.options->run.blame);
    } else {
        EXPECT_FALSE(r.options);
        EXPECT_EQ(r.exit_status, 2);
        // Counts the newlines in the message, so a refusal that ran on to a second finished line
        // would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// One accepted command line. The predicate gets the options as const, so the generic lambdas in
// the table can look but not change, and the last field is the label printed when a row fails.
struct Good {
    std::vector<std::string> args;
    std::function<bool(const ProgramOptions&)> holds;
    const char* what;
};

TEST(ProgramOptions, GoodCommandLines) {
    // A value may follow as its own word or after an equals sign, and the size takes a capital X
    // as well as a small one. The key script row has four statements, and "key + x20" is the
    // second, so steps[1] carries the repeat of 20. Seconds are kept in whole nanoseconds: 2.5
    // becomes 2'500'000'000.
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
        {{"--unpaced"}, [](auto& o) { return o.run.unpaced && o.window.unpaced; }, "unpaced"},
        {{}, [](auto& o) { return o.window.remember && o.host == HostKind::Auto; }, "defaults"},
        {{"--no-remember"}, [](auto& o) { return !o.window.remember; }, "no remember"},
        {{"--video", "terminal"}, [](auto& o) { return o.host == HostKind::Terminal; }, "terminal"},
        {{"--video", "window"}, [](auto& o) { return o.host == HostKind::Window; }, "window only"},
        {{"--screenshots", "/tmp"},
         [](auto& o) { return o.window.screenshot_folder == "/tmp"; },
         "dir"},
        {{"--headless"},
         [](auto& o) { return o.host == HostKind::Headless && !o.run.frames && !o.run.seconds_ns; },
         "headless, no limits"},
        // Keys and ends for every host, the window's and the terminal's too.
        {{"--frames", "10"}, [](auto& o) { return o.run.frames == 10u; }, "frames"},
        {{"--video", "terminal", "--seconds", "2.5"},
         [](auto& o) { return o.run.seconds_ns == 2'500'000'000u; },
         "seconds"},
        {{"--keys", "wait 70; key + x20; wait 140; key Esc"},
         [](auto& o) { return o.run.keys.steps.size() == 4 && o.run.keys.steps[1].repeat == 20u; },
         "keys"},
        {{"--headless", "--unpaced"}, [](auto& o) { return o.run.unpaced; }, "headless unpaced"},
        // Window options are taken here and refused later where no window is shown.
        {{"--headless", "--fullscreen", "--window", "800x600"},
         [](auto& o) {
             // The list holds the option names without their values, in the order typed: "800x600"
             // is not in it. That is what a later refusal needs to name the options that have no
             // window to act on.
             return o.window_only == std::vector<std::string>{"--fullscreen", "--window"};
         },
         "window options named"},
        {{"--record", "run.gif"}, [](auto& o) { return o.record == "run.gif"; }, "record"},
        {{"--keys", "mouse 10 20; click"},
         [](auto& o) { return o.host != HostKind::Headless && o.run.keys.mouse; },
         "keys in the window"},
        {{"--record-format", "mp4", "--record-size", "640x480"},
         [](auto& o) {
             return o.record_format == "mp4" && o.record_size.width == 640 &&
                    o.record_size.height == 480;
         },
         "record format and size"},
        {{"--record-format", "apng"},
         [](auto& o) { return o.record_format == "apng"; },
         "F10 records an animated PNG"},
        {{"--record-format", "png"},
         [](auto& o) { return o.record_format == "png"; },
         "F10 records an animated PNG named .png"},
        {{},
         [](auto& o) {
             // With nothing said, F10 records a GIF of 1440 by 1080. Both sides are even and
             // inside the limits that --record-size is held to in the table of mistakes below.
             return o.record_format == "gif" && o.record_size.width == 1440 &&
                    o.record_size.height == 1080 && o.shots.empty() && o.save_keys.empty();
         },
         "capture defaults"},
        {{"--save-keys", "k.keys", "--shots", "every 70", "/tmp"},
         [](auto& o) {
             // --shots takes two words, the frame list and the folder, and "every 70" is a single
             // argument here as it would be when quoted in a shell. The folder has to exist
             // already, or the line would be refused, hence /tmp.
             return o.save_keys == "k.keys" && o.shots.every == 70u && o.shots_folder == "/tmp";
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
         [](auto& o) {
             return o.host == HostKind::Headless && o.record == "a.gif" && o.trace == "t";
         },
         "together"},
        // Going back and after the fact: --goto opens the window paused there.
        {{"--goto", "4200"},
         [](auto& o) {
             // The refresh number is stored twice, for the run and for the window, and both must
             // agree. window_only stays empty, so --goto is not counted as a window's option and
             // can go with --headless, as the next row does. A state_fd of -1 means that no
             // descriptor was given.
             return o.goto_refresh == 4200u && o.window.goto_refresh == 4200u && o.window.paused &&
                    o.window_only.empty() && o.state_fd == -1;
         },
         "goto"},
        {{"--headless", "--goto", "0", "--state-fd", "4"},
         [](auto& o) { return o.goto_refresh == 0u && o.state_fd == 4; },
         "goto's state to a descriptor"},
        {{"--record", "a.mkv", "--record-from", "700"},
         [](auto& o) { return o.record_from == 700u; },
         "record from"},
        {{"--keep-last", "90s"},
         [](auto& o) {
             // The trailing s is optional: "90s" gives 90 times 10^9 nanoseconds, and the rows
             // after this one leave it out. Unlike --goto, this option is listed in window_only.
             return o.keep_last_ns == 90'000'000'000u && o.window_only.size() == 1 &&
                    o.window_only[0] == "--keep-last";
         },
         "keep last, a window's option"},
        {{"--keep-last", "2.5"},
         [](auto& o) { return o.keep_last_ns == 2'500'000'000u; },
         "keep last, a fraction"},
        {{"--keep-last", "3600"},
         [](auto& o) { return o.keep_last_ns == 3'600'000'000'000u; },
         "keep last, an hour"},
        {{"--headless", "--break", "dac", "0..15", "--break=port 3C9", "--frames", "3"},
         [](auto& o) {
             // --break gathers the words up to the next option and joins them with a space, so
             // "dac" and "0..15" read back as "dac 0..15", the same form as the one-word "port
             // 3C9". A second --break adds a watchpoint and does not replace the first, and
             // --frames after it is still read as an option.
             return o.breaks.size() == 2 && o.breaks[0].text() == "dac 0..15" &&
                    o.breaks[1].text() == "port 3C9" && o.run.frames == 3u;
         },
         "two watchpoints, in words or in one"},
        {{"--break", "write", "A000:7D00+320", "changes", "--break", "block virtualscreen"},
         [](auto& o) {
             // Three words make one watchpoint here, the condition "changes" included. In the
             // second, the word after "block" is kept apart as the block's name.
             return o.breaks.size() == 2 && o.breaks[0].text() == "write A000:7D00+320 changes" &&
                    o.breaks[1].block == "virtualscreen";
         },
         "a condition, and a name"},
    };
    // Each row is parsed from scratch, so an option set by one row cannot leak into the next.
    for (const Good& c : cases) {
        const ParsedCommandLine r = parse(c.args);
        // Stops the whole test at the first refused row, because the predicate below needs options
        // to look at. The label and the parser's own message say which row it was.
        ASSERT_TRUE(r.options) << c.what << ": " << r.err;
        EXPECT_TRUE(c.holds(*r.options)) << c.what;
        // An accepted line must also be a quiet one: a warning printed next to good options would
        // fail here.
        EXPECT_TRUE(r.err.empty()) << c.what;
    }
}

// One refused command line. The text is looked for as a substring, so a row pins down what the
// user needs to see, such as the bad value, the option or the limits, and leaves the remaining
// wording free.
struct Bad {
    std::vector<std::string> args;
    const char* says;  // part of the message
};

TEST(ProgramOptions, MistakesPrintTheUsageLineAndExit2) {
    // Some rows pass one check to fail another. 4096x4096 has both sides within 2 to 4096, but its
    // 16,777,216 pixels exceed the 12,582,912 of 4096x3072. A000:FFFF+2 starts on the last byte of
    // a 64 KB segment and needs one more. "key Foo" is faulted at column 5, where Foo starts after
    // "key ". /dev/zero has no end, so that row finishes only because the reader gives up past
    // 16777216 bytes.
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
        {{"--present", "both"}, "both"},
        {{"--text-screen", "both"}, "both"},
        {{"--video", "sixel"}, "sixel"},
        {{"--headless", "--video", "window"}, "--video"},
        {{"--headless", "--frames", "0"}, "--frames"},
        {{"--headless", "--frames", "many"}, "--frames"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--seconds", "nan"}, "--seconds"},
        {{"--headless", "--seconds", "inf"}, "--seconds"},
        {{"--record-format", "avi"}, "avi"},
        {{"--record-size", "641x480"}, "even sides"},
        {{"--record-size", "10000x480"}, "2 to 4096"},
        // Sides the encoder cannot hold: the limit and its reason in the message.
        {{"--record-size", "0x0"}, "even sides from 2 to 4096 and at most 4096x3072 pixels"},
        {{"--record-size", "8192x8192"}, "130 bytes a pixel"},
        {{"--record-size", "4096x4096"}, "at most 4096x3072 pixels"},
        {{"--shots", "0", "dir"}, "expected frame numbers"},
        {{"--shots", "1"}, "--shots"},
        {{"--save-keys"}, "--save-keys"},
        {{"--trace-filter", "ports"}, "--trace"},
        {{"--trace", "t", "--trace-filter", "io"}, "io"},
        {{"--headless", "--keys", "wait 1;\nkey Foo"}, "line 2, column 5: unknown key 'Foo'"},
        {{"--headless", "--keys", "@/nonexistent/keys.txt"}, "cannot read the key script"},
        {{"--headless", "--keys", "@/dev/zero"}, "/dev/zero: it holds more than 16777216 bytes"},
        {{"--headless", "--keys", "@/"}, "the key script /: it is a folder"},
        {{"--record"}, "--record"},
        {{"--headless", "--state-fd", "4"}, "--state-fd"},
        {{"--headless", "--goto", "1", "--state-fd", "2"}, "--state-fd"},
        {{"--goto", "-5"}, "--goto"},
        {{"--record-from", "70"}, "--record-from needs --record FILE"},
        {{"--keep-last", "0"}, "--keep-last: expected seconds from 1 to 3600"},
        {{"--keep-last", "3601s"}, "--keep-last: expected seconds"},
        {{"--keep-last", "1m"}, "found 1m"},
        {{"--keep-last", "nan"}, "--keep-last"},
        {{"--keep-last", "1e3"}, "--keep-last"},
        {{"--break"}, "--break"},
        {{"--break", "dac", "0..300"}, "--break dac 0..300: expected a register or a range"},
        {{"--break", "port", "3C9", "--break", "memory 1"}, "--break memory 1: expected dac"},
        {{"--break", "write", "A000:FFFF+2"}, "past the end of the segment"},
    };
    for (const Bad& c : cases) {
        // Options that lean on another one are refused when it is missing: --trace-filter without
        // --trace, --state-fd without --goto, --record-from without --record. The rows leave the
        // partner out on purpose, so adding it for tidiness would turn them into good lines.
        const ParsedCommandLine r = parse(c.args);
        EXPECT_FALSE(r.options) << c.says;
        EXPECT_EQ(r.exit_status, 2) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The usage line comes on top of the specific message, not in place of it, and carries the
        // name from kInfo.
        EXPECT_NE(r.err.find("usage: demo [OPTIONS]"), std::string::npos) << r.err;
        // Mistakes go to err alone, so a script that reads the program's standard output gets
        // nothing from a refused line.
        EXPECT_TRUE(r.out.empty());
    }
}

// Every folder a run writes into is there before the run starts: a missing
// one is refused at once (status 2), not at the first shot of a long run.
class OutputFolders : public host::files::test::ScratchFolder {};

// The scratch folder is given one folder and one plain file, and the rows name these, or paths
// that are not there. at() turns a name into its path inside the scratch folder.
TEST_F(OutputFolders, AFolderThatIsNotThereIsRefusedBeforeTheRun) {
    ASSERT_EQ(::mkdir(at("shots").c_str(), 0755), 0);
    // A file standing where a folder is wanted, tried both as the folder itself for --shots and as
    // the parent in plain/run.gif. Both exist as names, so a check for mere existence would let
    // them through.
    put(at("plain"), "a file");
    struct Case {
        std::vector<std::string> args;
        const char* says;  // empty: accepted
    };
    // --dump-state is more lenient than --shots: its last folder may be missing, since it is made
    // at the first dump, but the one above must exist. So made-at-the-first-dump/ passes and a/b/c
    // does not, as a/b is missing. /dev/full is accepted although writes to it fail for lack of
    // space: the check looks at where the file goes, not at whether the data will fit.
    const Case cases[] = {
        {{"--shots", "every 50", at("shots")}, ""},
        {{"--shots", "every 50", at("nosuch/")}, "--shots: there is no folder "},
        {{"--shots", "1", at("plain")}, "--shots: "},
        {{"--dump-state", "1", at("shots")}, ""},
        {{"--dump-state", "1", at("made-at-the-first-dump/")}, ""},
        {{"--dump-state", "1", at("a/b/c")}, "--dump-state: there is no folder "},
        {{"--screenshots", at("shots")}, ""},
        {{"--screenshots", at("nosuch")}, "--screenshots: there is no folder "},
        {{"--record", at("nosuch/run.gif")}, "--record: there is no folder "},
        {{"--record", at("plain/run.gif")}, "--record: "},
        {{"--trace", at("nosuch/t.txt")}, "--trace: there is no folder "},
        {{"--save-keys", at("nosuch/k.keys")}, "--save-keys: there is no folder "},
        {{"--record", "/dev/full", "--trace", at("t.txt")}, ""},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine r = parse(c.args);
        // An empty text marks a row that must be accepted. It has to be handled apart and skipped,
        // because the checks below expect a refusal.
        if (*c.says == '\0') {
            EXPECT_TRUE(r.options) << c.args.back() << ": " << r.err;
            continue;
        }
        EXPECT_FALSE(r.options) << c.args.back();
        EXPECT_EQ(r.exit_status, 2) << c.args.back();
        // rfind with position 0 can match only at the very start, so this is a "begins with" test:
        // the message must open with the program's name and the option at fault, not just mention
        // them somewhere.
        EXPECT_EQ(r.err.rfind(std::string("demo: ") + c.says, 0), 0u) << r.err;
    }
    // Nothing is made by the check itself: the dump's folder comes at its first frame.
    EXPECT_EQ(entries(), (std::vector<std::string>{"plain", "shots"}));
}

TEST_F(OutputFolders, AFolderThatCannotBeWrittenIsSaidAsSuch) {
    // Permission bits do not hold root back, so under root the folder below would count as
    // writable and the refusal would not come.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    // Mode 0555 lets the folder be listed and entered but not written. It exists, so the message
    // must differ from the one for a missing folder.
    ASSERT_EQ(::mkdir(at("locked").c_str(), 0555), 0);
    const ParsedCommandLine r = parse({"--shots", "1", at("locked")});
    EXPECT_FALSE(r.options);
    EXPECT_NE(r.err.find("cannot use the folder"), std::string::npos) << r.err;
}

// Bytes from files and the environment come back escaped and bounded: an
// ESC in a value never reaches the user's terminal, a file's contents are
// not repeated.
class ShownBytes : public host::files::test::ScratchFolder {};

TEST_F(ShownBytes, FilesAndTheEnvironmentAreShownEscapedAndNotEchoed) {
    // A file given by mistake whose first word starts no key statement. The message may give its
    // path and the position, but not its text. As the path is part of the message, the scratch
    // folder's own path must not contain "root" either.
    put(at("passwords"), "root:x:0:0:root:/root:/bin/bash\n");
    put(at("typo.keys"), "wait 1\nkey \x1b[31mX\n");
    // The length is given by hand, so exactly 8 bytes go into the file whatever their values. One
    // of them is a raw ESC, which must not come back in the message.
    put(at("picture.pcx"), std::string("\x0a\x05\x01\x08\x1b[2J", 8));
    struct Case {
        std::vector<std::string> args;
        // The first must be in the message and the second nowhere in it. Both are std::string
        // because some expected texts are put together from scratch paths at run time.
        std::string says, never;
    };
    const Case cases[] = {
        {{"--keys", "@" + at("passwords")},
         at("passwords") + " is not a key script: line 1, column 1 starts no statement",
         "root"},
        {{"--keys", "@" + at("picture.pcx")}, " is not a key script", "\x1b"},
        {{"--keys", "@" + at("typo.keys")}, "line 2, column 5: unknown key '\\x1b[31mX'", "\x1b"},
        {{"--keys", "key \x1b[31m"}, "'\\x1b[31m'", "\x1b"},
        {{"--video", "\x1b[31m"}, "\\x1b[31m", "\x1b"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine r = parse(c.args);
        EXPECT_FALSE(r.options) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(c.never), std::string::npos) << r.err;
        for (size_t line = 0; line < r.err.size(); line = r.err.find('\n', line) + 1)
            EXPECT_EQ(r.err.compare(line, 6, "demo: "), 0) << "every line names the program:\n"
                                                           << r.err;
    }
    Environment env = with_home();
    // Both dangers in one value: an ESC near the front and a hundred letters behind it. The note
    // must show the ESC written out and cut the value short with three dots well before the x's
    // end.
    env.pc_video = "\x1b[31mred" + std::string(100, 'x');
    const ParsedCommandLine r = parse({}, env);
    // A bad value in the environment is no reason to refuse the run, unlike the same value after
    // --video: the options are there and the complaint travels in notes.
    ASSERT_TRUE(r.options);
    // Stops the test unless there is exactly one note, since the next line takes a reference to
    // the first.
    ASSERT_EQ(r.options->notes.size(), 1u);
    const std::string& said = r.options->notes[0];
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_NE(said.find("PC_VIDEO=\\x1b[31mredxxxxxxxxxxxx...: it is window or terminal"),
              std::string::npos)
        << said;
}

TEST(ProgramOptions, HelpIsWrittenForPeople) {
    const ParsedCommandLine r = parse({"--help"});
    // Asking for help leaves the options empty just as a mistake does, so a caller has to look at
    // exit_status to tell the two apart: 0 here, 2 there.
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.err.empty());
    // Every option the parser takes is explained, and so are the environment and the settings.
    for (const char* item :
         {"--fullscreen", "--window",        "--scaling",      "--renderer",
          "--look",       "--verbose",       "--vsync",        "--present",
          "--unpaced",    "--screenshots",   "--no-remember",  "--video",
          "--headless",   "--keys",          "--frames",       "--seconds",
          "--record",     "--trace",         "--trace-filter", "--help",
          "--version",    "--record-format", "--record-size",  "--save-keys",
          "--shots",      "--paused",        "--dump-state",   "--goto",
          "--state-fd",   "--record-from",   "--keep-last",    "Shift+F10",
          "mouse X Y",    "key NAME down",   "PC_VIDEO",       "PC_UNPACED",
          "PC_PRESENT",   "PC_VSYNC",        "window.ini",     "50 frames a second",
          "Exit status"}) {
        EXPECT_NE(r.out.find(item), std::string::npos) << item;
    }
    EXPECT_NE(r.out.find("--text-screen MODE"), std::string::npos);
    // Short lines, none of the parser's own noise.
    size_t start = 0;
    // Walks the text line by line. For "ab\ncd" it takes "ab", moves start to 3, finds no further
    // newline, takes "cd" and sets start to the size, which ends the loop. With no newline found,
    // the length passed to substr is far too large, but substr stops at the end of the text.
    while (start < r.out.size()) {
        const size_t end = r.out.find('\n', start);
        const std::string line = r.out.substr(start, end - start);
        EXPECT_LE(line.size(), 80u) << line;
        start = end == std::string::npos ? r.out.size() : end + 1;
    }
    // The search minds capitals and covers the whole text, so --text-screen passes, while a help
    // sentence that starts with "Needs" would fail.
    for (const char* noise : {"Excludes", "Needs", "TEXT", "{", "REQUIRED"})
        EXPECT_EQ(r.out.find(noise), std::string::npos) << noise;
    EXPECT_EQ(parse({"-h"}).out, r.out);
}

TEST(ProgramOptions, AProgramsOwnOptionsAreReadAndListedFirst) {
    // The option added below holds a pointer to this string and the parser writes the value
    // through it, so the string has to outlive the parses. The starting text shows whether it was
    // touched.
    std::string picture = "as it was";
    // A copy, so the extra option stays out of kInfo and the other tests; the last check of this
    // test relies on that.
    ProgramInfo info = kInfo;
    info.options.push_back({"--picture", "FILE", "wave FILE instead", &picture});
    // Does what parse() does, but with this test's own info, which parse() has no way to take. It
    // captures by reference, so it must not outlive info.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "demo");
        std::vector<const char*> argv;
        for (const auto& a : args) argv.push_back(a.c_str());
        return parse_command_line(static_cast<int>(argv.size()), argv.data(), info, with_home());
    };
    const struct {
        std::vector<std::string> args;
        bool ok;
        std::string picture;
    } cases[] = {
        {{}, true, "as it was"},
        {{"--picture", "a b.pcx"}, true, "a b.pcx"},
        {{"--picture=x.pcx", "--headless"}, true, "x.pcx"},
        {{"--picture"}, false, "as it was"},
        {{"--pictures", "x"}, false, "as it was"},
    };
    for (const auto& c : cases) {
        // Each row starts from the same text. Without this, "a b.pcx" from one row would still be
        // there in the next, and a row that expects an untouched string could not be told from one
        // that wrote to it.
        picture = "as it was";
        const ParsedCommandLine r = run(c.args);
        EXPECT_EQ(r.options.has_value(), c.ok) << c.args.size() << r.err;
        // The string is compared for accepted lines alone; what it holds after a refusal is not
        // checked.
        if (c.ok) {
            EXPECT_EQ(picture, c.picture);
        }
    }
    const std::string help = run({"--help"}).out;
    // Matches the whole line, so the column where the explanation starts is fixed too, and a
    // change to the help's layout has to be made here as well.
    const size_t own = help.find("  --picture FILE        wave FILE instead\n");
    EXPECT_NE(own, std::string::npos) << help;
    EXPECT_LT(own, help.find("--video")) << "before the launcher's own";
    EXPECT_EQ(parse({"--help"}).out.find("--picture"), std::string::npos) << "only that program's";
}

TEST(ProgramOptions, TheEnvironmentFillsWhatTheCommandLineLeftOpen) {
    Environment env = with_home();
    env.pc_video = "terminal";
    env.pc_unpaced = "1";
    env.pc_present = "display";
    env.pc_vsync = "off";
    // No arguments at all, so the values checked below can only have come from the environment.
    const ParsedCommandLine from_env = parse({}, env);
    ASSERT_TRUE(from_env.options);
    EXPECT_EQ(from_env.options->host, HostKind::Terminal);
    EXPECT_TRUE(from_env.options->run.unpaced);
    EXPECT_EQ(from_env.options->window.present, Presentation::Display);
    EXPECT_EQ(from_env.options->window.vsync, false);
    Environment picture = with_home();
    picture.pc_terminal_pixels = "sixels";
    picture.pc_terminal_colours = "256";
    const ParsedCommandLine drawn = parse({}, picture);
    EXPECT_EQ(drawn.options->terminal_pixels, "sixels");
    EXPECT_EQ(drawn.options->terminal_colours, "256");

    // The same environment with three of its settings contradicted on the command line: each must
    // come out as typed.
    const ParsedCommandLine both =
        parse({"--video", "window", "--present", "machine", "--vsync", "on"}, env);
    ASSERT_TRUE(both.options);
    EXPECT_EQ(both.options->host, HostKind::Window) << "the command line wins";
    EXPECT_EQ(both.options->window.present, Presentation::Machine);
    EXPECT_EQ(both.options->window.vsync, true);

    // A value outside its set: one line each, and ignored.
    Environment odd = with_home();
    // Three values outside their sets must give three notes and leave the defaults standing. The
    // notes are checked by position, with PC_VIDEO first and the very long PC_VSYNC second.
    odd.pc_video = "sixel";
    odd.pc_vsync = std::string(10'000, 'x');
    odd.pc_terminal_pixels = "ascii";
    const ParsedCommandLine ignored = parse({}, odd);
    ASSERT_TRUE(ignored.options);
    EXPECT_EQ(ignored.options->host, HostKind::Auto);
    EXPECT_EQ(ignored.options->terminal_pixels, "");
    ASSERT_EQ(ignored.options->notes.size(), 3u);
    EXPECT_NE(ignored.options->notes[0].find("PC_VIDEO=sixel"), std::string::npos);
    // The value alone is 10,000 characters, so a note under 80 proves that it was cut.
    EXPECT_LT(ignored.options->notes[1].size(), 80u) << "a long value is not echoed whole";
}

TEST(ProgramOptions, SettingsOutsideTheLimitsAreSaidOnceAndTheDefaultsUsed) {
    // A writable array, not a pointer to a literal, because mkdtemp puts the folder's real name
    // over the X's in place.
    char folder[] = "/tmp/settings-fold-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/window.ini";
    struct Case {
        const char* file;
        // Empty means that the field must still be unset after the file was read, which is how a
        // refused value is told from one that was taken.
        std::optional<int> width, x;
        size_t notes;
        const char* says;
    } cases[] = {
        {"[window]\nwidth = 800\nheight = 600\nx = 10\ny = 20\n", 800, 10, 0, ""},
        // Once too large, every later start would fail on it.
        {"[window]\nwidth = 65536\nheight = 600\n", std::nullopt, std::nullopt, 1, "width = 65536"},
        {"[window]\nwidth = 800\nheight = 600\nx = -40000\ny = 5\n", 800, std::nullopt, 1,
         "x = -40000"},
        {"[window]\nwidth = lots\n", std::nullopt, std::nullopt, 1, "line 2"},
    };
    for (const Case& c : cases) {
        // The stream is a temporary: it empties the file, writes the row's text and closes at the
        // end of this statement, so the content is on disk before fold_window_settings reads it.
        std::ofstream(path) << c.file;
        ParsedCommandLine r = parse({});
        ASSERT_TRUE(r.options);
        ProgramOptions& o = *r.options;
        // Replaces whatever path the parse left here, so the test reads its own file. It has to be
        // set before the fold.
        o.settings_path = path;
        fold_window_settings(o);
        EXPECT_EQ(o.window.width, c.width) << c.file;
        // A bad position does not cost the good size: in the row with x = -40000 the width of 800
        // is still taken while x stays unset.
        EXPECT_EQ(o.window.x, c.x) << c.file;
        ASSERT_EQ(o.settings_notes.size(), c.notes) << c.file;
        if (c.notes) {
            EXPECT_NE(o.settings_notes[0].find(c.says), std::string::npos) << o.settings_notes[0];
        }
    }
    // The command line wins over the file.
    std::ofstream(path) << "[window]\nwidth = 800\nheight = 600\nrecord_format = mkv\n";
    ParsedCommandLine r = parse({"--window", "640x480", "--record-format", "mp4"});
    r.options->settings_path = path;
    fold_window_settings(*r.options);
    EXPECT_EQ(r.options->window.width, 640);
    EXPECT_EQ(r.options->record_format, "mp4");
    // What F10 records comes from the file where the command line says nothing.
    ParsedCommandLine plain = parse({});
    plain.options->settings_path = path;
    fold_window_settings(*plain.options);
    EXPECT_EQ(plain.options->record_format, "mkv");
    for (const char* format : {"png", "apng"}) {
        std::ofstream(path) << "[window]\nrecord_format = " << format << "\n";
        ParsedCommandLine animated = parse({});
        animated.options->settings_path = path;
        fold_window_settings(*animated.options);
        // Each of the two names is kept as written; neither is turned into the other.
        EXPECT_EQ(animated.options->record_format, format);
        EXPECT_TRUE(animated.options->settings_notes.empty()) << format;
    }

    // A path that is no regular file is said once and never written again:
    // the run forgets it, so its end neither says it again nor waits on it.
    std::remove(path.c_str());
    // The name must be free before this call, since mkfifo fails on an existing path. A pipe makes
    // a hard case: a plain open for reading would wait until someone writes, and nobody does here,
    // so a fold that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    ParsedCommandLine fifo = parse({});
    fifo.options->settings_path = path;
    fold_window_settings(*fifo.options);
    EXPECT_EQ(fifo.options->settings_path, "");
    ASSERT_EQ(fifo.options->settings_notes.size(), 1u);
    EXPECT_NE(fifo.options->settings_notes[0].find("will not be saved there"), std::string::npos);
    // The pipe has to go first, because rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
}

// The sound is on unless asked off: the command line over the settings file
// over on; a bad value in the file leaves it on (and is said).
TEST(ProgramOptions, TheSoundIsOnUnlessAskedOff) {
    char folder[] = "/tmp/settings-audio-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/window.ini";
    // Each way of asking is tried alone, then the command line against a file that says the
    // opposite, in both directions. The last row has a value that is neither on nor off and must
    // leave the sound on.
    const struct Case {
        std::vector<std::string> args;
        const char* file;  // null: none
        bool audio;
    } cases[] = {
        {{}, nullptr, true},
        {{"--audio", "off"}, nullptr, false},
        {{"--audio", "on"}, nullptr, true},
        {{}, "[window]\naudio = off\n", false},
        {{}, "[window]\naudio = on\n", true},
        {{"--audio", "on"}, "[window]\naudio = off\n", true},
        {{"--audio", "off"}, "[window]\naudio = on\n", false},
        {{}, "[window]\naudio = loud\n", true},
    };
    for (const Case& c : cases) {
        // Clears the file left by the row before. A row without a file then points at a path that
        // does not exist, which must count as nothing said and not as an error.
        std::remove(path.c_str());
        if (c.file != nullptr) std::ofstream(path) << c.file;
        ParsedCommandLine r = parse(c.args);
        ASSERT_TRUE(r.options);
        r.options->settings_path = path;
        fold_window_settings(*r.options);
        EXPECT_EQ(r.options->run.audio, c.audio)
            << (c.args.empty() ? "" : c.args[1]) << " / " << (c.file ? c.file : "no file");
    }
    std::remove(path.c_str());
    rmdir(folder);
}

// Text mode is where someone sees it: the terminal a command was typed in,
// else the window; the command line over the settings file over auto.
TEST(ProgramOptions, TheTextScreenGoesWhereItIsSeen) {
    char folder[] = "/tmp/settings-text-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/window.ini";
    // Whether standard output is a terminal is a column of the table and is handed over as an
    // argument, so both answers can be tried wherever the tests run.
    const struct Case {
        std::vector<std::string> args;
        const char* file;  // null: none
        bool stdout_is_terminal;
        bool in_window;
    } cases[] = {
        {{}, nullptr, true, false},
        {{}, nullptr, false, true},
        {{"--text-screen", "auto"}, nullptr, true, false},
        {{"--text-screen", "auto"}, nullptr, false, true},
        {{"--text-screen", "window"}, nullptr, true, true},
        {{"--text-screen", "window"}, nullptr, false, true},
        {{"--text-screen", "terminal"}, nullptr, true, false},
        {{"--text-screen", "terminal"}, nullptr, false, false},
        {{}, "[window]\ntext_screen = window\n", true, true},
        {{}, "[window]\ntext_screen = terminal\n", false, false},
        {{}, "[window]\ntext_screen = auto\n", false, true},
        {{"--text-screen", "terminal"}, "[window]\ntext_screen = window\n", false, false},
        {{"--text-screen", "auto"}, "[window]\ntext_screen = window\n", true, false},
        {{}, "[window]\ntext_screen = sideways\n", false, true},
    };
    for (const Case& c : cases) {
        std::remove(path.c_str());
        if (c.file != nullptr) std::ofstream(path) << c.file;
        ParsedCommandLine r = parse(c.args);
        ASSERT_TRUE(r.options);
        r.options->settings_path = path;
        fold_window_settings(*r.options);
        // Unset and auto end up the same only here, after the fold. Until then they differ: with
        // window in the file, an auto typed on the command line stands and gives the terminal when
        // stdout is one, while an unset value would have taken window from the file.
        const TextScreen asked = r.options->window.text_screen.value_or(TextScreen::Auto);
        EXPECT_EQ(text_screen_in_window(asked, c.stdout_is_terminal), c.in_window)
            << (c.args.empty() ? "" : c.args[1]) << " / " << (c.file ? c.file : "no file")
            << " / stdout " << (c.stdout_is_terminal ? "a terminal" : "not a terminal");
    }
    std::remove(path.c_str());
    rmdir(folder);
}

TEST(ProgramOptions, VersionNamesTheProgram) {
    const ParsedCommandLine r = parse({"--version"});
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exit_status, 0);
    // Compares the whole output, so nothing may stand before or after this one line. The version
    // is asked of program_version(), which spares the test a change at each release.
    EXPECT_EQ(r.out, std::string("demo ") + program_version() + "\n");
}

}  // namespace
}  // namespace host
