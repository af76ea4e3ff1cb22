/*
 * Turns the command line and the environment into ProgramOptions, or into a text and an exit
 * status for the caller. CLI11 writes plain values straight into the options and the rest into
 * locals; these are then converted and checked against each other, the output folders are looked
 * at, and the environment fills what is still open. fold_window_settings() is a separate, later
 * step that lets the settings file fill what neither has decided. Which source has spoken is
 * carried by empty optionals, by HostKind::Auto and by the *_asked flags, so a new setting needs
 * one of these to keep that order. The help text is written by hand and has to be kept in step
 * with the options.
 */
#include "host/launch/program_options.h"

#include <CLI/CLI.hpp>

#include "host/files/bounded_read.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <vector>

#include "host/launch/break_option.h"
#include "host/launch/exit_status.h"
#include "host/launch/output_folders.h"
#include "host/launch/usage_words.h"
#include "host/launch/window_settings.h"
#include "host/terminal/notes.h"
#include "pc/write_blame.h"

#ifndef WAVE_VERSION
// Lets the file build when the build passes no version; --version then prints the program's name
// and this word.
#define WAVE_VERSION "unknown"
#endif

namespace host {

namespace {

// 1e7 seconds are 1e16 ns, well inside the signed 64 bits that llround() returns where --seconds
// is converted.
constexpr double kMaxSeconds = 1e7;

// "WxH" in decimal, each side of at most five digits; false when `text` is not.
bool parse_size(const std::string& text, int& width, int& height) {
    // The position of the x is also the number of digits before it: for "1280x800" it is 4, and 8
    // - 4 - 1 = 3 digits follow. Either side empty or longer than five digits is refused.
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5)
        return false;
    // A sign, a space or a second x fails here, since only the first x is skipped. What is left is
    // at most 99999 a side, so the std::stoi calls below can neither throw nor overflow. On false,
    // width and height are left as they were.
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) return false;
    }
    width = std::stoi(text.substr(0, x));
    height = std::stoi(text.substr(x + 1));
    return true;
}

// "WxH" with both sides 1..kMaxWindowSide; empty when `text` is one.
std::string window_size_error(const std::string& text, int* w = nullptr, int* h = nullptr) {
    // Serves twice: as the validator of --window, where w and h are null and only the message
    // counts, and after the parse to read the accepted text into numbers. "0x600" is well formed
    // for parse_size() but fails the lower bound here.
    int width = 0, height = 0;
    if (!parse_size(text, width, height) || width < 1 || height < 1 || width > kMaxWindowSide ||
        height > kMaxWindowSide)
        return "expected WIDTHxHEIGHT in pixels, 1 to " + std::to_string(kMaxWindowSide) +
               " a side, found " + shown(text, 20);
    if (w) *w = width;
    if (h) *h = height;
    return {};
}

// An MP4's "WxH": even sides, within what the encoder can hold.
std::string record_size_error(const std::string& text, VideoSize* size = nullptr) {
    // Like window_size_error(), both the validator and the later reader. `read` is tested first,
    // so text that is not a size is refused whatever the zeros would give. The area is multiplied
    // in 64 bits and has its own limit, because two sides that are each allowed can still make too
    // large a picture: 4096x3072 is 12,582,912 pixels, at 130 bytes each about 1.6 GB.
    int width = 0, height = 0;
    const bool read = parse_size(text, width, height);
    const VideoSize asked{width, height};
    if (!read || !asked.fits_mp4() || width > kMaxRecordSide || height > kMaxRecordSide ||
        int64_t{width} * height > kMaxRecordPixels)
        return "expected WIDTHxHEIGHT with even sides from 2 to " + std::to_string(kMaxRecordSide) +
               " and at most " + kMaxRecordArea +
               " pixels in all (the encoder holds about 130 bytes a pixel: 1.6 GB at " +
               kMaxRecordArea + "), found " + shown(text, 20);
    if (size) *size = asked;
    return {};
}

// Ends its own line, so callers put the line break before it and nothing after it.
std::string usage_line(const std::string& name) {
    return name + ": usage: " + name + " [OPTIONS]   (" + name + " --help lists them)\n";
}

// Written for people: grouped, short lines, what the environment and the
// settings file hold. Every option the parser knows is here (a test checks).
// Each group ends with the blank line that parts it from the next.
const char* help_where_shown() {
    return "Where it is shown (default: a window; the terminal when there is no display)\n"
           "  --video window        only the window\n"
           "  --video terminal      mode 13h drawn in the terminal\n"
           "  --headless            no display: the machine's own clock, as fast as it goes;\n"
           "                        standard output shows what the program prints\n"
           "\n";
}

