#include "host/launch/program_options.h"

#include <CLI/CLI.hpp>

#include "host/files/bounded_read.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#ifndef WAVE_VERSION
#define WAVE_VERSION "unknown"
#endif

namespace pc {

namespace {

constexpr int kMaxWindowSide = 16384;
constexpr double kMaxSeconds = 1e7;

// "WxH" with both sides 1..kMaxWindowSide; empty when `text` is one.
std::string window_size_error(const std::string& text, int* w = nullptr, int* h = nullptr) {
    const auto x = text.find_first_of("xX");
    const std::string bad = "expected WIDTHxHEIGHT in pixels, 1 to " +
                            std::to_string(kMaxWindowSide) + ", found " + text;
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() || x > 5 ||
        text.size() - x - 1 > 5)
        return bad;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != x && (text[i] < '0' || text[i] > '9')) return bad;
    }
    const int width = std::stoi(text.substr(0, x));
    const int height = std::stoi(text.substr(x + 1));
    if (width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide) return bad;
    if (w) *w = width;
    if (h) *h = height;
    return {};
}

std::string usage_line(const std::string& name) {
    return "usage: " + name + " [OPTIONS]   (" + name + " --help lists them)\n";
}

}  // namespace

CaptureOptions capture_options(const ProgramOptions& o, const ProgramInfo& info) {
    return {info.name, o.record, o.record_size, o.save_keys, o.shots, o.shots_folder};
}

const char* program_version() {
    return WAVE_VERSION;
}

