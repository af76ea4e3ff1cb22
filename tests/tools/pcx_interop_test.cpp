// Reads the encoder's output back with an independent decoder: Python's PIL.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/pcx_files.h"
#include "tools/picture/pcx_encoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr const char* kPython = "/usr/bin/python3";
// Must equal the number in the script's sys.exit. It differs from 1, the status Python gives for
// an uncaught exception or for sys.exit with a text.
constexpr int kNoPil = 77;

// Writes the decoded indices, then the 768 palette bytes, to argv[2].
constexpr const char* kScript = R"(import sys
try:
    from PIL import Image
except ImportError:
    sys.exit(77)
im = Image.open(sys.argv[1])
if im.format != "PCX" or im.mode != "P":
    sys.exit("read as %s %s" % (im.format, im.mode))
pal = bytes(im.getpalette()[:768])
with open(sys.argv[2], "wb") as out:
    out.write(im.tobytes() + pal)
)";

void write_file(const fs::path& path, const void* data, size_t n) {
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    // A failed ASSERT returns from this helper and not from the test that called it.
    ASSERT_TRUE(f.good()) << path;
}

Bytes read_file(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // can't be opened gives an empty result, which the size check in the test catches.
    const std::vector<char> raw((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
    return Bytes(raw.begin(), raw.end());
}

class PilReadsPcx : public testing::Test {
protected:
    void SetUp() override {
        // CI installs Python and PIL (scripts/install-deps.sh): a missing one is a failure.
        ASSERT_TRUE(fs::exists(kPython)) << kPython << " is missing: run scripts/install-deps.sh";
    }
    // Must stay declared before dir_, which is initialised from it.
    testing_support::ScratchDir scratch_;
    const fs::path& dir_ = scratch_.path();
};

TEST_F(PilReadsPcx, PixelsAndPaletteSurvive) {
    // An odd width, long runs, and values on both sides of C0h.
    constexpr uint16_t kW = 37, kH = 13;
    Bytes pixels(size_t{kW} * kH);
    // Three kinds of row take turns. Row 3 is C3h throughout, one long run of a high value; row 1
    // changes at each pixel; row 2 has nine pixels each of 0, 60, 120 and 180, then a single 240.
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t x = i % kW, y = i / kW;
        pixels[i] = static_cast<uint8_t>(y % 3 == 0   ? 0xC0 + y
                                         : y % 3 == 1 ? x * 7 + y * 31
                                                      : x / 9 * 60);
    }
    std::array<uint8_t, 768> pal{};
    // The unsigned subtraction wraps and the cast keeps the low byte: entry 52 is 255 - 260,
    // stored as 251.
    for (size_t i = 0; i < pal.size(); ++i) pal[i] = static_cast<uint8_t>(255 - i * 5);
    const Bytes file = picture::encode_pcx_256(pixels.data(), kW, kH, pal.data());

    const fs::path pcx = dir_ / "in.pcx", raw = dir_ / "out.raw", script = dir_ / "read.py";
    write_file(pcx, file.data(), file.size());
    write_file(script, kScript, std::char_traits<char>::length(kScript));
    const std::string cmd =
        std::string(kPython) + " " + script.string() + " " + pcx.string() + " " + raw.string();
    // On POSIX this returns a wait status, not the exit code, so it has to go through the macros
    // below.
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << cmd;
    // Tested before the check for zero, so that a missing PIL gets its own message.
    ASSERT_NE(WEXITSTATUS(status), kNoPil) << "PIL (python3-pil) is not installed for " << kPython;
    ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;

    const Bytes decoded = read_file(raw);
    // 37 * 13 pixels and 768 palette bytes make 1249. The pad byte of each odd row must be gone,
    // and the slices below rely on this size.
    ASSERT_EQ(decoded.size(), pixels.size() + pal.size());
    EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + pixels.size()), pixels);
    EXPECT_EQ(Bytes(decoded.begin() + pixels.size(), decoded.end()), Bytes(pal.begin(), pal.end()));
}

}  // namespace
