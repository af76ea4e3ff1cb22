// Reads a GIF back as a viewer shows it: each image laid over the canvas left by
// the one before (the recorder never disposes), with its delay and colours.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace host::test {

// The canvas after one image: pixels are colour indexes for all 320 x 200, while left, top, width
// and height give only the rectangle that image wrote.
struct ShownFrame {
    std::array<uint8_t, 320 * 200> pixels{};
    std::array<uint8_t, 768> colours{};  // of the table the image used
    int delay_cs = 0;
    bool own_table = false;
    int left = 0, top = 0, width = 0, height = 0;
};

// An empty `why` is the success flag, so callers must pass it in empty. Frames are appended, and
// those before a bad image stay in the list.
inline bool decode_gif(const std::string& path, std::vector<ShownFrame>& frames, std::string& why) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        why = GifErrorString(error);
        return false;
    }
    const bool ok = DGifSlurp(gif) == GIF_OK;
    if (!ok) why = GifErrorString(gif->Error);
    if (ok && (gif->SWidth != 320 || gif->SHeight != 200)) why = "not 320 x 200";
    ShownFrame canvas;
    for (int i = 0; ok && why.empty() && i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        // Zeroed first, so an image without a graphics control block reads as delay 0.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        // The bounds keep the copy below inside the canvas, and 256 colours keep the table loop
        // inside the map.
        if (!map || map->ColorCount != 256 || d.Left + d.Width > 320 || d.Top + d.Height > 200 ||
            d.Interlace) {
            why = "image " + std::to_string(i) + " is not as recorded";
            break;
        }
        // Only the image's rectangle is overwritten: a full-width one with top 50 and height 10
        // sets indexes 16000 to 19199, and the rest carries over from the image before.
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                canvas.pixels[(d.Top + y) * 320 + d.Left + x] = image.RasterBits[y * d.Width + x];
            }
        }
        for (int c = 0; c < 256; ++c) {
            canvas.colours[3 * c] = map->Colors[c].Red;
            canvas.colours[3 * c + 1] = map->Colors[c].Green;
            canvas.colours[3 * c + 2] = map->Colors[c].Blue;
        }
        canvas.delay_cs = control.DelayTime;
        canvas.own_table = d.ColorMap != nullptr;
        canvas.left = d.Left;
        canvas.top = d.Top;
        canvas.width = d.Width;
        canvas.height = d.Height;
        frames.push_back(canvas);
    }
    // Closing frees the images and colour maps, so it comes after the last copy.
    DGifCloseFile(gif, &error);
    return why.empty();
}

}  // namespace host::test
