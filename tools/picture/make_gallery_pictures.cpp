// Writes the gallery's pictures into a folder: make_gallery_pictures [folder], "." by default.
#include <cstdio>
#include <string>
#include <vector>

#include "host/files/file_writer.h"
#include "tools/picture/gallery_pictures.h"
#include "tools/picture/maker_command_line.h"
#include "tools/picture/pcx_encoder.h"

namespace {

constexpr const char* kUsage =
    "usage: make_gallery_pictures [FOLDER]\n"
    "\n"
    "Draws the gallery's pictures and sprites and writes each as a 256-colour\n"
    "PCX in FOLDER (the current folder when none is given). An existing file\n"
    "is replaced only once the new one is whole.\n"
    "\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "\n"
    "Exit status: 0 all written, 1 not (one line says which and why), 2 bad\n"
    "usage.\n";

}  // namespace

int main(int argc, char** argv) {
    const picture::MakerCommandLine command =
        picture::parse_maker_command_line(argc, argv, "make_gallery_pictures", kUsage, ".");
    // This covers the help and version texts as well as a refused argument, so nothing is drawn
    // and the parser's status (0, 1 or 2) becomes the exit status.
    if (command.done) return command.status;
    const auto palette = picture::gallery_palette();
    for (const picture::GalleryPicture& p : picture::gallery_pictures()) {
        const std::vector<uint8_t> file =
            picture::encode_pcx_256(p.pixels.data(), p.width, p.height, palette.data());
        const std::string path = command.path + "/" + p.name;
        std::string why;
        // The first failure ends the run: pictures written earlier in the loop stay in the folder,
        // and the later ones are not tried.
        if (!host::files::write_whole_file(path, file.data(), file.size(), why)) {
            std::fprintf(stderr, "make_gallery_pictures: %s\n", why.c_str());
            return 1;
        }
        std::printf("wrote %s (%zu bytes)\n", path.c_str(), file.size());
    }
    // Printed lines can wait in stdio's buffer, so a full disk may show only at the flush; ferror
    // also catches an earlier failed write. Either gives 1, even with every picture written.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
