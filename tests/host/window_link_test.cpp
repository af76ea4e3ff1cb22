// The window host's two threads meet only in the WindowLink: frames through
// three slots, input through a queue, mode changes answered. These tests put a
// fake window thread on the other side; the machine runs on the virtual clock,
// except where the real one is what is tested (a slow window).
#include "host/sdl2/window_link.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "host/sdl2/sdl_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/text_screen.h"
#include "tests/host/recording_sink.h"

namespace host {
namespace {

void fill(FrameSlot& slot, uint8_t value) {
    slot.pixels.fill(value);
    slot.dac.fill(pc::DacColor{value, value, value});
}

TEST(FrameExchange, TheReaderTakesTheNewestFrameOnce) {
    FrameExchange x;
    EXPECT_FALSE(x.take());
    EXPECT_EQ(x.front().number, 0u);
    for (uint8_t v : {1, 2, 3}) {
        fill(x.back(), v);
        x.publish();
    }
    ASSERT_TRUE(x.take());
    EXPECT_EQ(x.front().number, 3u);  // 1 and 2 were never shown
    EXPECT_EQ(x.front().pixels[123], 3);
    EXPECT_FALSE(x.take());  // nothing new: the front stays
    EXPECT_EQ(x.front().pixels[0], 3);
    fill(x.back(), 4);
    x.publish();
    ASSERT_TRUE(x.take());
    EXPECT_EQ(x.front().number, 4u);
}

TEST(FrameExchange, EveryFrameTheReaderSeesIsOneWholeFrame) {
    FrameExchange x;
    constexpr uint64_t kFrames = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (uint64_t n = 1; n <= kFrames; ++n) {
            fill(x.back(), static_cast<uint8_t>(n));
            x.publish();
        }
        done = true;
    });
    uint64_t last = 0, seen = 0, torn = 0;
    for (;;) {
        // Read before taking: once the writer is done, one more take sees its last frame.
        const bool finished = done;
        if (!x.take()) {
            if (finished) break;
            continue;
        }
        const FrameSlot& f = x.front();
        EXPECT_GT(f.number, last);
        last = f.number;
        ++seen;
        const uint8_t v = static_cast<uint8_t>(f.number);
        for (const uint8_t p : f.pixels) torn += p != v;
        torn += f.dac[255].b != v;
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_GT(seen, 0u);
    EXPECT_EQ(last, kFrames) << "the newest frame is always there to take";
}

TEST(InputQueue, DeliversEverythingInOrderAndWakesAWait) {
    InputQueue q;
    std::thread window([&] {
        q.scancode(0x1E);
        q.keystroke('a', 0x1E);
        q.scancode(0x9E);
        q.pointer(10, 20, 1);
        q.window_closed();
    });
    q.wait(5'000'000'000);  // returns as soon as something is queued
    window.join();
    test::RecordingSink sink;
    q.drain(sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"s1E", "k61/1E", "s9E", "p10,20/1", "close"}));
    test::RecordingSink again;
    q.drain(again);
    EXPECT_TRUE(again.events.empty());
}

// A window thread that serves the machine but takes `per_frame` for every frame it shows.
class SlowWindow {
public:
    SlowWindow(WindowLink& link, std::chrono::milliseconds per_frame)
        : thread_([this, &link, per_frame] {
              for (;;) {
                  const WindowLink::Work work = link.take_work();
                  if (work.mode) link.answer_mode(true, "");
                  if (work.ended) break;
                  if (link.frames.take()) {
                      const FrameSlot& f = link.frames.front();
                      for (const uint8_t p : f.pixels) torn_ += p != f.pixels[0];
                      ++shown_;
                      std::this_thread::sleep_for(per_frame);
                  } else {
                      link.wait_for_work(1);
                  }
              }
          }) {}
    void join() { thread_.join(); }
    uint64_t shown() const { return shown_; }
    uint64_t torn() const { return torn_; }

private:
    std::atomic<uint64_t> shown_{0}, torn_{0};
    std::thread thread_;
};

