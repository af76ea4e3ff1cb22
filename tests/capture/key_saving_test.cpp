// Saved keys: what reaches a program on a running clock (as in a window) is
// saved as a key script; played on the headless machine it gives the program
// the same input at the same refreshes, so it shows the same frames.
#include "host/capture/key_saving_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "host/launch/key_script.h"
#include "host/launch/key_script_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;

// A clock that runs while the program works, as the real one does: every look
// at it costs some microseconds.
class RunningClock final : public pc::Clock {
public:
    uint64_t now_ns() const override { return now_ += 7'000; }
    void wait_until(uint64_t deadline_ns) override { now_ = std::max(now_, deadline_ns) + 40'000; }
    int64_t calendar_seconds() const override {
        return calendar + static_cast<int64_t>(now_ / 1'000'000'000u);
    }
    uint64_t real() const { return now_; }
    int64_t calendar = 0;

private:
    mutable uint64_t now_ = 3'000'000;  // the window opened late
};

// A window stand-in: input arrives at real times, whatever the machine does.
class RunningHostBase : public pc::Host {
public:
    struct Input {
        uint64_t at;
        std::function<void(pc::InputSink&)> deliver;
    };
    std::multimap<uint64_t, std::function<void(pc::InputSink&)>> inputs;
    RunningClock running;

    pc::Clock& clock() override { return running; }
    bool set_mode(pc::VideoMode, std::string&) override { return true; }
    void present(const pc::Frame&) override {}
    void pump(pc::InputSink& sink) override {
        const uint64_t now = running.now_ns();
        while (!inputs.empty() && inputs.begin()->first <= now) {
            inputs.begin()->second(sink);
            inputs.erase(inputs.begin());
        }
    }
    void wait_input(uint64_t timeout_ns) override {
        uint64_t until = running.now_ns() + timeout_ns;
        if (!inputs.empty()) until = std::min(until, inputs.begin()->first);
        running.wait_until(until);
    }
    bool input_ended() const override { return false; }
    bool has_mouse() const override { return true; }
    void write_stdout(std::string_view) override {}
    void write_diagnostic(std::string_view) override {}
};
using RunningHost = RunningHostBase;

// Records each frame presented through it with its refresh.
class FrameLog final : public pc::ForwardingHost {
public:
    using pc::ForwardingHost::ForwardingHost;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> frames;
    void present(const pc::Frame& frame) override {
        frames.emplace_back(pc::Machine::current().clock().now_ns() / kF,
                            std::vector<uint8_t>(frame.pixels, frame.pixels + pc::kScreenBytes));
        pc::ForwardingHost::present(frame);
    }
};

// Draws where the mouse is, in a colour set by the keys typed and the buttons
// held, reading the keyboard port twice a loop and polling without a wait, so
// when each input arrives decides what it draws. 'a' draws in register 97,
// whose red is `red_of_a`.
void program(uint8_t red_of_a = 63) {
    dos::REGS r{};
    r.ax = 0x0013;
    dos::int86(0x10, r);
    dos::outp(0x3C8, 97);
    dos::outp(0x3C9, red_of_a);
    dos::outp(0x3C9, 0);
    dos::outp(0x3C9, 0);
    r.ax = 0;
    dos::int86(0x33, r);
    uint8_t colour = 1;
    for (int loop = 0; loop < 2000; ++loop) {
        if (dos::inp(0x60) == pc::scan::kEsc) break;
        while (dos::kbhit()) colour = static_cast<uint8_t>(dos::getch());
        if (dos::inp(0x60) == (0x1E | pc::scan::kBreak)) colour ^= 0x80;  // a released
        r.ax = 3;
        dos::int86(0x33, r);
        const uint16_t x = r.cx / 2, y = r.dx;
        dos::video_frame()[static_cast<uint16_t>(y * 320 + x)] =
            static_cast<uint8_t>(colour + r.bx * 16);
    }
    r.ax = 0x0003;
    dos::int86(0x10, r);
}

std::string temp_path(const std::string& name) {
    return testing::TempDir() + "key_saving_" + std::to_string(::getpid()) + "_" + name;
}

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Typed and moved at odd times, some in mid-refresh, then the window closed.
void busy_person(RunningHost& window) {
    const auto key = [&](uint64_t at, uint8_t code, int ascii = -1, bool extended = false) {
        window.inputs.emplace(at, [=](pc::InputSink& s) {
            if (extended) s.scancode(pc::scan::kExtended);
            s.scancode(code);
            if (ascii >= 0) s.keystroke(static_cast<uint8_t>(ascii), code);
        });
    };
    const auto mouse = [&](uint64_t at, int x, int y, uint8_t b) {
        window.inputs.emplace(at, [=](pc::InputSink& s) { s.pointer(x, y, b); });
    };
    mouse(20 * kF + 3'333'333, 40, 30, 0);
    key(31 * kF + 1'000, 0x1E, 'a');
    mouse(33 * kF + 7'000'000, 41, 31, 1);
    key(34 * kF + 9'000'000, 0x1E | pc::scan::kBreak);
    key(35 * kF, 0x48, 0, true);
    key(35 * kF + 3'000'000, 0x48 | pc::scan::kBreak, -1, true);
    key(36 * kF + 500, 0x2A);
    key(36 * kF + 501, 0x30, 'B');
    key(37 * kF + 2'000'000, 0xB0);
    key(37 * kF + 2'000'001, 0xAA);
    mouse(38 * kF + 1, 200, 150, 3);
    mouse(40 * kF + 12'000'000, 200, 150, 0);
    for (int n = 0; n < 30; ++n)
        mouse(41 * kF + uint64_t(n) * 5'100'000, 100 + n, 90 - n, n % 3 ? 0 : 2);
    window.inputs.emplace(60 * kF + 11'111, [](pc::InputSink& s) { s.window_closed(); });
}

TEST(KeySaving, ARunSavedOnARunningClockReplaysHeadlessFrameForFrame) {
    RunningHost window;
    busy_person(window);

    const std::string path = temp_path("run.keys");
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> shown;
    {
        KeySavingHost saving(window);
        FrameLog log(saving);
        std::string why;
        ASSERT_TRUE(saving.start(path, "test", why)) << why;
        {
            pc::Machine machine(log);
            program();
            ASSERT_TRUE(saving.finish(why)) << why;
        }
        shown = log.frames;
    }
    // The clock ran on: machine time is not the real time the input came at.
    EXPECT_NE(window.running.real() / kF, shown.back().first);
    const std::string saved = read_all(path);
    EXPECT_NE(saved.find("key a down"), std::string::npos) << saved;
    EXPECT_NE(saved.find("key up down"), std::string::npos) << saved;
    EXPECT_NE(saved.find("key shift down\nkey B down"), std::string::npos) << saved;
    EXPECT_NE(saved.find("mouse 200 150\nmouse right down"), std::string::npos) << saved;
    EXPECT_NE(saved.find("close"), std::string::npos) << saved;

    KeyScript script;
    KeyScriptError error;
    ASSERT_TRUE(parse_key_script(saved, script, error)) << error.text() << "\n" << saved;
    HeadlessHost headless;
    headless.set_mouse(true);
    KeyScriptHost scripted(headless, script);
    FrameLog replay(scripted);
    {
        pc::Machine machine(replay);
        program();
    }
    ASSERT_EQ(replay.frames.size(), shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(replay.frames[i].first, shown[i].first) << "frame " << i;
        EXPECT_TRUE(replay.frames[i].second == shown[i].second) << "frame " << i;
    }
    ::unlink(path.c_str());
}

TEST(KeySaving, TheInspectorsEditsAreSavedAndReplayedAtTheirTimes) {
    RunningHost window;
    busy_person(window);
    // A byte of the frame the program does not draw over, and the colour of 'a'.
    window.inputs.emplace(25 * kF + 2'000'000,
                          [](pc::InputSink& s) { s.poke(0xA000, 199 * 320 + 319, 200); });
    window.inputs.emplace(32 * kF + 5, [](pc::InputSink& s) { s.colour(97, {1, 2, 3}); });
    const std::string path = temp_path("edits.keys");
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> shown;
    pc::DacColor live{};
    {
        KeySavingHost saving(window);
        FrameLog log(saving);
        std::string why;
        ASSERT_TRUE(saving.start(path, "test", why)) << why;
        {
            pc::Machine machine(log);
            program();
            live = machine.dac().entry(97);
            ASSERT_TRUE(saving.finish(why)) << why;
        }
        shown = log.frames;
    }
    EXPECT_EQ(live.g, 2);
    const std::string saved = read_all(path);
    EXPECT_NE(saved.find("\npoke A000:F9FF = 200\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\ncolour 97 = 1 2 3\n"), std::string::npos) << saved;

    KeyScript script;
    KeyScriptError error;
    ASSERT_TRUE(parse_key_script(saved, script, error)) << error.text() << "\n" << saved;
    HeadlessHost headless;
    headless.set_mouse(true);
    KeyScriptHost scripted(headless, script);
    FrameLog replay(scripted);
    pc::DacColor replayed{};
    {
        pc::Machine machine(replay);
        program();
        replayed = machine.dac().entry(97);
    }
    EXPECT_EQ((std::array<int, 3>{replayed.r, replayed.g, replayed.b}),
              (std::array<int, 3>{1, 2, 3}));
    ASSERT_EQ(replay.frames.size(), shown.size());
    size_t with_the_poke = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(replay.frames[i].first, shown[i].first) << "frame " << i;
        EXPECT_TRUE(replay.frames[i].second == shown[i].second) << "frame " << i;
        with_the_poke += shown[i].second[199 * 320 + 319] == 200;
    }
    EXPECT_GT(with_the_poke, 0u);
    EXPECT_LT(with_the_poke, shown.size()) << "the frames before it are without it";
    ::unlink(path.c_str());
}

// What a replay of `saved` under --check makes of program(red_of_a): the
// status it was stopped with (-1: not), and whether its end was well.
std::pair<int, bool> replay_checked(const std::string& saved, const std::string& path,
                                    uint8_t red_of_a) {
    KeyScript script;
    KeyScriptError error;
    EXPECT_TRUE(parse_key_script(saved, script, error)) << error.text();
    script.source = path;
    HeadlessHost headless;
    headless.set_mouse(true);
    KeyScriptHost scripted(headless, script, {.stop_at_failure = true});
    int stopped = -1;
    bool well = false;
    {
        pc::Machine machine(scripted);
        testing::internal::CaptureStderr();
        try {
            program(red_of_a);
        } catch (const pc::MachineStopped& stop) {
            stopped = stop.status();
        }
        well = scripted.finish();
        testing::internal::GetCapturedStderr();
    }
    return {stopped, well};
}

TEST(KeySaving, ASavedRunWithChecksPassesItsReplayAndFailsItWhenAColourChanges) {
    RunningHost window;
    busy_person(window);
    const std::string path = temp_path("checked.keys");
    {
        KeySavingHost saving(window);
        std::string why;
        ASSERT_TRUE(saving.start(path, "test", why, 5)) << why;
        pc::Machine machine(saving);
        program();
        ASSERT_TRUE(saving.finish(why)) << why;
    }
    const std::string saved = read_all(path);
    size_t checks = 0;
    for (size_t at = saved.find("expect frame "); at != std::string::npos;
         at = saved.find("expect frame ", at + 1))
        ++checks;
    EXPECT_GE(checks, 10u) << saved;  // every 5 refreshes over 60

    EXPECT_EQ(replay_checked(saved, path, 63), std::make_pair(-1, true));
    // Register 97 is seen only once 'a' was typed, at refresh 31.
    EXPECT_EQ(replay_checked(saved, path, 62), std::make_pair(7, false));
    bool dumped = false;
    for (const auto& entry : std::filesystem::directory_iterator(testing::TempDir())) {
        const std::string name = entry.path().string();
        if (name.rfind(path + ".line-", 0) != 0) continue;
        dumped = std::filesystem::exists(name + "/differs.png");
        std::filesystem::remove_all(name);
    }
    EXPECT_TRUE(dumped);
    ::unlink(path.c_str());
}

// Reads keys with getch() until Esc, noting each as "key@refresh" ("end@N"
// when a key wait found the input ended), and the time of day it started at.
std::string keys_and_ends() {
    std::string seen = "time " + std::to_string(dos::time());
    for (int n = 0; n < 8; ++n) {
        const int key = dos::getch();
        const auto at =
            static_cast<unsigned long long>(pc::Machine::current().clock().now_ns() / kF);
        char line[48];
        if (key < 0)
            std::snprintf(line, sizeof line, " end@%llu", at);
        else
            std::snprintf(line, sizeof line, " %d@%llu", key, at);
        seen += line;
        if (key == 27) break;
        dos::delay(20);
    }
    return seen;
}

TEST(KeySaving, WhatElseTheRunDependedOnIsSavedAndReplayed) {
    // A running clock in 2001 whose input has ended (standard input at
    // /dev/null) for the first key waits, then sees keys in the window.
    struct EndedThenKeys final : RunningHostBase {
        bool input_ended() const override { return running.now_ns() < 4 * kF; }
    };
    EndedThenKeys window;
    window.running.calendar = 1'000'000'000;
    window.inputs.emplace(6 * kF, [](pc::InputSink& s) { s.keystroke('q', 0x10); });
    window.inputs.emplace(9 * kF, [](pc::InputSink& s) { s.keystroke(27, 0x01); });
    const std::string path = temp_path("ends.keys");
    std::string live;
    {
        KeySavingHost saving(window);
        std::string why;
        ASSERT_TRUE(saving.start(path, "test", why)) << why;
        pc::Machine machine(saving);
        live = keys_and_ends();
        ASSERT_TRUE(saving.finish(why)) << why;
    }
    const std::string saved = read_all(path);
    EXPECT_NE(saved.find("calendar 1000000000\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("input ends\n"), std::string::npos) << saved;
    EXPECT_NE(live.find(" end@"), std::string::npos) << live;

    KeyScript script;
    KeyScriptError error;
    ASSERT_TRUE(parse_key_script(saved, script, error)) << error.text() << "\n" << saved;
    HeadlessHost headless;  // its own calendar, in 2027, and input that never ends
    headless.keep_input_open(true);
    KeyScriptHost scripted(headless, script);
    std::string replayed;
    {
        pc::Machine machine(scripted);
        replayed = keys_and_ends();
    }
    EXPECT_EQ(replayed, live);
    ::unlink(path.c_str());
}

TEST(KeySaving, JoystickInputIsSavedAndReplaysToTheSamePortReads) {
    // The joystick's input, as a host delivers it (here from a script
    // underneath the saver), is saved as joystick and button statements.
    const auto reads = [](pc::Host& host) {
        std::vector<uint8_t> seen;
        pc::Machine machine(host);
        for (int frame = 0; frame < 4; ++frame) {
            dos::kbhit();
            dos::outp(0x201, 0);
            uint32_t timing = 0;
            while ((dos::inp(0x201) & 1) != 0 && timing < 5000) ++timing;
            seen.push_back(uint8_t(dos::inp(0x201) & 0xF0));
            seen.push_back(uint8_t(timing / 8));
            machine.clock().wait_until(uint64_t(frame + 1) * kF);
        }
        return seen;
    };
    KeyScript given;
    KeyScriptError error;
    ASSERT_TRUE(
        parse_key_script("joystick 1 plugged; joystick 200 30; wait 1; button 2 down; "
                         "wait 1; joystick 2 0 0; button 2 up; button 3 down",
                         given, error))
        << error.text();
    HeadlessHost headless;
    KeyScriptHost delivering(headless, given);
    const std::string path = temp_path("joystick.keys");
    KeySavingHost saving(delivering);
    std::string why;
    ASSERT_TRUE(saving.start(path, "prog", why)) << why;
    const std::vector<uint8_t> live = reads(saving);
    ASSERT_TRUE(saving.finish(why)) << why;
    const std::string saved = read_all(path);
    for (const char* line : {"joystick 1 plugged\n", "joystick 1 200 30\n", "button 2 down\n",
                             "joystick 2 0 0\nbutton 2 up\nbutton 3 down\n"})
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in\n" << saved;

    KeyScript replay;
    ASSERT_TRUE(load_key_script_file(path, replay, why)) << why;
    HeadlessHost again;
    KeyScriptHost replaying(again, replay);
    EXPECT_EQ(reads(replaying), live);
    EXPECT_EQ(live[0], 0xF0);  // no button held at first
    EXPECT_EQ(live[2], 0xD0);  // button 2 at refresh 1
    EXPECT_EQ(live[4], 0xB0);  // button 3 at refresh 2
    ::unlink(path.c_str());
}

TEST(KeySaving, TheSavedScriptReadsAsOneWouldWriteIt) {
    HeadlessHost host;  // its own clock stands still between waits already
    host.set_mouse(true);
    host.key_down(0x1E, 'a', 2 * kF);
    host.key_up(0x1E, 2 * kF + 1'500'000);
    host.move_pointer(10, 20, 0, 3 * kF);
    host.move_pointer(10, 20, 1, 3 * kF);
    host.key_down(0x48 | 0, 0, 4 * kF);
    const std::string path = temp_path("small.keys");
    KeySavingHost saving(host);
    std::string why;
    ASSERT_TRUE(saving.start(path, "prog", why)) << why;
    {
        pc::Machine machine(saving);
        for (int n = 0; n < 6; ++n) dos::delay(10);
        dos::kbhit();
        dos::kbhit();
        ASSERT_TRUE(saving.finish(why)) << why;
    }
    EXPECT_EQ(read_all(path),
              "# What was done in prog, at the machine time it reached the program.\n"
              "# Play it again: prog --keys @" +
                  path +
                  " (add --headless for no window)\n"
                  "calendar 1798761600\n"  // the headless machine's: 2027-01-01
                  "mouse present\n"
                  // Taken at the delays' looks at the input: at 10, 20, 30 ms and each refresh.
                  "wait 2\n"
                  "key a down\n"
                  "wait 11.463754ms\n"
                  "key a up\n"
                  "wait 2.804369ms\n"
                  "mouse 10 20\n"
                  "mouse left down\n"
                  "wait 1\n"
                  "scancode 48\n"  // no E0h before it: not the Up key
                  "keystroke 00 48\n"
                  "wait 2.927508ms\n");  // to the end, at 60 ms
    ::unlink(path.c_str());
}

}  // namespace
}  // namespace host
