// A folder given where a picture is expected: the PC cannot open a directory as
// a file, so every loader takes its "cannot be opened" path and touches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gfx/palette/fades.h"
#include "gfx/pcx/pcx.h"
#include "gfx/pcx/pcx_header.h"
#include "gfx/video/video.h"
#include "tests/support/headless_machine.h"
#include "tests/support/pcx_files.h"

namespace {

using namespace gfx;

// Fixture whose one screen is filled with a canary value, so that a stray write by a loader shows
// up when the pixels are counted.
class DirectoryAsPicture : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        ASSERT_EQ(create_screen(1), 0);
        dos::far_fill(virtualscreen, kCanary, 64000);
    }
    // Copies the 64000 pixels out of guest memory and wants the canary in all of them; one pixel
    // of another value brings the count to 63999 and the result to false.
    bool screen_untouched() {
        std::vector<uint8_t> got(64000);
        dos::far_read(got.data(), virtualscreen, 64000);
        return std::count(got.begin(), got.end(), kCanary) == 64000;
    }

    static constexpr uint8_t kCanary = 0xEE;
    testing_support::ScratchDir dir;
};

TEST_F(DirectoryAsPicture, EveryLoaderReportsItCannotBeOpened) {
    const std::string folder = dir.file("pictures.pcx");
    std::filesystem::create_directory(folder);
    // The message ends without a line feed, and the whole output is compared with it, so the
    // output has to be cleared before each loader runs.
    const std::string message = "Errore: Impossibile trovare il file : " + folder;
    const struct {
        const char* loader;
        std::function<int16_t()> call;
        // read_header answers 1 for a folder, where the other loaders answer 2, so its failure
        // shows only in the message and the unchanged size.
        int16_t result;
    } cases[] = {
        {"pcx", [&] { return pcx(folder.c_str()); }, 2},
        {"pcxtrasp", [&] { return pcxtrasp(folder.c_str(), 0); }, 2},
        {"fadein", [&] { return fadein(folder.c_str(), 0); }, 2},
        {"read_header", [&] { return read_header(folder.c_str()); }, 1},
        {"spritebuffer", [&] { return spritebuffer(folder.c_str(), 10, 20, 1, virtualscreen); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loader);
        host.stdout_text().clear();
        // Set anew for each loader: one that stored a size, even 0, would change these values.
        width = 0x1234;
        height = 0x5678;
        machine->trace().start();
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(host.stdout_text(), message);
        EXPECT_TRUE(machine->trace().events().empty());  // no register, no retrace
        EXPECT_TRUE(screen_untouched());
        EXPECT_EQ(width, 0x1234);
        EXPECT_EQ(height, 0x5678);
        EXPECT_EQ(machine->heap().blocks_in_use(), 1);  // only the screen's
    }
}

}  // namespace
