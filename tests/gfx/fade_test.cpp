/*
 * Runs the palette effects on a headless machine and judges them by their port traffic. A test
 * prepares the DAC registers, starts the trace, runs one effect, and has steps_of cut the recorded
 * events into steps that each end with a pause. The accesses in each step are then compared with
 * values worked out here, while the virtual clock and the final register contents confirm the
 * duration and the outcome. The tests that load a picture add a PCX file encoded here and two
 * screens with known contents. The trace has to start after the preparation, or the steps would
 * not line up with the effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/palette/fades.h"
#include "gfx/palette/palette.h"
#include "gfx/video/video.h"
#include "pc/machine.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"

namespace {

using pc::TraceEvent;
using Kind = TraceEvent::Kind;
using Rgb = std::array<uint8_t, 3>;

constexpr uint64_t kNsPerMs = 1'000'000;

// One register access as it appears on the ports: FFh to the mask, the index,
// three data transfers.
struct Access {
    // True when the index went to port 3C7h, which sets up reading; false for 3C8h, which sets up
    // writing.
    bool read;
    uint8_t index;
    Rgb rgb;
};

// What happened up to and including one pause.
struct Step {
    // Kept in port order, so a test can tell by position which register is touched when.
    std::vector<Access> accesses;
    std::vector<size_t> others_at;  // events on other ports, by the accesses made before them
    int pause_ms = -1;              // -1: the trace ended without a pause
};

// Cuts a trace into steps, each ended by a delay, and checks that every DAC
// access is the full five-transfer sequence.
std::vector<Step> steps_of(const std::vector<TraceEvent>& events) {
    // One step is open from the start, and each event is added to the last one.
    std::vector<Step> steps(1);
    for (size_t i = 0; i < events.size(); ++i) {
        const TraceEvent& e = events[i];
        Step& step = steps.back();
        if (e.kind == Kind::Delay) {
            // The pause is stored before the vector grows, since emplace_back may move the steps
            // and leave this reference dangling.
            step.pause_ms = e.value;
            steps.emplace_back();
        } else if (e.port >= 0x3C6 && e.port <= 0x3C9) {
            // The bound comes first because the later conditions look at the following event. An
            // access cut short by the end of the trace fails here too.
            if (i + 4 >= events.size() || e.kind != Kind::Out || e.port != 0x3C6 ||
                e.value != 0xFF || events[i + 1].kind != Kind::Out ||
                (events[i + 1].port != 0x3C7 && events[i + 1].port != 0x3C8)) {
                ADD_FAILURE() << "event " << i << " does not start a register access";
                return steps;
            }
            const bool read = events[i + 1].port == 0x3C7;
            Access a{read, static_cast<uint8_t>(events[i + 1].value), {}};
            for (int c = 0; c < 3; ++c) {
                // The direction must agree with the index port: three reads after 3C7h, three
                // writes after 3C8h.
                const TraceEvent& d = events[i + 2 + c];
                if (d.port != 0x3C9 || d.kind != (read ? Kind::In : Kind::Out)) {
                    ADD_FAILURE() << "event " << i + 2 + c << " is not a data transfer";
                    return steps;
                }
                a.rgb[c] = static_cast<uint8_t>(d.value);
            }
            step.accesses.push_back(a);
            // Together with the loop's own increment this passes over all five transfers.
            i += 4;
        } else {
            // An entry of 256 means the event came after 256 accesses of this step and before the
            // next.
            step.others_at.push_back(step.accesses.size());
        }
    }
    // A trace that ends on a pause leaves an empty step open, which is dropped. Accesses after the
    // last pause stay as a step with pause_ms -1, so they upset the step counts the tests expect.
    if (steps.back().accesses.empty() && steps.back().others_at.empty()) steps.pop_back();
    return steps;
}

// The array form has an equality operator, so whole colours can be compared in one assertion.
Rgb rgb_of(pc::DacColor c) {
    return {c.r, c.g, c.b};
}

// Gives the effect tests direct access to the registers and the clock, beside the ports the
// effects use.
class Fade : public testing_support::HeadlessMachine {
protected:
    void set_all(Rgb v) {
        for (int i = 0; i < 256; ++i)
            machine->dac().set_entry(static_cast<uint8_t>(i), {v[0], v[1], v[2]});
    }
    // Returned by value, so a copy taken before an effect still holds the old colours afterwards.
    std::array<pc::DacColor, 256> dac() const { return machine->dac().entries(); }
    uint64_t now() { return host.virtual_clock().now_ns(); }
};

// --- Pauses ------------------------------------------------------------------

struct Effect {
    const char* name;
    // The number of pauses in one run, which is also the factor for the total time.
    int steps;
    std::function<void(int16_t)> run;
};

TEST_F(Fade, EveryStepEndsWithOnePauseOfTime) {
    // Static storage lets the lambda below use the buffers without a capture. Both start as zeros,
    // so fade_in has nothing to climb and must still make its 256 pauses.
    static uint8_t target[768], working[768];
    const Effect effects[] = {
        {"fade_out", 64, [](int16_t t) { gfx::fade_out(t); }},
        {"fade_in", 256, [](int16_t t) { gfx::fade_in(target, working, t); }},
        {"white", 128, [](int16_t t) { gfx::white(t); }},
    };
    struct TimeCase {
        int16_t time;
        uint16_t pause_ms;
    };
    // A negative time pauses 0 ms rather than its 16-bit pattern (-1 would be 65535 ms).
    const TimeCase times[] = {{0, 0}, {1, 1}, {15, 15}, {32767, 32767}, {-1, 0}, {-32768, 0}};
    for (const Effect& effect : effects) {
        for (const TimeCase& t : times) {
            SCOPED_TRACE(testing::Message() << effect.name << " time " << t.time);
            machine->trace().start();
            const uint64_t before = now();
            effect.run(t.time);
            // The comparison is exact. The largest case is 32767 ms times 256 steps, 8388352 ms of
            // virtual time, and the 64-bit first factor keeps the product in nanoseconds from
            // overflowing.
            EXPECT_EQ(now() - before, uint64_t{t.pause_ms} * effect.steps * kNsPerMs);
            const std::vector<Step> steps = steps_of(machine->trace().events());
            ASSERT_EQ(steps.size(), static_cast<size_t>(effect.steps));
            for (const Step& s : steps) {
                // Checked step by step, because the right total could also come from uneven
                // pauses.
                ASSERT_EQ(s.pause_ms, t.pause_ms);
                ASSERT_FALSE(s.accesses.empty());
            }
        }
    }
}

// --- fade_out ----------------------------------------------------------------

TEST_F(Fade, FadeOutFromFullWhiteIsBlackAtStep63) {
    set_all({63, 63, 63});
    machine->trace().start();
    gfx::fade_out(2);
    const std::vector<Step> steps = steps_of(machine->trace().events());
    ASSERT_EQ(steps.size(), 64u);
    for (int k = 1; k <= 64; ++k) {
        SCOPED_TRACE(testing::Message() << "step " << k);
        const Step& s = steps[k - 1];
        // Each register read back, then written one lower, 0 upwards.
        ASSERT_EQ(s.accesses.size(), 512u);
        // Step 1 reads 63 and writes 62, step 63 reads 1 and writes 0, and step 64 reads 0 and
        // writes 0 again, which is where the clamp matters.
        const auto before = static_cast<uint8_t>(std::max(64 - k, 0));
        const auto after = static_cast<uint8_t>(std::max(63 - k, 0));
        for (int i = 0; i < 256; ++i) {
            const Access& read = s.accesses[2 * i];
            const Access& write = s.accesses[2 * i + 1];
            ASSERT_TRUE(read.read && read.index == i && read.rgb == Rgb({before, before, before}))
                << i;
            ASSERT_TRUE(!write.read && write.index == i && write.rgb == Rgb({after, after, after}))
                << i;
        }
    }
    for (const pc::DacColor& c : dac()) ASSERT_EQ(rgb_of(c), Rgb({0, 0, 0}));
}

TEST_F(Fade, FadeOutStepsEachChannelFromWhatTheRegisterHolds) {
    struct Start {
        uint8_t index;
        Rgb rgb;
    };
    const Start starts[] = {
        {0, {1, 2, 3}}, {7, {0, 5, 63}}, {128, {10, 10, 10}}, {255, {63, 1, 0}}};
    set_all({0, 0, 0});
    for (const Start& s : starts) machine->dac().set_entry(s.index, {s.rgb[0], s.rgb[1], s.rgb[2]});

    machine->trace().start();
    gfx::fade_out(0);
    const std::vector<Step> steps = steps_of(machine->trace().events());
    ASSERT_EQ(steps.size(), 64u);
    // What a register reads back at the start of step k + 1, after k steps.
    const auto read_after = [&](int k, uint8_t index) { return steps[k].accesses[2 * index].rgb; };

    // Register 7 began as (0, 5, 63): after five steps green has just reached 0 and blue is at 58,
    // so the channels stop independently.
    EXPECT_EQ(read_after(5, 7), Rgb({0, 0, 58}));
    EXPECT_EQ(read_after(10, 128), Rgb({0, 0, 0}));
    for (const Start& s : starts) {
        // k = 0 checks the starting colours themselves. At k = 63 even a channel that began at 63
        // reads 0.
        for (int k = 0; k < 64; ++k) {
            Rgb expected;
            for (int c = 0; c < 3; ++c)
                expected[c] = static_cast<uint8_t>(std::max(s.rgb[c] - k, 0));
            ASSERT_EQ(read_after(k, s.index), expected)
                << "register " << int{s.index} << " after " << k << " steps";
        }
    }
}

// --- fade_in -----------------------------------------------------------------

TEST_F(Fade, FadeInClimbsEveryByteToItsTargetThroughTheWrap) {
    struct Byte {
        // Position in the 768-byte palette: register j / 3, channel j % 3, so 767 is the blue of
        // register 255.
        int j;
        uint8_t from, to;
    };
    const Byte bytes[] = {
        {0, 200, 100},  // by way of 255 and 0, 156 steps
        {1, 0, 255},    // the longest climb, 255 steps
        {2, 255, 0},    // one step
        {3, 37, 37},    // equal: stays
        {767, 100, 200},
    };
    uint8_t target[768], working[768];
    // All other bytes start equal to their targets.
    for (int j = 0; j < 768; ++j) target[j] = working[j] = static_cast<uint8_t>(j);
    for (const Byte& b : bytes) {
        working[b.j] = b.from;
        target[b.j] = b.to;
    }
    // Kept to show that the fade changes the working buffer and leaves the target alone.
    uint8_t target_copy[768];
    std::memcpy(target_copy, target, sizeof target);

    machine->trace().start();
    gfx::fade_in(target, working, 1);
    const std::vector<Step> steps = steps_of(machine->trace().events());
    ASSERT_EQ(steps.size(), 256u);

    EXPECT_EQ(0, std::memcmp(working, target, sizeof target));
    EXPECT_EQ(0, std::memcmp(target, target_copy, sizeof target));
    for (const Byte& b : bytes) {
        // The cast takes the difference modulo 256, the number of upward steps: 100 - 200 = -100
        // becomes 156.
        const int distance = static_cast<uint8_t>(b.to - b.from);
        for (int k = 1; k <= 256; ++k) {
            // After k steps the byte is from + k (mod 256) until it meets its target.
            const auto value = static_cast<uint8_t>(k < distance ? b.from + k : b.to);
            // Step k is at index k - 1, and its loads run from register 0 upwards, so the register
            // number is also the position of the access.
            const Access& a = steps[k - 1].accesses[b.j / 3];
            // The buffers hold 8-bit values and the registers take the upper six bits, so 255 is
            // loaded as 63.
            ASSERT_EQ(a.rgb[b.j % 3], value >> 2) << "byte " << b.j << " step " << k;
        }
    }
    // The 200 → 100 byte: 255 after 55 steps, 0 after 56, 99 after 155, 100 after 156.
    const auto red0 = [&](int k) { return steps[k - 1].accesses[0].rgb[0]; };
    EXPECT_EQ(red0(55), 255 >> 2);
    EXPECT_EQ(red0(56), 0);
    EXPECT_EQ(red0(155), 99 >> 2);
    // 99 and 100 shift to 24 and 25, so the arrival on the target can be seen even through the
    // six-bit registers.
    EXPECT_EQ(red0(156), 100 >> 2);
}

TEST_F(Fade, FadeInWithEqualBuffersStillLoads256Times) {
    uint8_t target[768], working[768];
    for (int j = 0; j < 768; ++j) target[j] = working[j] = static_cast<uint8_t>(j * 5 + 1);
    machine->trace().start();
    gfx::fade_in(target, working, 3);
    const std::vector<Step> steps = steps_of(machine->trace().events());
    ASSERT_EQ(steps.size(), 256u);
    for (const Step& s : steps) {
        // One write per register and no reads, unlike fade_out, which needs two accesses for each.
        ASSERT_EQ(s.accesses.size(), 256u);
        for (int i = 0; i < 256; ++i) {
            const Access& a = s.accesses[i];
            const Rgb loaded = {static_cast<uint8_t>(target[3 * i] >> 2),
                                static_cast<uint8_t>(target[3 * i + 1] >> 2),
                                static_cast<uint8_t>(target[3 * i + 2] >> 2)};
            ASSERT_TRUE(!a.read && a.index == i && a.rgb == loaded) << i;
        }
    }
    for (int j = 0; j < 768; ++j) ASSERT_EQ(working[j], static_cast<uint8_t>(j * 5 + 1));
}

// --- white -------------------------------------------------------------------

TEST_F(Fade, WhiteFlashesRegisterZeroUpAndBackDown) {
    // The registers get varied colours so that a stray write to one of them is likely to show.
    for (int i = 0; i < 256; ++i)
        machine->dac().set_entry(static_cast<uint8_t>(i), {uint8_t(i % 64), 7, uint8_t(i / 4)});
    const auto before = dac();
    machine->trace().start();
    gfx::white(4);
    const std::vector<Step> steps = steps_of(machine->trace().events());
    ASSERT_EQ(steps.size(), 128u);
    std::vector<int> written;
    for (const Step& s : steps) {
        ASSERT_EQ(s.accesses.size(), 1u);
        const Access& a = s.accesses[0];
        ASSERT_FALSE(a.read);
        ASSERT_EQ(a.index, 0);
        // The three channels move together, so one number per step describes the flash.
        ASSERT_TRUE(a.rgb[0] == a.rgb[1] && a.rgb[1] == a.rgb[2]);
        written.push_back(a.rgb[0]);
    }
    std::vector<int> expected;
    for (int v = 0; v <= 63; ++v) expected.push_back(v);
    // 63 is written a second time at the turn, which makes 64 steps up and 64 down, 128 in all.
    for (int v = 63; v >= 0; --v) expected.push_back(v);
    EXPECT_EQ(written, expected);
    // Register 0 began as (0, 7, 0). It ends black, so its earlier colour is not put back.
    EXPECT_EQ(rgb_of(dac()[0]), Rgb({0, 0, 0}));
    for (int i = 1; i < 256; ++i) ASSERT_EQ(rgb_of(dac()[i]), rgb_of(before[i])) << i;
}

// --- fadein ------------------------------------------------------------------

constexpr int kW = pc::kScreenWidth, kH = pc::kScreenHeight;

// A 320 × 200 PCX file: header, body run-length coded row by row, marker 12, palette.
std::vector<uint8_t> encode_pcx(const std::vector<uint8_t>& pixels, const uint8_t (&palette)[768]) {
    // The header is 128 bytes, and every field not set below stays zero.
    std::vector<uint8_t> file(128, 0);
    file[0] = 10;  // manufacturer
    file[1] = 5;   // version
    file[2] = 1;   // run-length encoding
    file[3] = 8;   // bits per pixel
    // Sixteen-bit fields are stored low byte first: the last column, 319, becomes 3Fh and 01h.
    file[8] = (kW - 1) & 0xFF, file[9] = (kW - 1) >> 8;
    file[10] = kH - 1;
    file[65] = 1;  // planes
    file[66] = kW & 0xFF, file[67] = kW >> 8;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW;) {
            const uint8_t v = pixels[y * kW + x];
            // A run stops at the end of its row and at 63 pixels, the most a count byte can carry:
            // 192 + 63 = 255.
            int run = 1;
            while (x + run < kW && run < 63 && pixels[y * kW + x + run] == v) ++run;
            // Bytes from 192 up are counts, so a lone pixel of colour 200 has to be written as
            // 193, 200. A lone pixel below 192 needs one byte.
            if (run > 1 || v >= 192) file.push_back(static_cast<uint8_t>(192 + run));
            file.push_back(v);
            x += run;
        }
    }
    file.push_back(12);
    file.insert(file.end(), palette, palette + 768);
    return file;
}

class FadeFromFile : public Fade {
protected:
    void SetUp() override {
        Fade::SetUp();
        // A fatal failure during set-up keeps the test body from running on screens that were
        // never made.
        ASSERT_EQ(gfx::create_screen(1), 0);
        // The two screens get different patterns, so a picture drawn to the wrong one cannot pass
        // unnoticed.
        for (uint32_t i = 0; i < 64000; ++i) {
            gfx::virtualscreen[static_cast<uint16_t>(i)] = 0x5A;
            gfx::physicalscreen[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i % 251);
        }
        for (int i = 0; i < 256; ++i)
            machine->dac().set_entry(static_cast<uint8_t>(i),
                                     {uint8_t(i % 64), 33, uint8_t(i / 4)});

        // Bands with single pixels between them: literals, short runs and
        // counted single pixels of colours 192 and up.
        picture.resize(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                picture[y * kW + x] = static_cast<uint8_t>(x % 5 == 0 ? x * 3 + y : y);
        for (int j = 0; j < 768; ++j) palette[j] = static_cast<uint8_t>(j * 7 + 3);
        const std::vector<uint8_t> bytes = encode_pcx(picture, palette);
        // The header and palette take 128 + 768 = 896 bytes; the coded body with its marker has to
        // fit the largest 16-bit size.
        ASSERT_LE(bytes.size(), 896u + 65535u);
        path = dir.file("picture.pcx");
        // Binary mode keeps bytes such as the leading 10 from being translated as line ends.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        // Closing flushes the file, so the whole picture is there when fadein opens it.
        std::fclose(f);
    }

    // Copies the 64000 pixels out, so later drawing does not alter the snapshot.
    std::vector<uint8_t> screen(gfx::far_ptr<uint8_t> p) {
        std::vector<uint8_t> v(64000);
        for (uint32_t i = 0; i < 64000; ++i) v[i] = p[static_cast<uint16_t>(i)];
        return v;
    }

    std::vector<uint8_t> picture;
    uint8_t palette[768];
    testing_support::ScratchDir dir;
    std::string path;
};

TEST_F(FadeFromFile, LoadsThePictureOffScreenAndFadesItsPaletteInFromBlack) {
    const std::vector<uint8_t> frame_before = screen(gfx::physicalscreen);
    machine->trace().start();
    const uint64_t before = now();

    EXPECT_EQ(gfx::fadein(path.c_str(), 5), 1);

    EXPECT_EQ(screen(gfx::virtualscreen), picture);
    EXPECT_EQ(screen(gfx::physicalscreen), frame_before);
    for (int i = 0; i < 256; ++i) {
        const Rgb expected = {static_cast<uint8_t>(palette[3 * i] >> 2),
                              static_cast<uint8_t>(palette[3 * i + 1] >> 2),
                              static_cast<uint8_t>(palette[3 * i + 2] >> 2)};
        ASSERT_EQ(rgb_of(dac()[i]), expected) << i;
    }
    EXPECT_EQ(host.stdout_text(), "");
    EXPECT_EQ(machine->heap().blocks_in_use(), 1);  // the body block is gone, virtualscreen stays
    // A lower bound of 1280 ms, not an exact time, since the load and the retrace wait may take
    // time of their own.
    EXPECT_GE(now() - before, 256 * 5 * kNsPerMs);

    const std::vector<Step> steps = steps_of(machine->trace().events());
    ASSERT_EQ(steps.size(), 256u);
    for (const Step& s : steps) ASSERT_EQ(s.pause_ms, 5);
    // First every register black, then the retrace wait, then the fade's first load.
    const Step& first = steps[0];
    // The black load has no pause of its own, so the first step holds its 256 writes and the
    // fade's first 256.
    ASSERT_EQ(first.accesses.size(), 512u);
    for (int i = 0; i < 256; ++i) {
        const Access& a = first.accesses[i];
        ASSERT_TRUE(!a.read && a.index == i && a.rgb == Rgb({0, 0, 0})) << i;
    }
    ASSERT_FALSE(first.others_at.empty());
    // Every event on another port falls exactly between the two loads.
    for (size_t at : first.others_at) EXPECT_EQ(at, 256u);
    for (size_t k = 1; k < steps.size(); ++k) {
        ASSERT_EQ(steps[k].accesses.size(), 256u);
        ASSERT_TRUE(steps[k].others_at.empty());
    }
}

TEST_F(FadeFromFile, FailureTouchesNeitherRegistersNorScreens) {
    struct Case {
        const char* name;
        bool fail_allocation;
        std::string file;
        int16_t result;
        std::string message;
    };
    const std::string missing = dir.file("no_such_picture.pcx");
    const Case cases[] = {
        {"no memory", true, path, 0, "Error 1:\nSorry, not enough memory. :(\n"},
        {"missing file", false, missing, 2, "Errore: Impossibile trovare il file : " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dac_before = dac();
        const std::vector<uint8_t> off_before = screen(gfx::virtualscreen);
        const std::vector<uint8_t> frame_before = screen(gfx::physicalscreen);
        // Output accumulates from case to case, so it is emptied to leave the message of this one
        // alone.
        host.stdout_text().clear();
        if (c.fail_allocation) machine->heap().fail_next();
        machine->trace().start();

        EXPECT_EQ(gfx::fadein(c.file.c_str(), 5), c.result);

        EXPECT_EQ(host.stdout_text(), c.message);
        // An empty trace rules out pauses as well as register accesses.
        EXPECT_TRUE(machine->trace().events().empty());
        // The clock is compared with zero itself, so neither the set-up nor an earlier case may
        // have spent time.
        EXPECT_EQ(host.virtual_clock().now_ns(), 0u);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(rgb_of(dac()[i]), rgb_of(dac_before[i])) << i;
        EXPECT_EQ(screen(gfx::virtualscreen), off_before);
        EXPECT_EQ(screen(gfx::physicalscreen), frame_before);
        // The one block is virtualscreen's; anything fadein allocated before failing must have
        // been released.
        EXPECT_EQ(machine->heap().blocks_in_use(), 1);
    }
}

}  // namespace