const char* help_window() {
    // The defaults named here are not read from the code: a changed default in the option
    // structures has to be changed in this text as well.
    return "The window\n"
           "  --fullscreen          start in full screen (Alt+Enter or F11 toggles it)\n"
           "  --window WxH          its size in pixels, e.g. 1280x800\n"
           "  --scaling MODE        sharp: crisp even cells, only the pixel on each edge\n"
           "                        blended (default)\n"
           "                        integer: the largest integer multiple, letterboxed\n"
           "                        nearest: plain nearest neighbour\n"
           "  --renderer MODE       auto: GL on a real GPU, else our own scaler (default)\n"
           "                        gl; software\n"
           "  --look plain|crt      crt: scan lines (and with GL a shadow mask)\n"
           "  --verbose             say on standard error how the window draws its frames\n"
           "  --vsync on|off        wait for the display's refresh when drawing (on)\n"
           "  --present MODE        machine: the PC keeps its own 70.086 Hz and each\n"
           "                        refresh of the display shows the newest frame (default)\n"
           "                        display: each PC refresh starts at a display refresh\n"
           "  --screenshots DIR     where F12's screenshots and F10's recordings go\n"
           "  --no-remember         neither use nor save the remembered size and place\n"
           "  --paused              start with the machine paused and the inspector open\n"
           "  --text-screen MODE    where text mode is seen: auto (default): the terminal\n"
           "                        when standard output is one, else the window\n"
           "                        window: drawn in the window, its keys the window's\n"
           "                        terminal: the terminal the program was started from\n"
           "\n";
}

const char* help_running() {
    // Statuses 7 and 8 are told here, beside the options that cause them; the list in
    // help_folders_and_status() stops at 6.
    return "Running (every host)\n"
           "  --keys SCRIPT         keys to press, as a script (below); @FILE reads a file\n"
           "  --frames N            end after N refreshes (70.086 a second) of machine time\n"
           "  --seconds S           end after S seconds of machine time\n"
           "  --unpaced             delays and retrace waits pass at once (for timing)\n"
           "  --audio on|off        play the speaker and the FM card in the window and\n"
           "                        the terminal (default on; never with --unpaced)\n"
           "  --check               the first expectation of the key script not met ends\n"
           "                        the run (status 7), its state written beside the script\n"
           "  --goto REFRESH        run unpaced and unshown to that refresh: the window\n"
           "                        opens there, paused, in the inspector; headless ends\n"
           "                        there, its state into DIR/refresh-NNNNNN/ with\n"
           "                        --dump-state\n"
           "  --state-fd N          with --goto, headless: that refresh's state written to\n"
           "                        descriptor N (what the window's step back reads)\n"
           "  --blame               note the code that last wrote each byte of memory and\n"
           "                        each port (slow): in the inspector's hover texts, and\n"
           "                        blame.txt in each --dump-state folder\n"
           "  --break WATCH         pause (in the window, the inspector open) or end the run\n"
           "                        (status 8) where WATCH is written: dac 0..15, port 3C9,\n"
           "                        write A000:7D00+320, rect A000 10,20 32x16,\n"
           "                        block virtualscreen; then `changes` or `= V`; repeatable\n"
           "\n";
}

const char* help_outputs() {
    return "What is written about a run\n"
           "  --record FILE         every frame the program shows, from its start:\n"
           "                        .mp4 (H.264, 4:3), .mkv (lossless, exact), .png or\n"
           "                        .apng (animated PNG, exact), else GIF\n"
           "  --record-size WxH     an MP4's picture (default 1440x1080; even sides, at\n"
           "                        most 4096x3072 pixels: the encoder holds about 130\n"
           "                        bytes a pixel, 1.6 GB at that size)\n"
           "  --record-format FMT   what F10 records: gif (default), mp4, mkv, png or\n"
           "                        apng (an animated PNG either way)\n"
           "  --record-from N       --record starts at refresh N, not at the start\n"
           "  --keep-last S         what Shift+F10 saves: the last S seconds (60), made\n"
           "                        again from the run's input; also saved as it ends\n"
           "  --save-keys FILE      what is done (keys, mouse, closing) as a key script\n"
           "                        that --keys @FILE plays back to the same frames\n"
           "  --checks 'every N'    with --save-keys: expect the frame shown every N\n"
           "                        refreshes, so --keys @FILE --check tests the run\n"
           "  --shots LIST DIR      frames LIST (1,50,200 or 'every 70') as indexed PNGs\n"
           "  --trace FILE          every port access, interrupt and delay, one a line\n"
           "  --trace-filter KINDS  with --trace: only ports, int, delay (comma-separated)\n"
           "  --dump-state N DIR    at frames N (1,50,200 or 'every 70') the machine's\n"
           "                        buffers, palette, heap and trace into DIR/frame-NNNNNN/\n"
           "\n"
           "  --help                this text\n"
           "  --version             the version\n"
           "\n";
}

const char* help_window_keys() {
    return "Keys in the window: Alt+Enter or F11 full screen, F12 a screenshot, F10 starts\n"
           "and stops a recording (recording-NNNN.gif beside the screenshots), Shift+F10\n"
           "saves the last 60 seconds as one, F9 opens the inspector (Space pauses, N\n"
           "steps a refresh, Left or B goes one back, a click on the scale to any\n"
           "refresh, Enter there goes on from it, D writes the state), F8 mutes and\n"
           "unmutes the sound.\n"
           "\n";
}

