// Pictures written by another encoder, Pillow, load to the pixels and palette
// that Pillow's own reader gives. Widths are even: Pillow pads odd rows to an
// even bytesperline, which the engine's single-stream decoding does not skip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/pcx/pcx.h"
#include "gfx/pcx/pcx_header.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"
#include "tests/support/guest_slack.h"

namespace {

using namespace gfx;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPython = "/usr/bin/python3";
// Must equal the exit code that the script gives when the import fails; the set-up uses it to tell
// a missing Pillow from other script failures.
constexpr int kNoPillow = 77;
constexpr uint8_t kCanary = 0xEE;

// Writes NAME.pcx with Pillow, then NAME.raw: the pixels and the 768 palette
// bytes that Pillow reads back from that file.
constexpr const char* kScript = R"(import sys
try:
    from PIL import Image
except ImportError:
    sys.exit(77)
folder = sys.argv[1]

def make(name, w, h, pixel, channel):
    im = Image.new("P", (w, h))
    im.putdata([pixel(x, y) for y in range(h) for x in range(w)])
    im.putpalette([channel(i, c) for i in range(256) for c in range(3)])
    im.save(f"{folder}/{name}.pcx")
    back = Image.open(f"{folder}/{name}.pcx")
    if back.format != "PCX" or back.mode != "P" or back.size != (w, h):
        sys.exit(3)
    pal = (bytes(back.getpalette()) + bytes(768))[:768]
    with open(f"{folder}/{name}.raw", "wb") as out:
        out.write(back.tobytes() + pal)

# Flat squares of colour 0 (long runs) between squares of varied colours,
# values above 191 among them.
make("full", 320, 200,
     lambda x, y: 0 if (x // 40 + y // 25) % 2 == 0 else 1 + (x * 7 + y * 3) % 255,
     lambda i, c: (i * (c + 1) * 37 + c * 11) % 256)
make("sprite", 32, 20,
     lambda x, y: 200 + x // 4 if y < 10 else (x * y + 5) % 256,
     lambda i, c: (255 - i + c * 80) % 256)
)";

// A file that cannot be opened gives an empty vector, not an error, so callers check the size
// before they index into it.
Bytes read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Generates the pictures anew for each test, then gives it a screen filled with the canary. Tests
// compare guest memory and the colour registers with what Pillow read back from the same file.
class PillowPcx : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        // CI installs Python and Pillow (scripts/install-deps.sh): a missing one is a failure.
        ASSERT_TRUE(std::filesystem::exists(kPython))
            << kPython << " is missing: run scripts/install-deps.sh";
        const std::string script = dir.file("make.py");
        // The length leaves out the terminating zero, which must not end up in the Python source.
        testing_support::write_file(
            script, Bytes(kScript, kScript + std::char_traits<char>::length(kScript)));
        // The value returned is a wait status and not the exit code, so it is tested with
        // WIFEXITED before WEXITSTATUS takes the code out of it.
        const int status =
            std::system((std::string(kPython) + " " + script + " " + dir.path().string()).c_str());
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), kNoPillow)
            << "Pillow (python3-pil) is not installed: run scripts/install-deps.sh";
        // The script exits with 3 when the file it reads back has another format, mode or size, so
        // a picture of the wrong kind stops the test here.
        ASSERT_EQ(WEXITSTATUS(status), 0);

        ASSERT_EQ(create_screen(1), 0);
        // The fill below covers 65536 bytes, 1536 more than the 64000 pixels, so the slack behind
        // them is claimed first.
        testing_support::claim_slack(virtualscreen);
        dos::far_fill(virtualscreen, kCanary, 0x10000);
    }

    struct Decoded {
        Bytes pixels, palette;
    };
    // Splits NAME.raw into its pixels and the 768 palette bytes that follow them. On a wrong size
    // it records a failure and returns zeros of the expected lengths, so that callers can still
    // index the result without leaving it.
    Decoded pillow(const std::string& name, size_t pixels) {
        const Bytes raw = read_bytes(dir.file(name + ".raw"));
        EXPECT_EQ(raw.size(), pixels + 768);
        if (raw.size() != pixels + 768) return {Bytes(pixels), Bytes(768)};
        return {Bytes(raw.begin(), raw.begin() + static_cast<long>(pixels)),
                Bytes(raw.begin() + static_cast<long>(pixels), raw.end())};
    }
    Bytes segment(far_ptr<uint8_t> p) {
        Bytes out(0x10000);
        dos::far_read(out.data(), p, 0x10000);
        return out;
    }
    // The registers hold six bits a channel, so each palette byte is compared after losing its two
    // low bits: 255 becomes 63 and 200 becomes 50. The first register that differs is named in the
    // failure.
    testing::AssertionResult registers_hold(const Bytes& palette) {
        for (int i = 0; i < 256; ++i) {
            const pc::DacColor c = machine->dac().entry(static_cast<uint8_t>(i));
            if (c.r != palette[3 * i] >> 2 || c.g != palette[3 * i + 1] >> 2 ||
                c.b != palette[3 * i + 2] >> 2) {
                return testing::AssertionFailure() << "register " << i;
            }
        }
        return testing::AssertionSuccess();
    }
    testing_support::ScratchDir dir;
};

