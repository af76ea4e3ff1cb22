// The MP4's planes made straight from the indexes, against the plain way: the
// frame as RGB at the video's size, each pixel converted on its own, each
// chroma sample the mean of its four pixels' exact values.
#include "host/capture/yuv_planes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace host {
namespace {

TEST(Bt709Limited, TheCornersOfTheColourCube) {
    const struct {
        uint8_t r, g, b;
        Ycbcr want;
    } cases[] = {
        {0, 0, 0, {16, 128, 128}},     {255, 255, 255, {235, 128, 128}},
        {255, 0, 0, {63, 102, 240}},   {0, 255, 0, {173, 42, 26}},
        {0, 0, 255, {32, 240, 118}},   {255, 255, 0, {219, 16, 138}},
        {0, 255, 255, {188, 154, 16}}, {255, 0, 255, {78, 214, 230}},
    };
    for (const auto& c : cases) {
        const Ycbcr got = bt709_limited(c.r, c.g, c.b);
        EXPECT_EQ(int(got.y), int(c.want.y)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(int(got.cb), int(c.want.cb)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_EQ(int(got.cr), int(c.want.cr)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// Every index on the screen, neighbours far apart in colour, and a palette
// that uses the whole range of each channel.
RecordedPicture busy_picture(int seed) {
    RecordedPicture p;
    for (size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = uint8_t(i * 7 + i / 320 * 13 + size_t(seed));
    for (size_t i = 0; i < 768; ++i) p.colours[i] = uint8_t(i * 97 + size_t(seed) * 31);
    return p;
}

struct Planes {
    Planes(int w, int h) : width(w), height(h) {
        for (int i = 0; i < 3; ++i) {
            // Rows longer than the picture, as FFmpeg's frames have them.
            strides[i] = (i ? w / 2 : w) + 24;
            bytes[size_t(i)].assign(size_t(strides[i]) * size_t(i ? h / 2 : h), 0xEE);
            data[i] = bytes[size_t(i)].data();
        }
    }
    uint8_t at(int plane, int x, int y) const {
        return bytes[size_t(plane)][size_t(y) * size_t(strides[plane]) + size_t(x)];
    }
    int width, height;
    std::array<std::vector<uint8_t>, 3> bytes;
    uint8_t* data[3];
    int strides[3];
};

// The exact chroma of one RGB pixel, before rounding (limited range).
std::array<double, 2> exact_chroma(const uint8_t* rgb) {
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    return {128 + (rgb[2] - y) / 1.8556 * 224 / 255, 128 + (rgb[0] - y) / 1.5748 * 224 / 255};
}

void expect_planes_of(const RecordedPicture& p, const Planes& out) {
    const int w = out.width, h = out.height;
    // The frame pixel under each video pixel's centre.
    const auto source = [&](int x, int y) {
        const int sx = int((2 * int64_t{x} + 1) * 320 / (2 * w));
        const int sy = int((2 * int64_t{y} + 1) * 200 / (2 * h));
        return p.rgb_at(size_t(sy) * 320 + size_t(sx));
    };
    int luma_wrong = 0, chroma_wrong = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* rgb = source(x, y);
            luma_wrong += out.at(0, x, y) != bt709_limited(rgb[0], rgb[1], rgb[2]).y;
        }
    }
    for (int j = 0; j < h / 2; ++j) {
        for (int i = 0; i < w / 2; ++i) {
            std::array<double, 2> mean{};
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const auto c = exact_chroma(source(2 * i + dx, 2 * j + dy));
                mean[0] += c[0] / 4;
                mean[1] += c[1] / 4;
            }
            // Within the rounding of sixty-fourths, a mean on a half may go either way.
            chroma_wrong += std::abs(out.at(1, i, j) - mean[0]) > 0.52;
            chroma_wrong += std::abs(out.at(2, i, j) - mean[1]) > 0.52;
        }
    }
    EXPECT_EQ(luma_wrong, 0) << w << "x" << h;
    EXPECT_EQ(chroma_wrong, 0) << w << "x" << h;
    // Nothing past a row's end is touched.
    for (int plane = 0; plane < 3; ++plane) {
        const int pw = plane ? w / 2 : w, ph = plane ? h / 2 : h;
        for (int y = 0; y < ph; ++y) {
            for (int x = pw; x < out.strides[plane]; ++x) {
                ASSERT_EQ(out.at(plane, x, y), 0xEE) << "plane " << plane << " row " << y;
            }
        }
    }
}

// Sizes that scale up by whole and by broken factors, shrink, and stretch
// one way only.
TEST(YuvPlanes, EachSizeHoldsTheNearestPixelsInTheirColours) {
    const std::pair<int, int> sizes[] = {{640, 480}, {1440, 1080}, {2880, 2160}, {322, 202},
                                         {2, 2},     {160, 100},   {1000, 10},   {12, 1600}};
    for (const auto& [w, h] : sizes) {
        const RecordedPicture p = busy_picture(w);
        YuvPlanes planes(w, h);
        Planes out(w, h);
        planes.write(p, out.data, out.strides);
        expect_planes_of(p, out);
    }
}

// The colours are converted once a palette: a frame with a new palette (the
// same indexes) shows the new colours, and one with the first palette again
// shows the first.
TEST(YuvPlanes, ANewPaletteIsTakenUpAtItsFrame) {
    const RecordedPicture a = busy_picture(1);
    RecordedPicture b = a;
    b.colours = busy_picture(2).colours;
    YuvPlanes planes(640, 480);
    const RecordedPicture* frames[] = {&a, &b, &a};
    for (const RecordedPicture* p : frames) {
        Planes out(640, 480);
        planes.write(*p, out.data, out.strides);
        expect_planes_of(*p, out);
    }
}

}  // namespace
}  // namespace host
