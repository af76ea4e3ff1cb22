#include "tools/picture/wave_picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tools/picture/pcx_encoder.h"

namespace {

// The picture shipped with the demo is exactly what the generator draws, so it
// can always be made again from the source.
TEST(WavePicture, BundledFileIsWhatTheGeneratorWrites) {
    const picture::IndexedPicture p = picture::make_wave_picture();
    ASSERT_EQ(p.pixels.size(), size_t{p.kWidth} * p.kHeight);
    EXPECT_EQ(p.palette[0] | p.palette[1] | p.palette[2], 0) << "entry 0 must be black";
    const std::vector<uint8_t> want =
        picture::encode_pcx_256(p.pixels.data(), p.kWidth, p.kHeight, p.palette.data());

    std::ifstream f(WAVE_BUNDLED_PICTURE, std::ios::binary);
    ASSERT_TRUE(f) << WAVE_BUNDLED_PICTURE << " is missing";
    const std::vector<char> raw((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::vector<uint8_t>(raw.begin(), raw.end()) == want)
        << WAVE_BUNDLED_PICTURE << " is stale: run make_picture " << WAVE_BUNDLED_PICTURE;
}

}  // namespace
