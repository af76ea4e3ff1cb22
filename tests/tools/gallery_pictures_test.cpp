#include "tools/picture/gallery_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/picture/pcx_encoder.h"

namespace {

std::vector<uint8_t> read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(f)),
                                std::istreambuf_iterator<char>());
    return {raw.begin(), raw.end()};
}

// Every picture and sprite the gallery ships is exactly what the generator
// draws, so all of them can be made again from the source.
TEST(GalleryPictures, BundledFilesAreWhatTheGeneratorWrites) {
    const auto palette = picture::gallery_palette();
    const auto pictures = picture::gallery_pictures();
    ASSERT_EQ(pictures.size(), 7u);
    for (const picture::GalleryPicture& p : pictures) {
        SCOPED_TRACE(p.name);
        const std::string path = std::string(GALLERY_PICTURES) + "/" + p.name;
        const std::vector<uint8_t> want =
            picture::encode_pcx_256(p.pixels.data(), p.width, p.height, palette.data());
        EXPECT_TRUE(read(path) == want)
            << path << " is stale: run make_gallery_pictures " << GALLERY_PICTURES;
    }
}

// What the scenes rely on: full-screen pictures whose files the 16-bit loaders
// take whole, a sprite of odd width on a transparent colour other than 0.
TEST(GalleryPictures, SizesAndColoursTheScenesRelyOn) {
    const auto palette = picture::gallery_palette();
    const auto pictures = picture::gallery_pictures();
    for (const picture::GalleryPicture& p : pictures) {
        SCOPED_TRACE(p.name);
        const size_t bytes =
            picture::encode_pcx_256(p.pixels.data(), p.width, p.height, palette.data()).size();
        EXPECT_LE(bytes, 66431u) << "the body must fit a 16-bit block";
    }
    const auto fish = std::find_if(pictures.begin(), pictures.end(),
                                   [](const auto& p) { return p.name == "pesce.pcx"; });
    ASSERT_NE(fish, pictures.end());
    EXPECT_EQ(fish->width % 2, 1);
    EXPECT_EQ(fish->pixels.front(), picture::kGalleryFishKey) << "the corner is transparent";
    EXPECT_NE(picture::kGalleryFishKey, 0);
    EXPECT_EQ(palette[0] | palette[1] | palette[2], 0) << "entry 0 is black";
}

// The star, snow and rain fields draw in colours of their own: a picture
// pixel in one of them would twinkle or fall with the particles.
TEST(GalleryPictures, NoPictureUsesTheParticlesColours) {
    for (const picture::GalleryPicture& p : picture::gallery_pictures()) {
        const auto used = std::count_if(p.pixels.begin(), p.pixels.end(), [](uint8_t c) {
            return picture::gallery_reserved_colour(c);
        });
        EXPECT_EQ(used, 0) << p.name;
    }
    int reserved = 0;
    for (int c = 0; c < 256; ++c)
        reserved += picture::gallery_reserved_colour(static_cast<uint8_t>(c));
    EXPECT_EQ(reserved, 9) << "stars 37 86 129 215, snow 107 73, rain 53 54 58";
}

// A 4:3 monitor shows mode 13h's pixels 5 wide for 6 high: what is drawn
// round must be 6/5 as many pixels across as rows down (the planet of the
// second picture: its own colours, 108 to 123, and nothing else).
TEST(GalleryPictures, ThePlanetIsRoundOnA4To3Monitor) {
    const auto pictures = picture::gallery_pictures();
    const auto planet = std::find_if(pictures.begin(), pictures.end(),
                                     [](const auto& p) { return p.name == "quadro2.pcx"; });
    ASSERT_NE(planet, pictures.end());
    int left = 320, right = -1, top = 200, bottom = -1;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint8_t c = planet->pixels[size_t{320} * y + x];
            if (c < 108 || c > 123) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    const int across = (right - left + 1) * 5, down = (bottom - top + 1) * 6;
    EXPECT_GT(across, 300);  // a planet, not a speck
    EXPECT_NEAR(across, down, 12) << (right - left + 1) << " x " << (bottom - top + 1) << " pixels";
}

}  // namespace
