// pcxtool: makes and inspects the 256-colour PCX pictures the engine loads.
//   pcxtool info FILE.pcx
//   pcxtool to-png FILE.pcx OUT.png
//   pcxtool from-png IN.png|IN.jpg OUT.pcx [--dither] [--fit 4:3|stretch|crop] [--max-size BYTES]
//                    [--palette FILE]
//   pcxtool from-png --shared-palette IN... [--dither] [--fit MODE] [--max-size BYTES]
//   pcxtool check FILE.pcx
// Exit status: 0 done (info, check: the engine loads it as meant), 1 not, 2 bad usage.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "tools/pcxtool/commands.h"

#ifndef WAVE_VERSION
// Used when the build defines no version, so that the file still compiles; --version then prints
// "pcxtool unknown".
#define WAVE_VERSION "unknown"
#endif

namespace {

// The help texts are printed as they stand, in place of the ones CLI11 would build from the
// options registered in main. Nothing ties the two together, so an option added or changed there
// has to be changed here by hand as well.
constexpr const char* kHelp =
    "usage: pcxtool COMMAND ARGUMENTS...\n"
    "Makes and inspects the 256-colour PCX pictures the engine loads.\n"
    "\n"
    "Commands:\n"
    "  info FILE.pcx\n"
    "      the header, body and palette, and whether the engine shows it as a\n"
    "      full screen (exit 0) or not (exit 1)\n"
    "  to-png FILE.pcx OUT.png\n"
    "      the exact pixels and palette as a PNG whose pixels are 5:6\n"
    "  from-png IN.png|IN.jpg OUT.pcx [--dither] [--fit MODE] [--max-size BYTES]\n"
    "           [--palette FILE]\n"
    "      a PNG or JPEG fitted to the 320 x 200 screen in 256 colours (or in\n"
    "      the palette of FILE)\n"
    "  from-png --shared-palette IN... [--dither] [--fit MODE] [--max-size BYTES]\n"
    "      a set of pictures in one palette, each IN beside it as a PCX\n"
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

// The range given for --max-size repeats the limits in parse_bytes, and the fits repeat the map in
// main; they must change together.
constexpr const char* kFromPngHelp =
    "usage: pcxtool from-png IN OUT [--dither] [--fit MODE] [--max-size BYTES]\n"
    "                        [--palette FILE]\n"
    "       pcxtool from-png --shared-palette IN... [--dither] [--fit MODE]\n"
    "                        [--max-size BYTES]\n"
    "\n"
    "Fits a PNG or JPEG to the 320 x 200 screen in 256 colours. Colour 0 is\n"
    "black (the darkest colour when the picture uses all 256), as the demo\n"
    "fills what the wave uncovers with colour 0; a palette PNG that keeps its\n"
    "colours gets black moved to 0 too. OUT ending in .png gets the result as\n"
    "a palette PNG with 5:6 pixels, any other name a PCX.\n"
    "\n"
    "Options:\n"
    "  --dither            dither the 256 colours (smoother, larger file)\n"
    "  --fit 4:3           the whole picture at its shape, black bars around\n"
    "                      (the default)\n"
    "  --fit stretch       the whole screen, shape or not\n"
    "  --fit crop          the whole screen, the excess cut\n"
    "  --max-size BYTES    the largest file (897 to 2147483648; 66431 for the\n"
    "                      original machine): dithering, then colours, are\n"
    "                      given up until it fits (in a palette given or\n"
    "                      shared, only dithering)\n"
    "  --palette FILE      each pixel the nearest colour of FILE's palette,\n"
    "                      kept index for index (a colour 0 that is not black\n"
    "                      is warned about): a PCX, a PNG with a palette, or a\n"
    "                      GIMP palette (.gpl, up to 256 colours)\n"
    "  --shared-palette    one palette made for all the INs (at most 64), so\n"
    "                      that a fade or a change from one to another keeps\n"
    "                      the colours; each is written beside its IN, its\n"
    "                      ending replaced by .pcx (photos/a.png: photos/a.pcx)\n";

constexpr const char* kInfoHelp =
    "usage: pcxtool info FILE.pcx\n"
    "\n"
    "Shows the header's fields, the body, the palette and colour 0, then\n"
    "whether the engine shows the file as a full screen: exit 0 if so, 1 if\n"
    "not.\n";

constexpr const char* kToPngHelp =
    "usage: pcxtool to-png FILE.pcx OUT.png\n"
    "\n"
    "Writes the picture's exact pixels and palette as a palette PNG whose\n"
    "pHYs says its pixels are 5 wide for 6 high (the screen's shape). OUT\n"
    "ending in .pcx gets a PCX instead.\n";

constexpr const char* kCheckHelp =
    "usage: pcxtool check FILE.pcx\n"
    "\n"
    "Loads the file with the engine's own loader on the headless machine and\n"
    "compares the screen and colour registers it leaves with an independent\n"
    "decode: exit 0 when they are equal, 1 when not.\n";

// The help for the command named before --help, or the whole tool's.
const char* help_for(int argc, char** argv) {
    // The keys must match the subcommand names registered in main, or a command's --help falls
    // back to the general text.
    const std::map<std::string, const char*> commands{{"info", kInfoHelp},
                                                      {"to-png", kToPngHelp},
                                                      {"from-png", kFromPngHelp},
                                                      {"check", kCheckHelp}};
    // The first argument that is a command's name decides, wherever it stands, so "info --help"
    // and "--help info" both find the text for info.
    for (int i = 1; i < argc; ++i) {
        const auto c = commands.find(argv[i]);
        if (c != commands.end()) return c->second;
    }
    return kHelp;
}

// Standard output that could not take what was printed (a full disk, a closed
// pipe) fails the run.
int finish_output(int status) {
    // printf mostly fills a buffer, so a full disk may show only when the buffer is flushed;
    // without the flush here the failure would come after the status was chosen. ferror adds any
    // write that failed earlier, even when this last flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "pcxtool: cannot write the standard output: %s\n",
                     std::strerror(errno));
        // A status that already tells of a failure is kept; only 0 is turned into 1.
        return status == 0 ? 1 : status;
    }
    return status;
}

