// pcxtool: makes and inspects the 256-colour PCX pictures the engine loads.
//   pcxtool info FILE.pcx
//   pcxtool to-png FILE.pcx OUT.png
//   pcxtool from-png IN.png|IN.jpg OUT.pcx [--dither] [--fit 4:3|stretch|crop] [--max-size BYTES]
//   pcxtool check FILE.pcx
// Exit status: 0 done (info, check: the engine loads it as meant), 1 not, 2 bad usage.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "tools/pcxtool/commands.h"

#ifndef WAVE_VERSION
#define WAVE_VERSION "unknown"
#endif

namespace {

constexpr const char* kHelp =
    "Usage: pcxtool COMMAND ARGUMENTS...\n"
    "Makes and inspects the 256-colour PCX pictures the engine loads.\n"
    "\n"
    "Commands:\n"
    "  info FILE.pcx\n"
    "      the header, body and palette, and whether the engine shows it as a\n"
    "      full screen (exit 0) or not (exit 1)\n"
    "  to-png FILE.pcx OUT.png\n"
    "      the exact pixels and palette as a PNG whose pixels are 5:6\n"
    "  from-png IN.png|IN.jpg OUT.pcx [--dither] [--fit MODE] [--max-size BYTES]\n"
    "      a PNG or JPEG fitted to the 320 x 200 screen in 256 colours\n"
    "  check FILE.pcx\n"
    "      the engine's own load on the headless machine against an\n"
    "      independent decode (exit 0 when equal)\n"
    "\n"
    "Options:\n"
    "  COMMAND --help    that command's options\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Files:\n"
    "  The format written follows the output's name: .pcx or .png (another\n"
    "  name is warned about and gets the command's usual format). A file is\n"
    "  replaced only once its new version is whole; a device or FIFO is\n"
    "  written in place, a symbolic link followed. Inputs of up to 256 MiB\n"
    "  are read.\n"
    "\n"
    "Exit status:\n"
    "  0 done, 1 not done or not as meant (one line on standard error says\n"
    "  why), 2 bad usage.\n";

constexpr const char* kFromPngHelp =
    "Usage: pcxtool from-png IN OUT [--dither] [--fit MODE] [--max-size BYTES]\n"
    "\n"
    "Fits a PNG or JPEG to the 320 x 200 screen in 256 colours. Colour 0 is\n"
    "black (the darkest colour when the picture uses all 256), as the demo\n"
    "fills what the wave uncovers with colour 0. OUT ending in .png gets the\n"
    "result as a palette PNG with 5:6 pixels, any other name a PCX.\n"
    "\n"
    "Options:\n"
    "  --dither            dither the 256 colours (smoother, larger file)\n"
    "  --fit 4:3           the whole picture at its shape, black bars around\n"
    "                      (the default)\n"
    "  --fit stretch       the whole screen, shape or not\n"
    "  --fit crop          the whole screen, the excess cut\n"
    "  --max-size BYTES    the largest file (897 to 2147483648; 66431 for the\n"
    "                      original machine): dithering, then colours, are\n"
    "                      given up until it fits\n";

constexpr const char* kInfoHelp =
    "Usage: pcxtool info FILE.pcx\n"
    "\n"
    "Shows the header's fields, the body, the palette and colour 0, then\n"
    "whether the engine shows the file as a full screen: exit 0 if so, 1 if\n"
    "not.\n";

constexpr const char* kToPngHelp =
    "Usage: pcxtool to-png FILE.pcx OUT.png\n"
    "\n"
    "Writes the picture's exact pixels and palette as a palette PNG whose\n"
    "pHYs says its pixels are 5 wide for 6 high (the screen's shape). OUT\n"
    "ending in .pcx gets a PCX instead.\n";

constexpr const char* kCheckHelp =
    "Usage: pcxtool check FILE.pcx\n"
    "\n"
    "Loads the file with the engine's own loader on the headless machine and\n"
    "compares the screen and colour registers it leaves with an independent\n"
    "decode: exit 0 when they are equal, 1 when not.\n";

// The help for the command named before --help, or the whole tool's.
const char* help_for(int argc, char** argv) {
    const std::map<std::string, const char*> commands{{"info", kInfoHelp},
                                                      {"to-png", kToPngHelp},
                                                      {"from-png", kFromPngHelp},
                                                      {"check", kCheckHelp}};
    for (int i = 1; i < argc; ++i) {
        const auto c = commands.find(argv[i]);
        if (c != commands.end()) return c->second;
    }
    return kHelp;
}

// Standard output that could not take what was printed (a full disk, a closed
// pipe) fails the run.
int finish_output(int status) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pcxtool: cannot write the standard output: %s\n",
                     std::strerror(errno));
        return status == 0 ? 1 : status;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pcxtool;
    CLI::App app{"Makes and inspects the 256-colour PCX pictures the engine loads.", "pcxtool"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("pcxtool ") + WAVE_VERSION);

    std::string in, out;
    auto* info_cmd =
        app.add_subcommand("info",
                           "Show the header, body and palette; exit 0 if the engine loads "
                           "it as a full screen, 1 if not");
    info_cmd->add_option("FILE", in, "PCX file")->required();

    auto* to_png_cmd =
        app.add_subcommand("to-png", "Write the exact pixels and palette as a PNG with 5:6 pixels");
    to_png_cmd->add_option("FILE", in, "PCX file")->required();
    to_png_cmd->add_option("OUT", out, "PNG to write")->required();

    FromPngOptions from;
    const std::map<std::string, Fit> fits{
        {"4:3", Fit::Keep4x3}, {"stretch", Fit::Stretch}, {"crop", Fit::Crop}};
    std::string fit = "4:3";
    uint32_t max_size = 0;
    auto* from_png_cmd = app.add_subcommand(
        "from-png", "Fit a PNG (or JPEG) to the 320 x 200 screen in 256 colours as a PCX");
    from_png_cmd->add_option("IN", from.png, "PNG or JPEG to read")->required();
    from_png_cmd->add_option("OUT", from.pcx, "PCX to write")->required();
    from_png_cmd->add_flag("--dither", from.dither,
                           "Dither the 256 colours (smoother, larger file)");
    from_png_cmd
        ->add_option("--fit", fit,
                     "4:3: the whole picture at its shape, black bars around (default); "
                     "stretch: the whole screen, shape or not; crop: the whole screen, excess cut")
        ->check(CLI::IsMember({"4:3", "stretch", "crop"}))
        ->option_text("4:3|stretch|crop");
    auto* max_size_opt =
        from_png_cmd
            ->add_option(
                "--max-size", max_size,
                "Largest file in bytes (66431 for the original machine): dithering, then colours, "
                "are given up until it fits")
            ->check(CLI::Range(897u, 1u << 31))
            ->option_text("BYTES");

    auto* check_cmd =
        app.add_subcommand("check",
                           "Load through the engine on the headless machine and compare "
                           "with an independent decode; exit 0 if equal");
    check_cmd->add_option("FILE", in, "PCX file")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(help_for(argc, argv), stdout);
        return finish_output(0);
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return finish_output(0);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "pcxtool: %s\npcxtool: pcxtool --help shows the usage\n", e.what());
        return kExitUsage;
    }
    if (*max_size_opt) from.max_size = max_size;
    from.fit = fits.at(fit);

    try {
        if (*info_cmd) return finish_output(info(in));
        if (*to_png_cmd) return finish_output(to_png(in, out));
        if (*from_png_cmd) return finish_output(from_png(from));
        return finish_output(check(in));
    } catch (const std::bad_alloc&) {  // a step that did not say what it was holding
        std::fflush(stdout);
        std::fputs("pcxtool: not enough memory to finish the command\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "pcxtool: %s\n", e.what());
        return 1;
    }
}