const char* help_key_scripts() {
    return "Key scripts: statements separated by ; or lines, # starts a comment.\n"
           "  key NAME [xN]   press a key N times: a character, or Esc Enter Space Tab\n"
           "                  Backspace Up Down Left Right Home End PgUp PgDn Insert\n"
           "                  Delete F1..F12; 3 refreshes a press\n"
           "  wait N          N refreshes (70 a second); wait Nms, wait Ns\n"
           "  key NAME down   hold a key (also Shift Ctrl Alt RShift RCtrl RAlt); up\n"
           "  mouse X Y       move the mouse to (X, Y) of the 320 x 200 screen\n"
           "  mouse B down    press button B (left, right, middle); mouse B up\n"
           "  click [B] [xN]  click B (left), timed as key presses\n"
           "  close           close the window\n"
           "  joystick X Y    move the first stick (joystick 2 X Y the second), 0..255\n"
           "  button N down   press joystick button N (1-4); button N up\n"
           "  expect frame HEX         the frame shown has this SHA-256; also\n"
           "  expect pixel X Y = C     expect colour I = R G B     expect port HHH written\n"
           "  expect text ROW \"...\"    row ROW (0-24) of the text screen starts so\n"
           "  shot NAME       the frame shown as a PNG; record start FILE, record stop\n"
           "  e.g. --keys 'wait 70; key + x20; wait 140; key Esc'\n"
           "\n";
}

const char* help_recordings() {
    // The figures follow from the delay unit: a delay of 2 hundredths is 50 frames a second, and 5
    // of every 7 frames of a 70 Hz program are 50.
    return "Recordings keep each frame and its colours; GIF delays are in hundredths and\n"
           "viewers slow delays under 2, so a recording shows at most 50 frames a second\n"
           "(a 70 Hz program loses 2 of every 7 frames, evenly) and keeps time.\n"
           "\n";
}

const char* help_environment() {
    // These words are repeated in the env_choice() calls of parse_options(), so a value added in
    // one place has to be added in the other. PC_UNPACED takes 0 as well as the 1 shown.
    return "Environment (the command line wins)\n"
           "  PC_VIDEO=window|terminal     as --video\n"
           "  PC_UNPACED=1                 as --unpaced\n"
           "  PC_PRESENT=machine|display   as --present\n"
           "  PC_VSYNC=on|off              as --vsync\n"
           "  PC_TERMINAL_PIXELS=blocks|sixels|kitty|iterm2\n"
           "  PC_TERMINAL_COLOURS=direct|256|16\n"
           "                               what the terminal's picture is drawn with\n"
           "\n";
}

const char* help_settings() {
    return "Settings: the window's size, place and full screen are remembered in\n"
           "$XDG_CONFIG_HOME/wave-engine/window.ini (else ~/.config/wave-engine/), with\n"
           "renderer = auto|gl|software, record_format = gif|mp4|mkv|png|apng,\n"
           "audio = on|off and text_screen = auto|window|terminal if you add them.\n"
           "\n";
}

const char* help_folders_and_status() {
    // The last group of the help, so no blank line ends it. The statuses are plain digits here
    // while the code returns named constants such as kExitUsage and kExitOutOfMemory; a
    // renumbering has to reach this text too.
    return "Every folder an output goes into must be there before the run (--dump-state\n"
           "makes its own DIR, in a folder that is there).\n"
           "\n"
           "Exit status: the program's own; 2 a mistake in the options, or an output's\n"
           "folder not there; 3 no display; 4 the X server lost; 5 a file (a recording,\n"
           "a trace, standard output) not written completely; 6 memory ran out. Ended by\n"
           "Ctrl+C, SIGTERM or SIGHUP, the program ends by that signal once its files are\n"
           "finished.\n";
}

// The program's own options, first: what sets it apart.
std::string help_own(const ProgramInfo& info) {
    // A program without options of its own gets no heading either.
    if (info.options.empty()) return {};
    std::string text = "Its own options\n";
    for (const ProgramOption& o : info.options) {
        std::string left = "  " + o.flag + " " + o.value;
        // The help starts in column 24, as in the other groups. A flag and value that take 10
        // characters with their indent are padded to 24; ones that take 30 become 32, so at least
        // two spaces part them from the help.
        left.resize(std::max<size_t>(left.size() + 2, 24), ' ');
        text += left + o.help + "\n";
    }
    return text + "\n";
}

std::string help_text(const ProgramInfo& info) {
    // The description stands without a line break of its own; each group brings the blank line
    // after it, which is why the groups can be joined directly and an empty help_own() leaves no
    // gap.
    return info.description + "\n\nusage: " + info.name + " [OPTIONS]\n\n" + help_own(info) +
           help_where_shown() + help_window() + help_running() + help_outputs() +
           help_window_keys() + help_key_scripts() + help_recordings() + help_environment() +
           help_settings() + help_folders_and_status();
}