ParsedCommandLine parse_command_line(int argc, const char* const* argv, const ProgramInfo& info) {
    ParsedCommandLine result;
    ProgramOptions o;
    CLI::App app{info.description, info.name};
    app.set_version_flag("--version", info.name + " " + program_version());
    app.footer(
        "Keys in the window: Alt+Enter or F11 full screen, F12 saves a screenshot, F10\n"
        "starts and stops a recording (recording-NNNN.gif beside the screenshots; .mp4 or\n"
        ".mkv with --record-format).\n"
        "A recording keeps every frame the program shows, with its palette, and merges\n"
        "repeated frames; as GIF delays are in hundredths of a second and viewers slow\n"
        "delays under 2 to 10, it shows at most 50 frames a second (a 70 Hz program loses\n"
        "2 of every 7 frames, evenly) and keeps time to within a frame.\n"
        "Key script (--keys, or --keys @FILE): statements separated by ; or lines,\n"
        "  key NAME [xN]   a printable character, or Esc Enter Space Tab Backspace Up Down\n"
        "                  Left Right Home End PgUp PgDn Insert Delete F1..F12 Shift Ctrl\n"
        "                  Alt RShift RCtrl RAlt; N presses (at most 1000000), 3 refreshes each\n"
        "  key NAME down   holds the key (no time); key NAME up releases it\n"
        "  mouse X Y       moves the mouse to (X, Y) of the 320 x 200 screen\n"
        "  mouse B down    presses button B (left, right, middle); mouse B up releases it\n"
        "  click [B] [xN]  clicks B (left), timed as key presses\n"
        "  wait N          N refreshes (70 a second); Nms or Ns of machine time (at most a day)\n"
        "  close           closes the window\n"
        "  scancode HH, keystroke C, after N polls: as --save-keys writes them (README)\n"
        "  e.g. --keys 'wait 70; key + x20; wait 140; key Esc'");

    // Window.
    std::string window_size, scaling, vsync, present, video, renderer, look;
    auto* video_opt =
        app.add_option("--video", video,
                       "window: a window only; terminal: mode 13h drawn in the terminal "
                       "(default: the window, or the terminal when there is no display)")
            ->check(CLI::IsMember({"window", "terminal"}));
    auto* fullscreen_opt =
        app.add_flag("--fullscreen", o.window.fullscreen, "Start in full screen");
    auto* window_opt =
        app.add_option("--window", window_size, "Window size, e.g. 1280x800")
            ->type_name("WxH")
            ->check(CLI::Validator([](std::string& v) { return window_size_error(v); }, "WxH"));
    auto* scaling_opt =
        app.add_option("--scaling", scaling,
                       "sharp: crisp even cells, only the pixel on each edge blended (default); "
                       "integer: largest integer "
                       "multiple, letterboxed; nearest: plain nearest neighbour")
            ->check(CLI::IsMember({"sharp", "integer", "nearest"}));
    auto* renderer_opt =
        app.add_option("--renderer", renderer,
                       "auto: GL on a real GPU, else our scaler into the window's surface "
                       "(default); gl; software")
            ->check(CLI::IsMember({"auto", "gl", "software"}));
    auto* look_opt = app.add_option("--look", look,
                                    "crt: scan lines (and with GL a shadow mask); plain (default)")
                         ->check(CLI::IsMember({"plain", "crt"}));
    app.add_flag("--verbose", o.window.verbose,
                 "Say on standard error how the window draws its frames");
    auto* vsync_opt =
        app.add_option("--vsync", vsync, "Wait for the display's refresh when drawing")
            ->check(CLI::IsMember({"on", "off"}));
    auto* present_opt = app.add_option("--present", present,
                                       "machine: the PC keeps its own 70.086 Hz, the newest frame "
                                       "shown at each display refresh "
                                       "(default); display: each PC refresh starts at a display "
                                       "refresh, every frame shown once")
                            ->check(CLI::IsMember({"machine", "display"}));
    auto* unpaced_opt =
        app.add_flag("--unpaced", o.window.unpaced,
                     "Delays and retrace waits pass at once (for timing and benchmarks)");
    auto* screenshots_opt =
        app.add_option("--screenshots", o.window.screenshot_folder,
                       "Folder for F12's screenshots (default: the current folder)")
            ->type_name("DIR");
    auto* paused_opt = app.add_flag("--paused", o.window.paused,
                                    "Start with the machine paused and the inspector open (F9)");
    bool forget = false;
    auto* forget_opt =
        app.add_flag("--no-remember", forget,
                     "Neither read nor write the window's remembered size, place and full screen");

    // Without a display.
    std::string keys;
    uint64_t frames = 0;
    double seconds = 0;
    auto* headless_opt =
        app.add_flag("--headless", o.headless.enabled,
                     "No window and no terminal: run on the machine's clock as fast as possible");
    app.add_option("--keys", keys, "Key script, headless or in the window (see below)")
        ->type_name("SCRIPT");
    auto* frames_opt = app.add_option("--frames", frames, "With --headless: stop after N frames")
                           ->type_name("N")
                           ->check(CLI::Range(uint64_t{1}, uint64_t{1'000'000'000}));
    auto* seconds_opt = app.add_option("--seconds", seconds,
                                       "With --headless: stop after S seconds of machine time")
                            ->type_name("S")
                            ->check(CLI::Range(1e-3, kMaxSeconds));
    frames_opt->needs(headless_opt);
    seconds_opt->needs(headless_opt);
    for (CLI::Option* window_only :
         {fullscreen_opt, window_opt, scaling_opt, vsync_opt, present_opt, unpaced_opt,
          screenshots_opt, forget_opt, video_opt, renderer_opt, look_opt, paused_opt}) {
        headless_opt->excludes(window_only);
    }

    // Records.
    std::vector<std::string> filter;
    app.add_option("--record", o.record,
                   "Record what the program shows: .mp4 (H.264, 4:3), .mkv (lossless), else GIF")
        ->type_name("FILE");
    app.add_option("--record-format", o.record_format, "What F10 records: gif (default), mp4, mkv")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"gif", "mp4", "mkv"}).description(""));
    std::string record_size;
    auto* record_size_opt =
        app.add_option("--record-size", record_size, "An MP4's picture size (default 1440x1080)")
            ->type_name("WxH")
            ->check(CLI::Validator(
                [](std::string& v) {
                    int w = 0, h = 0;
                    std::string bad = window_size_error(v, &w, &h);
                    if (bad.empty() && (w % 2 || h % 2 || w > 8192 || h > 8192 || w < 2 || h < 2))
                        bad = "expected even sides from 2 to 8192, found " + v;
                    return bad;
                },
                ""));
    app.add_option("--save-keys", o.save_keys,
                   "Save what is done (keys, mouse, closing) as a key script for --keys @FILE")
        ->type_name("FILE");
    std::vector<std::string> shots;
    app.add_option("--shots", shots,
                   "Save frames LIST (1,50,200 or 'every 70') as indexed PNGs into DIR")
        ->type_name("LIST DIR")
        ->expected(2);
    std::vector<std::string> dump;
    app.add_option("--dump-state", dump,
                   "At presented frames N (1,50,200 or 'every 70'), write the machine's "
                   "buffers, palette, heap and last trace lines into DIR/frame-NNNNNN/")
        ->type_name("N DIR")
        ->expected(2);
    auto* trace_opt = app.add_option("--trace", o.trace,
                                     "Write every port access, interrupt and delay, one a line")
                          ->type_name("FILE");
    app.add_option("--trace-filter", filter, "Only these kinds (comma-separated)")
        ->type_name("ports|int|delay")
        ->delimiter(',')
        ->check(CLI::IsMember({"ports", "int", "delay"}))
        ->needs(trace_opt);

    try {
        app.parse(argc, argv);
        if (!dump.empty()) {
            std::string why;
            const auto frames = FrameList::parse(dump[0], why);
            if (!frames) throw CLI::ValidationError("--dump-state", why);
            o.dump_frames = *frames;
            o.dump_folder = dump[1];
        }
        if (*seconds_opt && !std::isfinite(seconds)) {  // NaN passes any range check
            throw CLI::ValidationError(
                "--seconds", "expected a number of seconds, found " + std::to_string(seconds));
        }
        if (!keys.empty()) {
            std::string script = keys, why;
            const auto said = [&](const std::string& note) {  // a FIFO's wait
                std::fprintf(stderr, "%s: %s\n", info.name.c_str(), note.c_str());
            };
            if (keys[0] == '@' && !read_key_script_file(keys.substr(1), script, why, said))
                throw CLI::ValidationError("--keys", why);
            KeyScriptError error;
            if (!parse_key_script(script, o.headless.keys, error)) {
                throw CLI::ValidationError("--keys", "key script, " + error.text());
            }
        }
    } catch (const CLI::CallForHelp&) {
        result.out = app.help();
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.out = app.help();
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.out = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.exit_status = 2;
        result.err = info.name + ": " + e.what() + "\n" + usage_line(info.name);
        return result;
    }

    if (!window_size.empty()) {
        int w = 0, h = 0;
        window_size_error(window_size, &w, &h);
        o.window.width = w;
        o.window.height = h;
    }
    o.window.remember = !forget;
    if (video == "window") o.window.video = Video::Window;
    if (video == "terminal") o.window.video = Video::Terminal;
    if (scaling == "integer") o.window.scaling = Scaling::Integer;
    if (scaling == "nearest") o.window.scaling = Scaling::Nearest;
    if (renderer == "gl") o.window.renderer = Renderer::Gl;
    if (renderer == "software") o.window.renderer = Renderer::Software;
    if (look == "crt") o.window.look = Look::Crt;
    if (!vsync.empty()) o.window.vsync = vsync == "on";
    if (!present.empty())
        o.window.present = present == "machine" ? Presentation::Machine : Presentation::Display;
    if (*frames_opt) o.headless.frames = frames;
    if (*seconds_opt) o.headless.seconds_ns = static_cast<uint64_t>(std::llround(seconds * 1e9));
    if (*record_size_opt) {
        window_size_error(record_size, &o.record_size.width, &o.record_size.height);
    }
    if (!shots.empty()) {
        std::string why;
        if (shots.size() != 2 || !parse_shot_list(shots[0], o.shots, why)) {
            result.exit_status = 2;
            result.err = info.name + ": --shots: " + (why.empty() ? "expected LIST DIR" : why) +
                         "\n" + usage_line(info.name);
            return result;
        }
        o.shots_folder = shots[1];
    }
    if (!filter.empty()) {
        o.trace_kinds = 0;
        for (const std::string& kind : filter) {
            o.trace_kinds |= kind == "ports" ? kTracePorts
                             : kind == "int" ? kTraceInterrupts
                                             : kTraceDelays;
        }
    }
    result.options = std::move(o);
    return result;
}

}  // namespace pc