// A mistake in the command line: one line, naming the program, and where the usage is.
int usage_error(const std::string& text, const std::string& command = "") {
    // With a command the hint leads to its own help: "check" gives "pcxtool check --help".
    const std::string help = command.empty() ? "pcxtool --help" : "pcxtool " + command + " --help";
    std::fprintf(stderr, "pcxtool: %s (%s shows the usage)\n", text.c_str(), help.c_str());
    // The status is returned so that main can report a mistake and leave in one statement.
    return pcxtool::kExitUsage;
}

// CLI11's reasons, in the words of the rest of the tool.
std::string reason(const CLI::ParseError& e, const CLI::App& command) {
    // remaining() holds the words that no option or positional took, joined here with spaces:
    // "pcxtool info a.pcx b c" gives "more arguments than info takes: b c".
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        std::string extra;
        for (const std::string& a : command.remaining()) extra += (extra.empty() ? "" : " ") + a;
        return "more arguments than " + command.get_name() + " takes: " + extra;
    }
    // Only info, to-png and check mark their arguments as required, and of these only to-png takes
    // two. from-png's files are counted in main, since their number depends on --shared-palette.
    if (dynamic_cast<const CLI::RequiredError*>(&e))
        return command.get_name() + " needs " +
               (command.get_name() == "to-png" ? "FILE OUT" : "FILE");
    // The text up to the first colon is kept as the option's name, so a message starting "--fit:"
    // becomes "--fit needs a value". Without a colon, find returns npos and substr keeps the whole
    // message.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e))
        return std::string(e.what()).substr(0, std::string(e.what()).find(':')) + " needs a value";
    // The sentence can name both options because main declares just this one exclusion; a second
    // excludes() would need its own wording.
    if (dynamic_cast<const CLI::ExcludesError*>(&e))
        return "--palette and --shared-palette are one or the other";
    // Other errors keep CLI11's text with its first letter made small, as it follows "pcxtool: "
    // on the line. The cast to unsigned char is needed because tolower is undefined for negative
    // values other than EOF.
    std::string text = e.what();
    if (!text.empty())
        text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

