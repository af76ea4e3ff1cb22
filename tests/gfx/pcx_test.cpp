/*
 * Tests the opaque picture loader and its two building blocks, the run-length decoder and the
 * palette sender. Bodies are either placed directly in guest memory for write_imm or wrapped into
 * files that pcx opens, decodes to the virtual screen and follows with its palette. Each test
 * starts from a screen and slack full of canaries, which shows both what was drawn and where
 * drawing stopped. The port trace gives the order of register writes and retrace waits, and the
 * heap count shows whether the body block was freed.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// Holds one screen block for the whole test, which is why a heap count of 1 means that a loader
// has released everything of its own.
class Pcx : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(create_screen(1), 0);
        testing_support::claim_slack(virtualscreen);
        dos::far_fill(virtualscreen, kCanary, 0x10000);  // the block and its slack
    }
    // A body placed in a heap block of its own, as the loaders keep it.
    far_ptr<int8_t> body_block(const std::vector<uint8_t>& bytes) {
        // An empty body still gets a block of one byte, so the decoder receives a real address
        // with start equal to end. The size is cast to 16 bits, so bodies must stay below 65536
        // bytes; the caller frees the block.
        far_ptr<uint8_t> block =
            dos::malloc(static_cast<uint16_t>(std::max<size_t>(bytes.size(), 1)));
        dos::far_write(block, bytes.data(), static_cast<uint32_t>(bytes.size()));
        return block;
    }
    // By default it reads the full segment, slack included, so that callers can look past pixel
    // 63999.
    std::vector<uint8_t> screen(uint32_t bytes = 0x10000) {
        std::vector<uint8_t> out(bytes);
        dos::far_read(out.data(), virtualscreen, bytes);
        return out;
    }
    pc::DacColor reg(int i) { return machine->dac().entry(static_cast<uint8_t>(i)); }

    static constexpr uint8_t kCanary = 0xEE;
    testing_support::ScratchDir dir;
};

// A byte from 0xC0 up is a count in its low six bits, and the next byte is the colour: C5 07 gives
// five pixels of 7. Lower bytes are pixels themselves, so 0xBF, 191, is the highest colour that
// can stand alone.
TEST_F(Pcx, WriteImmDecodesTheRunLengthRule) {
    const struct {
        const char* name;
        std::vector<uint8_t> body;
        std::vector<uint8_t> pixels;  // expected from offset 0; the canary follows
    } cases[] = {
        {"a run", {0xC5, 0x07}, {7, 7, 7, 7, 7}},
        {"a run of 0 consumes its value byte", {0xC0, 0x2A, 0x05}, {5}},
        {"191 is a pixel", {0xBF}, {191}},
        {"a colour above 191 comes as a run", {0xC1, 0xFF}, {255}},
        {"the longest run", {0xFF, 0x01}, std::vector<uint8_t>(63, 1)},
        {"a count byte at the end yields nothing and reads no further", {0x03, 0xC4}, {3}},
        {"no body", {}, {}},
    };
    for (const auto& c : cases) {
        // Cases run on the same screen, so pixels left by the case before are wiped first.
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        const far_ptr<int8_t> body = body_block(c.body);
        // The second pointer is the first address after the body and is not read. For an empty
        // body both are equal.
        write_imm(body, body + static_cast<uint16_t>(c.body.size()));
        dos::free(body);
        // One byte more than expected is read: it must still be the canary, or the decoder drew
        // too much.
        const auto got = screen(static_cast<uint32_t>(c.pixels.size()) + 1);
        EXPECT_TRUE(std::equal(c.pixels.begin(), c.pixels.end(), got.begin())) << c.name;
        EXPECT_EQ(got[c.pixels.size()], kCanary) << c.name;
    }
}

TEST_F(Pcx, WriteImmNeverWritesPastTheScreenBuffer) {
    // 64000 pixels of colour 9, then the marker and one more long run.
    std::vector<uint8_t> body = rle_encode(std::vector<uint8_t>(64000, 9), 320);
    // These three bytes still belong to the body: 12 would be pixel 64000 and FF 33 a run of 63
    // more. The decoder has to stop because the screen is full, not because the input ends.
    body.push_back(12);
    body.push_back(0xFF);
    body.push_back(0x33);
    const far_ptr<int8_t> block = body_block(body);
    write_imm(block, block + static_cast<uint16_t>(body.size()));
    const auto got = screen();
    EXPECT_EQ(std::count(got.begin(), got.begin() + 64000, 9), 64000);
    EXPECT_EQ(std::count(got.begin() + 64000, got.end(), kCanary), 0x10000 - 64000);
}

// Palette bytes run to 255 but the registers take 0 to 63, so two bits are dropped without
// rounding: 3 gives 0, 4 gives 1, and 252 to 255 all give 63.
TEST_F(Pcx, SetPalSendsEveryRegisterDividedByFour) {
    const struct {
        const char* name;
        uint8_t byte;
        uint8_t sent;
    } cases[] = {{"255", 255, 63}, {"252", 252, 63}, {"4", 4, 1},
                 {"3", 3, 0},      {"1", 1, 0},      {"0", 0, 0}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> palette(768, c.byte);
        machine->trace().start();
        set_pal(palette.data());
        const auto& events = machine->trace().events();
        // Five port writes for each of 256 registers: the mask, the index, then red, green and
        // blue.
        ASSERT_EQ(events.size(), 1280u) << c.name;
        for (int i = 0; i < 256; ++i) {
            const auto* e = &events[5 * i];
            using K = pc::TraceEvent::Kind;
            // The mask and the index are written again for every register; set_pal does not rely
            // on the index moving on by itself. The comparison is in order, since the three data
            // writes go to the register chosen just before.
            EXPECT_EQ(e[0], (pc::TraceEvent{K::Out, 0x3C6, 0xFF}));
            EXPECT_EQ(e[1], (pc::TraceEvent{K::Out, 0x3C8, static_cast<uint16_t>(i)}));
            for (int k = 2; k < 5; ++k)
                EXPECT_EQ(e[k], (pc::TraceEvent{K::Out, 0x3C9, c.sent})) << c.name;
        }
    }
    // The cases above use one value for all channels and could not show a swap. Here register 200
    // has red 200, green 55 and blue 600 mod 256 = 88, which become 50, 13 and 22.
    const auto palette = test_palette();
    set_pal(palette.data());
    EXPECT_EQ(reg(200).r, 200 / 4);
    EXPECT_EQ(reg(200).g, 55 / 4);
    EXPECT_EQ(reg(200).b, (600 % 256) / 4);
}

// The left half has one colour per row, which makes long runs. The right half holds 255 - (x + y)
// % 64, so 192 to 255, and changes at each pixel: such colours cannot stand alone and need a run
// of one.
std::vector<uint8_t> picture_pixels() {
    std::vector<uint8_t> pixels(64000);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            pixels[y * 320 + x] = static_cast<uint8_t>(x < 160 ? y : 255 - (x + y) % 64);
    return pixels;
}

TEST_F(Pcx, LoadsAFullPictureRowForRowWithItsPalette) {
    const auto pixels = picture_pixels();
    const std::string path = dir.file("picture.pcx");
    testing_support::write_file(path, pcx_file(rle_encode(pixels, 320), test_palette()));
    machine->trace().start();
    EXPECT_EQ(pcx(path.c_str()), 1);
    const auto got = screen();
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), got.begin()));
    EXPECT_EQ(got[64000], kCanary);  // the palette marker is dropped
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(reg(i).r, i >> 2);
        EXPECT_EQ(reg(i).g, (255 - i) >> 2);
        // The cast wraps before the shift, as the palette byte did: for register 100, 300 becomes
        // 44 and then 11.
        EXPECT_EQ(reg(i).b, static_cast<uint8_t>(3 * i) >> 2);
    }
    EXPECT_EQ(machine->heap().blocks_in_use(), 1);  // the body block is freed
    EXPECT_EQ(host.stdout_text(), "");
    // Registers first, then a retrace wait.
    const auto& events = machine->trace().events();
    // The palette takes events 0 to 1279. What follows is at least two accesses for the retrace
    // wait, the first of them on the status port 0x3DA.
    ASSERT_GE(events.size(), 1282u);
    EXPECT_EQ(events[0].port, 0x3C6);
    EXPECT_EQ(events[1280].port, 0x3DA);
}

// 896 bytes are just the 128 of the header and the 768 of the palette. The body size is 0, and pcx
// reports this as a lack of memory and returns 0, without sending the palette.
TEST_F(Pcx, FileOfExactly896BytesHasNoBodyToAllocate) {
    const std::string path = dir.file("empty.pcx");
    testing_support::write_file(path, std::vector<uint8_t>(896, 0x41));
    machine->trace().start();
    EXPECT_EQ(pcx(path.c_str()), 0);
    EXPECT_EQ(host.stdout_text(), "Error 1:\nSorry, not enough memory. :(\n");
    EXPECT_TRUE(machine->trace().events().empty());  // no register touched
    EXPECT_EQ(screen()[0], kCanary);
}

TEST_F(Pcx, FailedAllocationTouchesNothing) {
    const std::string path = dir.file("picture.pcx");
    testing_support::write_file(path, pcx_file(rle_encode(picture_pixels(), 320), test_palette()));
    // Armed only after the set-up has made the screen, so the allocation that fails is the
    // loader's own.
    machine->heap().fail_next();
    machine->trace().start();
    EXPECT_EQ(pcx(path.c_str()), 0);
    EXPECT_EQ(host.stdout_text(), "Error 1:\nSorry, not enough memory. :(\n");
    EXPECT_TRUE(machine->trace().events().empty());
    EXPECT_EQ(screen()[0], kCanary);
}

TEST_F(Pcx, MissingFileSaysSoAndTouchesNothing) {
    const std::string path = dir.file("nowhere.pcx");
    machine->trace().start();
    EXPECT_EQ(pcx(path.c_str()), 2);
    EXPECT_EQ(host.stdout_text(), "Errore: Impossibile trovare il file : " + path);
    EXPECT_TRUE(machine->trace().events().empty());
    EXPECT_EQ(screen()[0], kCanary);
    EXPECT_EQ(machine->heap().blocks_in_use(), 1);
}

TEST_F(Pcx, NameIsMatchedIgnoringCase) {
    // The file is stored in capitals and asked for in small letters, as DOS names allow; the
    // lookup must find it on a host that tells them apart.
    testing_support::write_file(dir.file("CLASSIFI.PCX"),
                                pcx_file(rle_encode(picture_pixels(), 320), test_palette()));
    EXPECT_EQ(pcx(dir.file("classifi.pcx").c_str()), 1);
}

// Files outside the 896..66431-byte range, and cut ones: never a read or write
// outside a block (the sanitizer build holds this), and the documented result.
TEST_F(Pcx, ShortAndTruncatedFilesStayInsideTheirBlocks) {
    const auto whole = pcx_file(rle_encode(picture_pixels(), 320), test_palette());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int16_t result;
        bool black;  // the whole screen and every register 0
    } cases[] = {
        {"empty file", {}, 1, true},
        {"header only", std::vector<uint8_t>(128, 10), 1, true},
        {"895 bytes", std::vector<uint8_t>(895, 0), 1, true},
        {"600 bytes of runs", std::vector<uint8_t>(600, 0xC5), 1, false},
        {"cut in the body", std::vector<uint8_t>(whole.begin(), whole.begin() + 5000), 1, false},
    };
    for (const auto& c : cases) {
        dos::far_fill(virtualscreen, kCanary, 0x10000);
        const std::string path = dir.file(std::string(c.name) + ".pcx");
        testing_support::write_file(path, c.bytes);
        EXPECT_EQ(pcx(path.c_str()), c.result) << c.name;
        const auto got = screen();
        if (c.black) {
            EXPECT_EQ(std::count(got.begin(), got.begin() + 64000, 0), 64000) << c.name;
            EXPECT_EQ(reg(200).r + reg(200).g + reg(200).b, 0) << c.name;
        }
        // Runs for each case, so even a damaged body must leave the 1536 bytes behind the picture
        // alone.
        EXPECT_EQ(std::count(got.begin() + 64000, got.end(), kCanary), 0x10000 - 64000) << c.name;
    }
}

TEST_F(Pcx, ShortFileKeepsTheLoadersSteps) {
    // Every byte a pixel (below 192): the body decodes byte for byte.
    const struct {
        // At 800 bytes the palette starts at offset 32, so it overlaps the header and the body. At
        // 500 bytes it would start 268 bytes before the file, and the registers must end up 0.
        size_t length;
        bool palette_read;  // from filesize - 768; before the start, the seek fails
    } cases[] = {{500, false}, {800, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes");
        std::vector<uint8_t> file(c.length);
        for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7 % 192);
        const std::string path = dir.file("short.pcx");
        testing_support::write_file(path, file);
        EXPECT_EQ(pcx(path.c_str()), 1);
        const auto got = screen(64000);
        const size_t body = c.length - 128;
        EXPECT_TRUE(std::equal(file.begin() + 128, file.end(), got.begin()));
        // After the body, 372 or 672 pixels, the rest of the screen must be 0 and not the canary:
        // the loader has to clear what a short file does not cover.
        EXPECT_EQ(std::count(got.begin() + static_cast<long>(body), got.end(), 0),
                  static_cast<long>(64000 - body));
        for (int i = 0; i < 256; ++i) {
            // For 500 bytes this unsigned subtraction wraps, but channel uses the offset only when
            // the palette was read.
            const size_t at = c.length - 768 + 3 * i;
            const auto channel = [&](size_t k) { return c.palette_read ? file[at + k] >> 2 : 0; };
            ASSERT_EQ(reg(i).r, channel(0)) << "register " << i;
            ASSERT_EQ(reg(i).g, channel(1)) << "register " << i;
            ASSERT_EQ(reg(i).b, channel(2)) << "register " << i;
        }
    }
}

// Two bytes a pixel make a body larger than a 64 KB segment, so it cannot be decoded from one
// block with 16-bit offsets. The last row and the palette still have to arrive.
TEST_F(Pcx, LongFileIsDecodedWhole) {
    // Runs of one pixel written the long way (C1 v) make an 128000-byte body.
    std::vector<uint8_t> pixels = picture_pixels();
    std::vector<uint8_t> body;
    for (uint8_t p : pixels) {
        body.push_back(0xC1);
        body.push_back(p);
    }
    const std::string path = dir.file("long.pcx");
    testing_support::write_file(path, pcx_file(body, test_palette()));
    EXPECT_EQ(pcx(path.c_str()), 1);
    const auto got = screen();
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), got.begin()));
    EXPECT_EQ(got[64000], kCanary);
    EXPECT_EQ(reg(255).r, 63);
}

TEST_F(Pcx, RunSplitAcrossTheLongFilesPiecesKeepsItsColour) {
    // Body bytes 0..65534 go in the first piece: put a count byte last in it.
    std::vector<uint8_t> body(65534, 0xC0);  // empty runs: pairs of C0 C0, nothing drawn
    body.push_back(0xC3);                    // byte 65534, the first piece's last
    body.push_back(0x21);                    // its colour opens the second piece
    body.resize(70000, 0);
    const std::string path = dir.file("split.pcx");
    testing_support::write_file(path, pcx_file(body, test_palette()));
    EXPECT_EQ(pcx(path.c_str()), 1);
    const auto got = screen();
    // C3 21 must draw three pixels of 0x21. If the count were lost between the pieces, 0x21 would
    // be drawn once as a plain pixel and offset 2 would hold 0.
    EXPECT_EQ(got[0], 0x21);
    EXPECT_EQ(got[2], 0x21);
    // The zeros that pad the body come right after the run, which shows that it stopped at three.
    EXPECT_EQ(got[3], 0);
}

}  // namespace