// One environment value of a fixed set; an unknown one is said and ignored.
std::optional<std::string> env_choice(const std::optional<std::string>& value, const char* name,
                                      std::initializer_list<const char*> allowed,
                                      std::vector<std::string>& notes) {
    // A variable set to nothing counts as not set, without a note.
    if (!value || value->empty()) return std::nullopt;
    std::string list;
    // The list of allowed words grows while the value is compared, and is used only when none
    // matched: for PC_VIDEO it ends as "window or terminal". The comparison is exact, so "Window"
    // is not taken.
    for (const char* a : allowed) {
        if (*value == a) return *value;
        list += list.empty() ? a : std::string(" or ") + a;
    }
    // A wrong value is a note and not an error: the run goes on as if the variable were not set.
    notes.push_back(std::string("ignoring ") + name + "=" + shown(*value, 20) + ": it is " + list);
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> keep_last_span(std::string text) {
    // One trailing s is dropped, so "60s" and "60" are the same; "60ss" still holds an s and fails
    // the test of characters.
    if (!text.empty() && text.back() == 's') text.pop_back();
    // Digits and points only: strtod() alone would also take signs, exponents such as "1e3",
    // hexadecimal, "inf" and "nan".
    if (text.empty() || text.size() > 12 ||
        text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod() must have used the whole text. In "1.2.3" it stops at the second point, and for "."
    // it uses nothing, so both are refused. The lower bound is written negated so that a NaN would
    // fail it too.
    if (end != text.c_str() + text.size() || !(seconds >= 1) || seconds > kMaxKeepLastSeconds)
        return std::nullopt;
    // Rounded, not cut, to whole nanoseconds: "1.5" gives 1,500,000,000.
    return static_cast<uint64_t>(std::llround(seconds * 1e9));
}

const char* program_version() {
    return WAVE_VERSION;
}

Environment Environment::of_process() {
    // The value is copied at once, since the pointer from getenv() may stop being valid when the
    // environment changes. Not set and set to nothing stay different here; env_choice() is what
    // treats them alike.
    const auto get = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
    // The variables are read together into one value, and parse_options() looks at that instead of
    // at the process, so a caller can hand it an environment of its own making.
    Environment env;
    env.pc_video = get("PC_VIDEO");
    env.pc_unpaced = get("PC_UNPACED");
    env.pc_present = get("PC_PRESENT");
    env.pc_vsync = get("PC_VSYNC");
    env.pc_terminal_pixels = get("PC_TERMINAL_PIXELS");
    env.pc_terminal_colours = get("PC_TERMINAL_COLOURS");
    env.xdg_config_home = get("XDG_CONFIG_HOME");
    env.home = get("HOME");
    return env;
}

std::vector<std::pair<std::string, std::string>> ProgramOptions::outputs() const {
    // Pairs each file asked for with the option that named it. output_folder_problem() walks this
    // list to check the folder each file goes into, so a new option that writes a file belongs
    // here or its folder goes unchecked. --shots and --dump-state name folders and are checked
    // there separately.
    std::vector<std::pair<std::string, std::string>> files;
    if (!record.empty()) files.emplace_back("--record", record);
    if (!save_keys.empty()) files.emplace_back("--save-keys", save_keys);
    if (!trace.empty()) files.emplace_back("--trace", trace);
    return files;
}

CaptureOptions capture_options(const ProgramOptions& o, const ProgramInfo& info) {
    // The window's F10, a script's `record start` and --record-from may record
    // after the machine starts: its sound is made from the start for them.
    const bool script_records =
        std::any_of(o.run.keys.steps.begin(), o.run.keys.steps.end(),
                    [](const KeyStep& step) { return step.kind == KeyStep::Kind::RecordStart; });
    // HostKind::Auto counts as a window here, because it may still become one. A headless run with
    // --record alone does not set this: its recording starts with the machine, so nothing has to
    // be kept for later.
    const bool sound_for_later =
        o.host != HostKind::Headless || script_records || o.record_from.has_value();
    // The values are matched to the fields of CaptureOptions by position, so the order here has to
    // follow the order of declaration there.
    return {info.name,           o.record, o.record_size, sound_for_later, o.save_keys,
            o.save_checks_every, o.shots,  o.shots_folder};
}

namespace {

ParsedCommandLine parse_options(int argc, const char* const* argv, const ProgramInfo& info,
                                const Environment& env) {
    // result.options is filled in the last step only, so a return on a mistake, for --help or for
    // --version hands over no half-read options. The locals that follow are bound to the parser by
    // reference and have to live until app.parse() is done.
    ParsedCommandLine result;
    ProgramOptions o;
    CLI::App app{info.description, info.name};
    app.set_help_flag();  // --help is ours: written for people
    // An ordinary flag, looked at after the parse. A mistake elsewhere on the command line is
    // therefore reported in place of the help.
    auto* help_opt = app.add_flag("--help,-h");
    // CLI11 answers this flag by throwing CallForVersion out of app.parse(), which is caught
    // below.
    app.set_version_flag("--version", info.name + " " + program_version());
    // The program's own options are written straight into its variables during the parse, so these
    // may have changed even when a later check refuses the command line. One whose `into` is null
    // is not registered here, though help_own() still lists it.
    for (const ProgramOption& own : info.options)
        if (own.into != nullptr) app.add_option(own.flag, *own.into);

    // Where it is shown.
    std::string window_size, scaling, vsync, present, video, renderer, look, text_screen;
    bool headless = false;
    auto* video_opt =
        app.add_option("--video", video)->check(CLI::IsMember({"window", "terminal"}));
    auto* headless_opt = app.add_flag("--headless", headless);
    // --headless together with --video is an error of the parse, so the assignments to o.host
    // further down cannot contradict each other.
    headless_opt->excludes(video_opt);

    // The window.
    bool forget = false;
    // Keeps each option's name beside its handle, so that after the parse those really typed can
    // be listed in o.window_only. Flags go directly into o.window; options with a word as value go
    // into a string first and are converted once the parse has succeeded. An option that concerns
    // the window alone belongs in this table, so that it is listed.
    const std::pair<const char*, CLI::Option*> window_only[] = {
        {"--fullscreen", app.add_flag("--fullscreen", o.window.fullscreen)},
        {"--window",
         app.add_option("--window", window_size)
             ->check(CLI::Validator([](std::string& v) { return window_size_error(v); }, "WxH"))},
        {"--scaling", app.add_option("--scaling", scaling)
                          ->check(CLI::IsMember({"sharp", "integer", "nearest"}))},
        {"--vsync", app.add_option("--vsync", vsync)->check(CLI::IsMember({"on", "off"}))},
        {"--present",
         app.add_option("--present", present)->check(CLI::IsMember({"machine", "display"}))},
        {"--renderer",
         app.add_option("--renderer", renderer)->check(CLI::IsMember({"auto", "gl", "software"}))},
        {"--look", app.add_option("--look", look)->check(CLI::IsMember({"plain", "crt"}))},
        {"--verbose", app.add_flag("--verbose", o.window.verbose)},
        {"--screenshots", app.add_option("--screenshots", o.window.screenshot_folder)},
        {"--no-remember", app.add_flag("--no-remember", forget)},
        {"--paused", app.add_flag("--paused", o.window.paused)},
        {"--text-screen", app.add_option("--text-screen", text_screen)
                              ->check(CLI::IsMember({"auto", "window", "terminal"}))},
    };

    // Running.
    std::string keys;
    // These starting values mean nothing by themselves: whether --frames or --seconds was given is
    // asked of the option handles, and only then is the number used.
    uint64_t frames = 0;
    double seconds = 0;
    app.add_option("--keys", keys);
    auto* frames_opt =
        app.add_option("--frames", frames)->check(CLI::Range(uint64_t{1}, uint64_t{1'000'000'000}));
    auto* seconds_opt = app.add_option("--seconds", seconds)->check(CLI::Range(1e-3, kMaxSeconds));
    auto* unpaced_opt = app.add_flag("--unpaced", o.run.unpaced);
    std::string audio;
    app.add_option("--audio", audio)->check(CLI::IsMember({"on", "off"}).description(""));
    app.add_flag("--check", o.run.check);
    uint64_t goto_refresh = 0;
    // -1 stands for no descriptor. The range starts at 3 because 0, 1 and 2 are standard input,
    // output and error, and --state-fd without --goto is refused by the parser.
    int state_fd = -1;
    auto* goto_opt = app.add_option("--goto", goto_refresh)
                         ->check(CLI::Range(uint64_t{0}, uint64_t{1'000'000'000}));
    app.add_option("--state-fd", state_fd)->check(CLI::Range(3, 1 << 20))->needs(goto_opt);
    app.add_flag("--blame", o.run.blame);
    std::vector<std::string> breaks;
    app.add_option("--break", breaks);

    // What is written about a run.
    std::vector<std::string> filter;
    app.add_option("--record", o.record);
    auto* record_format_opt =
        app.add_option("--record-format", o.record_format)
            ->check(CLI::IsMember({"gif", "mp4", "mkv", "png", "apng"}).description(""));
    std::string record_size;
    auto* record_size_opt =
        app.add_option("--record-size", record_size)
            ->check(CLI::Validator([](std::string& v) { return record_size_error(v); }, ""));
    // Refresh 0 is a value one may ask for, so the handle, and not the number, tells whether
    // --record-from was given.
    uint64_t record_from = 0;
    auto* record_from_opt = app.add_option("--record-from", record_from)
                                ->check(CLI::Range(uint64_t{0}, uint64_t{1'000'000'000}));
    std::string keep_last;
    auto* keep_last_opt = app.add_option("--keep-last", keep_last);
    auto* save_keys_opt = app.add_option("--save-keys", o.save_keys);
    std::vector<std::string> checks;
    // One or two words are taken, so both 'every 70' in quotes and every 70 without them arrive
    // here; they are joined again after the parse.
    app.add_option("--checks", checks)->expected(1, 2)->needs(save_keys_opt);
    std::vector<std::string> shots;
    // Exactly two words, the list and the folder; --dump-state works the same way.
    app.add_option("--shots", shots)->expected(2);
    auto* trace_opt = app.add_option("--trace", o.trace);
    std::vector<std::string> dump;
    app.add_option("--dump-state", dump)->expected(2);
    // "ports,int" is split at the comma before the check, so each kind is tested by itself and
    // `filter` ends up with two entries.
    app.add_option("--trace-filter", filter)
        ->delimiter(',')
        ->check(CLI::IsMember({"ports", "int", "delay"}))
        ->needs(trace_opt);

    const std::vector<std::string> args = gather_break_words(argc, argv);
    // These pointers lead into the strings of `args`, which therefore must stay alive and
    // unchanged until the parse is over.
    std::vector<const char*> arg_pointers;
    arg_pointers.reserve(args.size());
    for (const std::string& arg : args) arg_pointers.push_back(arg.c_str());
    // Conversions inside this block report a mistake by throwing CLI::ValidationError and so share
    // the message, usage line and status of the parser's own errors. Those after the block have to
    // fill `result` and return themselves, since nothing in this function catches a parse error
    // there.
    try {
        app.parse(static_cast<int>(arg_pointers.size()), arg_pointers.data());
        // Asked first, so that with --help no script is loaded and no frame list, watchpoint or
        // folder is checked.
        if (*help_opt) {
            result.out = help_text(info);
            return result;
        }
        // expected(2) makes sure that a list which is not empty has both dump[0] and dump[1].
        if (!dump.empty()) {
            std::string why;
            FrameList listed;
            if (!parse_frame_list(dump[0], listed, why))
                throw CLI::ValidationError("--dump-state", why);
            o.dump_frames = listed;
            o.dump_folder = dump[1];
        }
        // Watchpoints are kept in the order typed. The first that cannot be read ends the parse,
        // its text cut to 60 characters in the message.
        for (const std::string& text : breaks) {
            pc::Watchpoint watch;
            std::string why;
            if (!pc::parse_watchpoint(text, watch, why))
                throw CLI::ValidationError("--break " + text.substr(0, 60), why);
            o.breaks.push_back(watch);
        }
        if (*seconds_opt && !std::isfinite(seconds)) {  // NaN passes any range check
            throw CLI::ValidationError("--seconds", "expected a number of seconds");
        }
        // A leading @ makes the rest a file name; anything else is the script itself. An empty
        // --keys is the same as none.
        if (!keys.empty()) {
            std::string why;
            const auto said = [](const std::string& line) { note(line); };  // a FIFO's wait
            if (keys[0] == '@') {
                if (!load_key_script_file(keys.substr(1), o.run.keys, why, said))
                    throw CLI::ValidationError("--keys", why);
            } else if (KeyScriptError error; !parse_key_script(keys, o.run.keys, error)) {
                throw CLI::ValidationError("--keys", "key script, " + error.text());
            }
            // The name is kept without its @: "@demo.txt" gives the source demo.txt. An inline
            // script gets no name here.
            if (keys[0] == '@') o.run.keys.source = keys.substr(1);
        }
    } catch (const CLI::CallForVersion& e) {
        // CallForVersion is itself a kind of ParseError in CLI11, so its handler has to stand
        // before the general one; the other way round --version would come out as a usage mistake.
        // Its what() is the text given to set_version_flag().
        result.out = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.exit_status = kExitUsage;
        // What was typed comes back in the message: its bytes shown, not obeyed.
        result.err = info.name + ": " + shown(in_our_words(e), 1000) + "\n" + usage_line(info.name);
        return result;
    }

    // Lists what was typed and nothing else: values that come later from the environment or the
    // settings file do not appear in o.window_only.
    for (const auto& [name, option] : window_only) {
        if (*option) o.window_only.emplace_back(name);
    }
    // With none of the three, o.host stays Auto, which the PC_VIDEO step below takes as permission
    // to decide.
    if (headless) o.host = HostKind::Headless;
    if (video == "window") o.host = HostKind::Window;
    if (video == "terminal") o.host = HostKind::Terminal;
    if (!window_size.empty()) {
        int w = 0, h = 0;
        // The validator has already accepted this text, so the returned message can be dropped;
        // the call is made for the two numbers. The same holds for record_size_error() below.
        window_size_error(window_size, &w, &h);
        o.window.width = w;
        o.window.height = h;
    }
    o.window.remember = !forget;
    // Only words that change something are tested. "auto", "plain" and "sharp" leave their fields
    // as ProgramOptions starts them.
    if (renderer == "gl") o.window.renderer = Renderer::Gl;
    if (renderer == "software") o.window.renderer = Renderer::Software;
    if (look == "crt") o.window.look = Look::Crt;
    if (!text_screen.empty()) o.window.text_screen = text_screen_named(text_screen);
    if (scaling == "integer") o.window.scaling = Scaling::Integer;
    if (scaling == "nearest") o.window.scaling = Scaling::Nearest;
    // Left empty when --vsync was not given, which is how PC_VSYNC later knows that it may decide;
    // `present` works the same way.
    if (!vsync.empty()) o.window.vsync = vsync == "on";
    if (!present.empty())
        o.window.present = present == "machine" ? Presentation::Machine : Presentation::Display;
    // The value of `audio` alone cannot tell a default from a choice, so the choice is noted
    // apart; fold_window_settings() leaves the sound alone when it is set. record_format_asked
    // does the same for the recording format.
    o.run.audio_asked = !audio.empty();
    if (o.run.audio_asked) o.run.audio = audio == "on";
    o.record_format_asked = record_format_opt->count() > 0;
    if (*record_size_opt) {
        record_size_error(record_size, &o.record_size);
    }
    if (!shots.empty()) {
        std::string why;
        // The count is tested first, so shots[0] is there when it is read. `why` stays empty when
        // the count is wrong, which selects the general "expected LIST DIR".
        if (shots.size() != 2 || !parse_frame_list(shots[0], o.shots, why)) {
            result.exit_status = kExitUsage;
            result.err = info.name +
                         ": --shots: " + (why.empty() ? "expected LIST DIR" : shown(why, 200)) +
                         "\n" + usage_line(info.name);
            return result;
        }
        o.shots_folder = shots[1];
    }
    if (!checks.empty()) {
        // 'every 70', as one word or two.
        const std::string text = checks[0] + (checks.size() > 1 ? " " + checks[1] : "");
        FrameList every;
        std::string why;
        // parse_frame_list() also reads plain lists such as 1,50,200. A zero `every` is what turns
        // those away here, as the checks need a fixed distance.
        if (!parse_frame_list(text, every, why) || every.every == 0) {
            result.exit_status = kExitUsage;
            result.err = info.name + ": --checks: expected every N (refreshes), found " +
                         text.substr(0, 40) + "\n" + usage_line(info.name);
            return result;
        }
        o.save_checks_every = every.every;
    }
    // No usage line follows this message: the option is spelt correctly, it just cannot be had
    // here.
    if (o.run.blame && !pc::WriteBlame::supported()) {
        result.exit_status = kExitUsage;
        result.err = info.name + ": " + pc::WriteBlame::unsupported_why() + "\n";
        return result;
    }
    if (*frames_opt) o.run.frames = frames;
    // The number goes to the run and to the window, and both have to hold the same one. The handle
    // decides, since refresh 0 is allowed.
    if (*goto_opt) {
        o.goto_refresh = goto_refresh;
        o.window.goto_refresh = goto_refresh;
        o.window.paused = true;  // the window opens on it in the inspector
    }
    o.state_fd = state_fd;
    if (*record_from_opt) o.record_from = record_from;
    // The text is read by keep_last_span() and not by a validator of the parser, hence the message
    // made here. --keep-last is not in the table of window options, so its name is added to
    // o.window_only by hand.
    if (*keep_last_opt) {
        const std::optional<uint64_t> ns = keep_last_span(keep_last);
        if (!ns) {
            result.exit_status = kExitUsage;
            result.err = info.name + ": --keep-last: expected seconds from 1 to " +
                         std::to_string(kMaxKeepLastSeconds) + " (60 or 60s), found " +
                         shown(keep_last, 20) + "\n" + usage_line(info.name);
            return result;
        }
        o.keep_last_ns = *ns;
        o.window_only.emplace_back("--keep-last");
    }
    // Tested on the file name and not on the option, so --record with an empty name counts as no
    // recording too.
    if (o.record_from && o.record.empty()) {
        result.exit_status = kExitUsage;
        result.err = info.name + ": --record-from needs --record FILE\n" + usage_line(info.name);
        return result;
    }
    // --seconds 0.001, the least allowed, becomes 1,000,000 ns.
    if (*seconds_opt) o.run.seconds_ns = static_cast<uint64_t>(std::llround(seconds * 1e9));
    if (!filter.empty()) {
        // The starting value is cleared first, so that the named kinds replace it and do not add
        // to it. "ports,delay" gives kTracePorts | kTraceDelays. The parser let only three words
        // through, so the last branch can only be "delay".
        o.trace_kinds = 0;
        for (const std::string& kind : filter) {
            o.trace_kinds |= kind == "ports" ? kTracePorts
                             : kind == "int" ? kTraceInterrupts
                                             : kTraceDelays;
        }
    }

    // Has to come after the conversions above, because it reads the frame lists and folders from
    // `o`. It can come before the environment, which names no output.
    if (const std::string why = output_folder_problem(o); !why.empty()) {
        result.exit_status = kExitUsage;
        result.err = info.name + ": " + why + "\n";
        return result;
    }

    // Then the environment, where the command line said nothing.
    if (const auto v = env_choice(env.pc_video, "PC_VIDEO", {"window", "terminal"}, o.notes);
        v && o.host == HostKind::Auto) {
        o.host = *v == "window" ? HostKind::Window : HostKind::Terminal;
    }
    // Asks the handle and not o.run.unpaced, whose false does not tell whether anything was said.
    if (const auto v = env_choice(env.pc_unpaced, "PC_UNPACED", {"1", "0"}, o.notes);
        v && !*unpaced_opt) {
        o.run.unpaced = *v == "1";
    }
    if (const auto v = env_choice(env.pc_present, "PC_PRESENT", {"machine", "display"}, o.notes);
        v && !o.window.present) {
        o.window.present = *v == "machine" ? Presentation::Machine : Presentation::Display;
    }
    if (const auto v = env_choice(env.pc_vsync, "PC_VSYNC", {"on", "off"}, o.notes);
        v && !o.window.vsync) {
        o.window.vsync = *v == "on";
    }
    // No command line option sets the terminal's pixels or colours, so a known value counts
    // without a further test.
    if (const auto v = env_choice(env.pc_terminal_pixels, "PC_TERMINAL_PIXELS",
                                  {"blocks", "sixels", "kitty", "iterm2"}, o.notes))
        o.terminal_pixels = *v;
    if (const auto v = env_choice(env.pc_terminal_colours, "PC_TERMINAL_COLOURS",
                                  {"direct", "256", "16"}, o.notes))
        o.terminal_colours = *v;
    // Copied only now, since PC_UNPACED may have changed the value a few lines up.
    o.window.unpaced = o.run.unpaced;

    // Auto passes as well as Window, since it may still become a window; a headless or terminal
    // run leaves settings_path empty, and fold_window_settings() then does nothing. This has to
    // follow the PC_VIDEO step, which can turn Auto into Terminal.
    if (o.window.remember && o.host != HostKind::Headless && o.host != HostKind::Terminal) {
        std::string problem;
        o.settings_path = window_settings_path(env.xdg_config_home, env.home, problem);
        if (!problem.empty()) o.settings_notes.push_back(problem);
    }
    result.options = std::move(o);
    return result;
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, const char* const* argv, const ProgramInfo& info,
                                     const Environment& env) {
    // Caught out here and not inside parse_options(): by the time the handler runs, the locals
    // there, a large key script among them, are destroyed and their memory is free again for the
    // message. The result is built afresh because the half-made one went with them.
    try {
        return parse_options(argc, argv, info, env);
    } catch (const std::bad_alloc&) {
        ParsedCommandLine result;
        result.exit_status = kExitOutOfMemory;
        result.err = info.name +
                     ": out of memory reading the options (a --keys @FILE script is "
                     "held whole, up to 16 MiB)\n";
        return result;
    }
}

void fold_window_settings(ProgramOptions& o) {
    // An empty path means the settings are not to be used: --no-remember, a headless or terminal
    // run, or no path found.
    if (o.settings_path.empty()) return;
    std::string problem;
    SettingsFile found = SettingsFile::Absent;
    const WindowSettings saved = load_window_settings(o.settings_path, problem, &found);
    if (!problem.empty()) o.settings_notes.push_back(problem);
    if (found == SettingsFile::Unusable) o.settings_path.clear();  // said once, never written
    // Checks one number of the file. A missing one passes through as missing; one out of range is
    // dropped with a note, so width = 0 is told and then treated as if the line were not there.
    // The other numbers are not affected.
    const auto within = [&](const char* key, std::optional<int> value, int lowest, int highest) {
        if (!value || (*value >= lowest && *value <= highest)) return value;
        o.settings_notes.push_back("ignoring " + std::string(key) + " = " + std::to_string(*value) +
                                   " in " + o.settings_path + ": it is " + std::to_string(lowest) +
                                   " to " + std::to_string(highest));
        return std::optional<int>{};
    };
    const auto width = within("width", saved.width, 1, kMaxWindowSide);
    const auto height = within("height", saved.height, 1, kMaxWindowSide);
    // Positions may be negative, as a window can lie left of or above the origin of the desktop.
    const auto x = within("x", saved.x, -kMaxWindowPosition, kMaxWindowPosition);
    const auto y = within("y", saved.y, -kMaxWindowPosition, kMaxWindowPosition);
    WindowOptions& w = o.window;
    // Size and place are taken together or not at all. With --window neither is used, and a saved
    // width without a valid height is ignored along with x and y. Testing w.width is enough, since
    // --window sets both sides. With a valid size, x or y may still be missing.
    if (!w.width && width && height) {
        w.width = width;
        w.height = height;
        w.x = x;
        w.y = y;
    }
    // --fullscreen can only turn full screen on, so a remembered full screen also holds for a run
    // that does not name it.
    if (!w.fullscreen) w.fullscreen = saved.fullscreen;
    // Format, sound and text screen are taken from the file only when the command line was silent,
    // each by its own mark: an *_asked flag for the first two, an empty optional for the third.
    if (!o.record_format_asked && saved.record_format) o.record_format = *saved.record_format;
    if (!o.run.audio_asked && saved.audio) o.run.audio = *saved.audio == "on";
    if (!w.text_screen && saved.text_screen) w.text_screen = text_screen_named(*saved.text_screen);
    if (w.renderer == Renderer::Auto && saved.renderer) {
        if (*saved.renderer == "gl") w.renderer = Renderer::Gl;
        if (*saved.renderer == "software") w.renderer = Renderer::Software;
    }
}

}  // namespace host
