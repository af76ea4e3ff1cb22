// Writes the gallery's pictures into a folder: make_gallery_pictures [folder], "." by default.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/picture/gallery_pictures.h"
#include "tools/picture/pcx_encoder.h"

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : ".";
    const auto palette = picture::gallery_palette();
    for (const picture::GalleryPicture& p : picture::gallery_pictures()) {
        const std::vector<uint8_t> file =
            picture::encode_pcx_256(p.pixels.data(), p.width, p.height, palette.data());
        const std::string path = folder + "/" + p.name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::perror(path.c_str());
            return 1;
        }
        const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
        if (std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "%s: could not write the picture\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s (%zu bytes)\n", path.c_str(), file.size());
    }
    return 0;
}
