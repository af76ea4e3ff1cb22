// The window host's two threads meet only in the WindowLink: frames through
// three slots, input through a queue, mode changes answered. These tests put a
// fake window thread on the other side; the machine runs on the virtual clock.
#include "host/sdl2/window_link.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <string>
#include <vector>

#include "host/sdl2/sdl_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "tests/host/recording_sink.h"

namespace pc {
namespace {

void fill(FrameSlot& slot, uint8_t value) {
    slot.pixels.fill(value);
    slot.dac.fill(DacColor{value, value, value});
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
    while (!done || x.take()) {
        if (!x.take()) continue;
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

TEST(WindowHost, ASlowWindowCostsTheProgramNoMachineTime) {
    VirtualClock clock;
    WindowLink link;
    uint64_t frames_drawn = 0;
    SlowWindow window(link, std::chrono::milliseconds(30));
    {
        {
            SdlHost host(link, clock);
            Machine machine(host);
            dos::REGS r;
            r.ax = 0x13;
            dos::int86(0x10, r);
            // Two machine seconds of a program that draws a frame per refresh.
            const uint64_t start = clock.now_ns();
            while (clock.now_ns() - start < 2'000'000'000) {
                dos::far_fill(dos::video_frame(), static_cast<uint8_t>(frames_drawn++), 64000);
                (void)dos::inp(0x60);
            }
            r.ax = 0x03;
            dos::int86(0x10, r);
        }
        link.end();
    }
    window.join();
    EXPECT_GE(window.shown(), 1u);
    EXPECT_EQ(window.torn(), 0u);
    EXPECT_EQ(frames_drawn, 141u);  // 70.086 a machine second, as with no window at all
    EXPECT_EQ(clock.now_ns(), 141 * RetraceTiming::kFrameNs);
}

}  // namespace
}  // namespace pc