// BYTES for --max-size: a whole number in the range it allows.
std::optional<uint32_t> parse_bytes(const std::string& text) {
    // from_chars skips no spaces and takes no sign here, and a number too large for 64 bits comes
    // back as an error. The end must be the end of the text, so "70000k" is refused, as are an
    // empty text and 896.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 897 ||
        value > (uint64_t{1} << 31))
        return std::nullopt;
    // Nothing is lost in the cast: the largest value let through, 2147483648, fits in 32 unsigned
    // bits.
    return static_cast<uint32_t>(value);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pcxtool;
    CLI::App app{"Makes and inspects the 256-colour PCX pictures the engine loads.", "pcxtool"};
    app.set_version_flag("--version", std::string("pcxtool ") + WAVE_VERSION);

    // CLI11 keeps references to the variables bound below and fills them during parse, so they
    // must live at least that long. info, to-png and check share `in`, as one run carries out one
    // command.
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
    // Both values are read as plain text and judged after the parse, so that a bad one is refused
    // in this tool's words. The default "4:3" goes through the same lookup as a value that was
    // typed.
    std::string fit = "4:3", max_size;
    std::vector<std::string> files;
    auto* from_png_cmd = app.add_subcommand(
        "from-png", "Fit a PNG (or JPEG) to the 320 x 200 screen in 256 colours as a PCX");
    // One list takes all the names, as only after the parse is it known whether they are IN and
    // OUT or a set of INs. It is not marked required; the counts are checked further down.
    from_png_cmd->add_option("FILES", files, "IN OUT, or with --shared-palette IN...");
    from_png_cmd->add_flag("--dither", from.dither,
                           "Dither the 256 colours (smoother, larger file)");
    from_png_cmd->add_option("--fit", fit, "4:3, stretch or crop");
    // The option itself is kept, not just its text, so that it can be asked later whether it was
    // given at all.
    auto* max_size_opt = from_png_cmd->add_option("--max-size", max_size, "Largest file in bytes");
    auto* palette_opt = from_png_cmd->add_option("--palette", from.palette, "Palette to map to");
    from_png_cmd->add_flag("--shared-palette", from.shared_palette, "One palette for all INs")
        ->excludes(palette_opt);

    auto* check_cmd =
        app.add_subcommand("check",
                           "Load through the engine on the headless machine and compare "
                           "with an independent decode; exit 0 if equal");
    check_cmd->add_option("FILE", in, "PCX file")->required();

    // The command comes first: a word that is none is named as such.
    const std::map<std::string, CLI::App*> commands{{"info", info_cmd},
                                                    {"to-png", to_png_cmd},
                                                    {"from-png", from_png_cmd},
                                                    {"check", check_cmd}};
    // Only the first argument is ever judged here: it ends the loop as a help or version flag, is
    // refused, or sets the command, which stops the loop. Later words are left to CLI11.
    CLI::App* command = nullptr;
    for (int i = 1; i < argc && !command; ++i) {
        const std::string word = argv[i];
        // These leave the command null and go on to the parse, which answers them by throwing.
        if (word == "--help" || word == "-h" || word == "--version") break;
        const auto c = commands.find(word);
        if (c == commands.end())
            return usage_error((word.rfind('-', 0) == 0 ? "unknown option " : "unknown command ") +
                               word + ": the commands are info, to-png, from-png and check");
        command = c->second;
    }

    // CLI11 reports help and version requests as exceptions derived from ParseError, so their
    // handlers must stand before the general one; after it they would never be reached and a
    // request for help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(help_for(argc, argv), stdout);
        return finish_output(0);
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return finish_output(0);
    } catch (const CLI::ParseError& e) {
        // A null command has no name to give, so the hint then points to the general help.
        if (!command) return usage_error(reason(e, app));
        return usage_error(reason(e, *command), command->get_name());
    }
    // Reached when there are no arguments: the loop above had nothing to judge and the parse
    // nothing to refuse.
    if (!command) return usage_error("a command is needed: info, to-png, from-png or check");
    // A subcommand converts to true when it was the one parsed. These checks come before any file
    // is touched, so a mistake in the options costs no work and leaves no output.
    if (*from_png_cmd) {
        const auto f = fits.find(fit);
        if (f == fits.end())
            return usage_error("--fit " + fit + ": the fits are 4:3, stretch and crop", "from-png");
        from.fit = f->second;
        // Without the option from.max_size is left as FromPngOptions set it, and the empty text is
        // never parsed.
        if (*max_size_opt) {
            from.max_size = parse_bytes(max_size);
            if (!from.max_size)
                return usage_error(
                    "--max-size " + max_size + ": a number of bytes from 897 to 2147483648",
                    "from-png");
        }
        // The two forms fill different fields: a shared palette fills inputs, the plain form png
        // and pcx. One IN is enough for a shared palette, while the plain form takes exactly two
        // names.
        if (from.shared_palette) {
            if (files.empty()) return usage_error("--shared-palette needs IN...", "from-png");
            from.inputs = files;
        } else {
            if (files.size() != 2)
                return usage_error("from-png needs IN OUT (or --shared-palette IN...)", "from-png");
            from.png = files[0], from.pcx = files[1];
        }
    }

    // Each command returns its exit status, and finish_output may still turn a 0 into 1. What a
    // command throws becomes one line on standard error and status 1.
    try {
        if (*info_cmd) return finish_output(info(in));
        if (*to_png_cmd) return finish_output(to_png(in, out));
        if (*from_png_cmd) return finish_output(from_png(from));
        // No test is needed for check: a command was found and the other three have been ruled
        // out.
        return finish_output(check(in));
    } catch (const std::bad_alloc&) {  // a step that did not say what it was holding
        // What was printed so far is pushed out first, so that the error line comes after it when
        // both streams go to the same place. bad_alloc is itself a std::exception, so this handler
        // has to come before the next.
        std::fflush(stdout);
        std::fputs("pcxtool: not enough memory to finish the command\n", stderr);
        return 1;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "pcxtool: %s\n", e.what());
        return 1;
    }
}
