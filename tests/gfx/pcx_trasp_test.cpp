/*
 * Tests drawing with a transparent colour, first in the decoder alone and then through pcxtrasp
 * with a whole file. A pixel of that colour is skipped but still takes its place, so what the
 * virtual screen held before stays visible there. The loader waits for a retrace, copies the
 * result to the physical screen and sets the palette. Canaries in both screens and the port trace
 * show that a failed load leaves no mark.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/pcx/pcx.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;
using testing_support::pcx_file;
using testing_support::rle_encode;
using testing_support::test_palette;
using testing_support::write_file;

constexpr uint8_t kCanary = 0xEE;

class PcxTrasp : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(create_screen(1), 0);
        testing_support::claim_slack(virtualscreen);
        dos::far_fill(virtualscreen, kCanary, 0x10000);  // the block and its slack
    }
    // Starts at offset 0 of the segment, whatever offset the pointer has, and reads all 65536
    // bytes. An index into the result is thus an offset in the segment.
    std::vector<uint8_t> segment(far_ptr<uint8_t> p) {
        std::vector<uint8_t> out(0x10000);
        dos::far_read(out.data(), far_ptr<uint8_t>(p.segment(), 0), 0x10000);
        return out;
    }
    testing_support::ScratchDir dir;
};

TEST_F(PcxTrasp, WriteImmTraspLeavesTheTransparentColourUnwritten) {
    // Expected pixels are int so that -1 can stand for "not written" without taking a value away
    // from the 256 colours.
    constexpr int K = -1;  // the canary: not written
    const struct {
        const char* name;
        std::vector<uint8_t> body;
        uint8_t col_trasp;
        // At 0xFFFE the five bytes lie at FFFE, FFFF, 0000, 0001 and 0002, and the end offset is
        // 3, below the start. The decoder must therefore look for equality with the end; a "less
        // than" test would stop before the first byte.
        uint16_t at;  // offset of the body in its block
        std::vector<int> pixels;
    } cases[] = {
        {"single pixels and a run", {0x03, 0x00, 0xC2, 0x00, 0x05}, 0, 0, {3, K, K, K, 5, K}},
        {"a colour above 191 only as a run", {0xC2, 0xC8, 0xC1, 0x07}, 200, 0, {K, K, 7, K}},
        {"a count byte is no pixel", {0xC3, 0x05}, 0xC3, 0, {5, 5, 5, K}},
        {"other colours are written", {0xC2, 0x01, 0x00}, 9, 0, {1, 1, 0, K}},
        {"the body's end wraps in its segment",
         {0x03, 0x00, 0xC2, 0x00, 0x05},
         0,
         0xFFFE,
         {3, K, K, K, 5, K}},
    };
    for (const auto& c : cases) {
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        // A full segment is needed for the wrapped case, and this size does not fit the 16-bit
        // argument of dos::malloc.
        const far_ptr<uint8_t> block = dos::farmalloc(0x10000);  // a body may wrap at FFFFh
        ASSERT_TRUE(block);
        const far_ptr<int8_t> body = block + c.at;
        dos::far_write(body, c.body.data(), static_cast<uint32_t>(c.body.size()));
        write_immtrasp(body, body + static_cast<uint16_t>(c.body.size()), c.col_trasp);
        dos::free(block);

        const auto got = segment(virtualscreen);
        for (size_t i = 0; i < c.pixels.size(); ++i) {
            EXPECT_EQ(got[i], c.pixels[i] == K ? kCanary : c.pixels[i])
                << c.name << ", offset " << i;
        }
        // From the end of the listed pixels to the end of the segment nothing may be written, so a
        // run that goes on too long fails here.
        EXPECT_EQ(std::count(got.begin() + static_cast<long>(c.pixels.size()), got.end(), kCanary),
                  0x10000 - static_cast<long>(c.pixels.size()))
            << c.name;
    }
}

TEST_F(PcxTrasp, BackgroundLeavesTheOldPictureAndTheFrameShowsTheResult) {
    // A picture on background 0: a frame of colour 200 and a diagonal band.
    std::vector<uint8_t> picture(64000, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (x == 0 || y == 0 || x == 319 || y == 199) picture[y * 320 + x] = 200;
            // Comes after the border so that the band wins where they cross: the corner (0, 0) is
            // 1 and not 200. With x - y from 0 to 6 the band has the colours 1 to 7, none of them
            // background.
            if ((x - y) >= 0 && (x - y) < 7)
                picture[y * 320 + x] = static_cast<uint8_t>(1 + (x - y));
        }
    }
    const std::string path = dir.file("over.pcx");
    write_file(path, pcx_file(rle_encode(picture, 320), test_palette()));

    std::vector<uint8_t> old(0x10000);
    // Fills the slack as well as the 64000 pixels with a varied pattern, so that the bytes behind
    // the picture can later be compared one by one.
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7 + i / 320);
    dos::far_write(virtualscreen, old.data(), 0x10000);
    set_vga_mode();
    // The visible screen starts as pure canary, so a frame presented during the load tells whether
    // the copy had already begun.
    dos::far_fill(physicalscreen, kCanary, 64000);
    const uint64_t frames = host.frames_presented();

    EXPECT_EQ(pcxtrasp(path.c_str(), 0), 1);
    // The retrace comes first: the frame it showed is the one from before the copy.
    EXPECT_GT(host.frames_presented(), frames);
    // One copied pixel would be enough to lower this count, because the frame would then mix new
    // pixels with the canary.
    EXPECT_EQ(std::count(host.last_frame().pixels.begin(), host.last_frame().pixels.end(), kCanary),
              64000);

    const auto screen = segment(virtualscreen);
    for (size_t i = 0; i < 64000; ++i) {
        // Colour 0 was passed as transparent, so the old pixel is expected wherever the picture
        // has 0.
        ASSERT_EQ(screen[i], picture[i] == 0 ? old[i] : picture[i]) << "offset " << i;
    }
    // The marker, pixel 64000, is not drawn: the slack keeps its bytes.
    EXPECT_TRUE(std::equal(screen.begin() + 64000, screen.end(), old.begin() + 64000));
    const auto frame = segment(physicalscreen);
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 64000, screen.begin()));
    const auto pal = test_palette();
    for (int i = 0; i < 256; ++i) {
        // The full palette is sent, transparent colour included: register 0 is checked like the
        // others.
        const pc::DacColor c = machine->dac().entry(static_cast<uint8_t>(i));
        ASSERT_EQ(c.r, pal[3 * i] >> 2) << i;
        ASSERT_EQ(c.g, pal[3 * i + 1] >> 2) << i;
        ASSERT_EQ(c.b, pal[3 * i + 2] >> 2) << i;
    }
}

TEST_F(PcxTrasp, FailuresTouchNeitherRegistersNorScreens) {
    const std::string present = dir.file("present.pcx");
    write_file(present, pcx_file(rle_encode(std::vector<uint8_t>(64000, 5), 320), test_palette()));
    const struct {
        const char* name;
        std::string path;
        // Uses a file that is valid and can be opened, so the failed allocation is the only reason
        // for the result 0.
        bool fail_allocation;
        int16_t result;
        std::string message;
    } cases[] = {
        {"missing file", dir.file("absent.pcx"), false, 2,
         "Errore: Impossibile trovare il file : " + dir.file("absent.pcx")},
        {"no memory for the body", present, true, 0, "Error 1:\nSorry, not enough memory. :(\n"},
    };
    for (const auto& c : cases) {
        host.stdout_text().clear();
        dos::far_fill(physicalscreen, kCanary, 64000);
        // Armed just before the call, so that the loader's first allocation is the one refused.
        if (c.fail_allocation) machine->heap().fail_next();
        machine->trace().start();
        EXPECT_EQ(pcxtrasp(c.path.c_str(), 0), c.result) << c.name;
        EXPECT_TRUE(machine->trace().events().empty())
            << c.name << ": no register written, no retrace awaited";
        EXPECT_EQ(host.stdout_text(), c.message) << c.name;
        const auto screen = segment(virtualscreen);
        // The virtual screen is not refilled between the cases: the canary from the set-up has to
        // survive both failures, slack included.
        EXPECT_EQ(std::count(screen.begin(), screen.end(), kCanary), 0x10000) << c.name;
        const auto frame = segment(physicalscreen);
        EXPECT_EQ(std::count(frame.begin(), frame.begin() + 64000, kCanary), 64000) << c.name;
    }
}

}  // namespace