TEST_F(PillowPcx, WritesTheLayoutTheLoadersCut) {
    for (const auto& [name, w, h] : {std::tuple{"full", 320, 200}, std::tuple{"sprite", 32, 20}}) {
        const std::string path = dir.file(std::string(name) + ".pcx");
        const Bytes file = read_bytes(path);
        // A 128-byte header and a 768-byte palette make 896 bytes; anything above that leaves room
        // for a body, and makes the fixed offsets read below valid.
        ASSERT_GT(file.size(), 896u) << name;
        EXPECT_EQ(file[0], 10) << name;
        EXPECT_EQ(file[1], 5) << name;  // the version with a trailing 256-colour palette
        EXPECT_EQ(file[3], 8) << name;
        EXPECT_EQ(file[65], 1) << name;
        EXPECT_EQ(file[file.size() - 769], 12) << name;  // the palette marker ends the body
        EXPECT_EQ(read_header(path.c_str()), 1);
        EXPECT_EQ(width, w) << name;
        EXPECT_EQ(height, h) << name;
    }
}

TEST_F(PillowPcx, PcxLoadsTheFullScreenPicture) {
    // 320 x 200 pixels.
    const Decoded want = pillow("full", 64000);
    EXPECT_EQ(pcx(dir.file("full.pcx").c_str()), 1);
    const Bytes got = segment(virtualscreen);
    EXPECT_TRUE(std::equal(want.pixels.begin(), want.pixels.end(), got.begin()));
    // The 1536 bytes behind the picture keep the canary: neither the palette marker nor a run too
    // long has been drawn there.
    EXPECT_EQ(std::count(got.begin() + 64000, got.end(), kCanary), 0x10000 - 64000);
    EXPECT_TRUE(registers_hold(want.palette));
}

TEST_F(PillowPcx, PcxtraspKeepsTheOldPictureUnderColourZeroAndShowsIt) {
    const Decoded want = pillow("full", 64000);
    Bytes old(64000);
    // Row plus three times the column, modulo 256: offset 321 is row 1, column 1 and holds 4. The
    // old picture varies from pixel to pixel, so a kept pixel must also be in its right place.
    for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i / 320 + i % 320 * 3);
    dos::far_write(virtualscreen, old.data(), 64000);

    EXPECT_EQ(pcxtrasp(dir.file("full.pcx").c_str(), 0), 1);
    const Bytes got = segment(virtualscreen);
    size_t kept = 0;
    for (size_t i = 0; i < 64000; ++i) {
        ASSERT_EQ(got[i], want.pixels[i] == 0 ? old[i] : want.pixels[i]) << "offset " << i;
        kept += want.pixels[i] == 0;
    }
    // The squares are 40 x 25, so 64 of them fill the screen and 32 are background: 32 x 1000 =
    // 32000. The count proves that both branches of the comparison above were taken.
    EXPECT_EQ(kept, 32000u);  // half the squares are background, the others never 0
    // pcxtrasp also copies the result to the visible screen, which must match the virtual one
    // pixel for pixel.
    const Bytes frame = segment(physicalscreen);
    EXPECT_TRUE(std::equal(frame.begin(), frame.begin() + 64000, got.begin()));
    EXPECT_TRUE(registers_hold(want.palette));
}

TEST_F(PillowPcx, SpritebufferPlacesTheSpriteAndItsPalette) {
    const Decoded want = pillow("sprite", 32 * 20);
    EXPECT_EQ(spritebuffer(dir.file("sprite.pcx").c_str(), 100, 50, 1, virtualscreen), 1);
    // One less than the 20 rows of the sprite: the global does not hold the row count after this
    // call.
    EXPECT_EQ(height, 19);

    // The expected image spans the whole segment, so pixels around the sprite are checked as well
    // as those in it. Its first row starts at 50 * 320 + 100 = 16100, and the next one 320 bytes
    // later.
    Bytes expected(0x10000, kCanary);
    for (int row = 0; row < 20; ++row) {
        std::copy_n(want.pixels.begin() + row * 32, 32, expected.begin() + (50 + row) * 320 + 100);
    }
    const Bytes got = segment(virtualscreen);
    const auto [g, e] = std::mismatch(got.begin(), got.end(), expected.begin());
    EXPECT_EQ(g, got.end()) << "first difference at offset " << (g - got.begin());
    EXPECT_TRUE(registers_hold(want.palette));
}

}  // namespace
