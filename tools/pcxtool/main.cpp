// pcxtool: makes and inspects the 256-colour PCX pictures the engine loads.
//   pcxtool info FILE.pcx
//   pcxtool to-png FILE.pcx OUT.png
//   pcxtool from-png IN.png|IN.jpg OUT.pcx [--dither] [--fit 4:3|stretch|crop] [--max-size BYTES]
//   pcxtool check FILE.pcx
// Exit status: 0 done (info, check: the engine loads it as meant), 1 not, 2 bad usage.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>

#include "tools/pcxtool/commands.h"

int main(int argc, char** argv) {
    using namespace pcxtool;
    CLI::App app{"Makes and inspects the 256-colour PCX pictures the engine loads.", "pcxtool"};
    app.require_subcommand(1);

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
    } catch (const CLI::ParseError& e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : kExitUsage;
    }
    if (*max_size_opt) from.max_size = max_size;
    from.fit = fits.at(fit);

    try {
        if (*info_cmd) return info(in);
        if (*to_png_cmd) return to_png(in, out);
        if (*from_png_cmd) return from_png(from);
        return check(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pcxtool: %s\n", e.what());
        return 1;
    }
}
