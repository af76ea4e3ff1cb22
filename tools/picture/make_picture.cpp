// Writes the wave demo's picture: make_picture [path], classifi.pcx by default.
#include <cstdio>
#include <vector>

#include "host/files/file_writer.h"
#include "tools/picture/maker_command_line.h"
#include "tools/picture/pcx_encoder.h"
#include "tools/picture/wave_picture.h"

namespace {

constexpr const char* kUsage =
    "usage: make_picture [PATH]\n"
    "\n"
    "Draws the wave demo's 320 x 200 picture and writes it as a 256-colour PCX\n"
    "to PATH (classifi.pcx when none is given). An existing file is replaced\n"
    "only once the new one is whole.\n"
    "\n"
    "  --help       this text\n"
    "  --version    the version\n"
    "\n"
    "Exit status: 0 written, 1 not (one line says why), 2 bad usage.\n";

}  // namespace

int main(int argc, char** argv) {
    const picture::MakerCommandLine command =
        picture::parse_maker_command_line(argc, argv, "make_picture", kUsage, "classifi.pcx");
    // A finished command line leaves before anything is drawn, so asking for help never touches an
    // existing picture.
    if (command.done) return command.status;
    const picture::IndexedPicture p = picture::make_wave_picture();
    // The encoder takes bare pointers and cannot check lengths: it reads 320 x 200 = 64000 indices
    // and 768 palette bytes.
    const std::vector<uint8_t> file =
        picture::encode_pcx_256(p.pixels.data(), p.kWidth, p.kHeight, p.palette.data());
    std::string why;
    // On failure the reason goes to stderr and the "wrote" line is skipped, so stdout names only a
    // file that was written.
    if (!host::files::write_whole_file(command.path, file.data(), file.size(), why)) {
        std::fprintf(stderr, "make_picture: %s\n", why.c_str());
        return 1;
    }
    std::printf("wrote %s (%zu bytes)\n", command.path.c_str(), file.size());
    // A report lost on its way out also counts as failure, though the picture is already in place.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