// On the real clock: a window that takes 40 ms of real time for every frame it
// shows (three refreshes) must not slow the program. Its k-th frame is drawn
// at refresh k of wall time, within 50 ms (three refreshes: room for a loaded
// machine to oversleep now and then); a present that waited for the window
// would put frame k at k × 40 ms, 50 ms late by frame 2 and 0.5 s by frame 20.
TEST(WindowHost, ASlowWindowCostsTheProgramNoTime) {
    constexpr uint64_t F = pc::RetraceTiming::kFrameNs;
    constexpr uint64_t kTolerance = 50'000'000;
    constexpr int kFrames = 20;
    pc::RealClock clock;
    WindowLink link;
    std::vector<uint64_t> reached;
    uint64_t first = 0;
    SlowWindow window(link, std::chrono::milliseconds(40));
    {
        {
            SdlHost host(link, clock);
            pc::Machine machine(host);
            dos::REGS r;
            r.ax = 0x13;
            dos::int86(0x10, r);
            first = clock.now_ns() / F + 1;  // the refresh the first frame's read waits for
            for (int k = 0; k < kFrames; ++k) {
                dos::far_fill(dos::video_frame(), static_cast<uint8_t>(k + 1), 64000);
                (void)dos::inp(0x60);
                reached.push_back(clock.now_ns());
            }
            r.ax = 0x03;
            dos::int86(0x10, r);
        }
        link.end();
    }
    window.join();
    EXPECT_GE(window.shown(), 1u);
    EXPECT_LT(window.shown(), static_cast<uint64_t>(kFrames));  // the window could not keep up
    EXPECT_EQ(window.torn(), 0u);
    for (int k = 0; k < kFrames; ++k) {
        const uint64_t due = (first + static_cast<uint64_t>(k)) * F;
        EXPECT_GE(reached[k], due) << "frame " << k;
        EXPECT_LE(reached[k], due + kTolerance)
            << "frame " << k << " late by " << (reached[k] - due) / 1000 << " us";
    }
}

// With the text screen in the window, the console's text reaches the window
// through the link and the key wait takes the window's keys; without it the
// host shows no text screen and publishes nothing (the terminal has the text).
TEST(WindowHost, TheTextScreenInTheWindowShowsTheConsoleAndTakesItsKeys) {
    for (const bool in_window : {true, false}) {
        SCOPED_TRACE(in_window ? "text in the window" : "text in the terminal");
        pc::VirtualClock clock;
        WindowLink link;
        std::vector<uint8_t> pixels;
        std::array<pc::DacColor, 256> dac{};
        bool published = false;
        SdlHost host(link, clock, in_window);
        EXPECT_EQ(host.shows_text_screen(), in_window);
        if (!in_window) continue;  // its key wait reads the terminal: not here
        // The window's side: once the banner is shown, a key is typed into it.
        std::thread window([&] {
            while (!published) {
                link.wait_for_work(1000);
                published = link.take_text(pixels, dac);
            }
            link.input.keystroke('x', 0x2D);
        });
        int16_t key = 0;
        {
            pc::Machine machine(host);
            dos::printf("Hi");
            key = dos::getch();
        }
        window.join();
        EXPECT_EQ(key, 'x');
        EXPECT_FALSE(host.input_ended());
        ASSERT_EQ(pixels.size(), size_t{pc::kTextScreenWidth} * pc::kTextScreenHeight);
        // 'H' and 'i' drawn in the first two cells of row 0, in grey on black.
        for (int cell = 0; cell < 3; ++cell) {
            int lit = 0;
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 9; ++x)
                    lit += pixels[size_t(y) * pc::kTextScreenWidth + cell * 9 + x] == 7;
            }
            if (cell < 2) {
                EXPECT_GT(lit, 8) << "cell " << cell;
            } else {
                EXPECT_GT(lit, 0) << "the cursor, after the text";
            }
        }
        EXPECT_EQ(dac[7].r, 42);
    }
}

}  // namespace
}  // namespace host
