// Writes the wave demo's picture: make_picture [path], classifi.pcx by default.
#include <cstdio>
#include <vector>

#include "tools/picture/pcx_encoder.h"
#include "tools/picture/wave_picture.h"

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "classifi.pcx";
    const picture::IndexedPicture p = picture::make_wave_picture();
    const std::vector<uint8_t> file =
        picture::encode_pcx_256(p.pixels.data(), p.kWidth, p.kHeight, p.palette.data());

    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "%s: could not write the picture\n", path);
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", path, file.size());
    return 0;
}
