// wave-engine: tools for programs on the engine. `wave-engine diff` runs two
// programs (or one program twice, set differently) headless on the same keys
// and names the first refresh at which what they show parts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/diff/dumped_run.h"
#include "tools/diff/headless_run.h"
#include "tools/diff/index_png.h"
#include "tools/diff/parting.h"
#include "tools/diff/state_difference.h"

#ifndef WAVE_VERSION
// Used when the build does not define a version, so that --version still prints something.
#define WAVE_VERSION "0"
#endif

namespace {

namespace fs = std::filesystem;

// The same numbers stand in the help text's exit status paragraph; change both together.
constexpr int kAgree = 0, kPart = 1, kUsage = 2, kFailed = 3;
constexpr const char* kName = "wave-engine diff";

// Repeats values set elsewhere: the default folder from Request, the 60 s of kDefaultSeconds and
// the file names used in diff().
const char* const kHelp =
    "usage: wave-engine diff [--out DIR] --keys SCRIPT A B [-- ARGS...]\n"
    "Runs A and B headless on the same key script and names the first refresh at\n"
    "which the frame, the colour registers or the pixel mask they show differ.\n"
    "\n"
    "  A, B           each a program and its own arguments, split at spaces, e.g.\n"
    "                 \"build/release/wave_demo/wave_demo\" or \"wave_demo --fit crop\";\n"
    "                 the same program twice compares two settings\n"
    "  --keys SCRIPT  the keys both runs get, as the programs' --keys takes them (a\n"
    "                 script, or @FILE); without --frames N or --seconds S in A,\n"
    "                 B or ARGS, each run ends after 60 s of machine time\n"
    "  --out DIR      where the result goes (default wave-diff, made if missing in a\n"
    "                 folder that is there)\n"
    "  -- ARGS...     passed to both programs after their own arguments\n"
    "  --help, --version\n"
    "\n"
    "Each run is given --headless, --keys SCRIPT and --dump-state 'every 1' (so\n"
    "neither A nor B may carry those). A refresh shows the last frame presented\n"
    "by then, with its colour registers. Where the runs part, DIR holds a/ and b/,\n"
    "the machine's state there as --dump-state writes it (screen.png, dac.txt,\n"
    "machine.txt, ...), and difference.png: B's frame dimmed, every pixel whose\n"
    "index or colour differs in magenta. A run that ends before the other parts\n"
    "from it at the other's next frame. Earlier results of those names in DIR are\n"
    "replaced; nothing is left there when the runs agree.\n"
    "\n"
    "Exit status: 0 the runs agree to the end; 1 they part (one line names the\n"
    "refresh and what differs: frame (N pixels), colour N, pixel mask); 2 a\n"
    "mistake in the command line or DIR's folder not there; 3 a run failed (its\n"
    "output kept in DIR/run-a.log or run-b.log) or a result could not be written.\n";

// Hands the status back so that a caller can report and return in one statement.
int fail(int status, const std::string& why, const char* name = kName) {
    std::fprintf(stderr, "%s: %s\n", name, why.c_str());
    return status;
}

// Before a command is known, the program speaks as itself.
int fail_unknown(const std::string& why) {
    return fail(kUsage, why, "wave-engine");
}

// Splits at any run of whitespace and knows no quoting, so a path with a space in it becomes two
// words. "wave_demo --fit crop" gives three.
std::vector<std::string> split_at_spaces(const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> out;
    for (std::string word; words >> word;) out.push_back(word);
    return out;
}

// `a` and `b` hold a program followed by its own arguments; `shared` holds what came after "--".
struct Request {
    std::vector<std::string> a, b, shared;
    std::string keys, out = "wave-diff";
};

// False with the reason for a usage error.
bool parse(const std::vector<std::string>& args, Request& r, std::string& why) {
    std::vector<std::string> programs;
    bool keys = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // What follows goes to the programs unread, so an option there is not taken for one of
        // this tool's.
        if (arg == "--") {
            r.shared.assign(args.begin() + long(i) + 1, args.end());
            break;
        }
        if (arg == "--keys" || arg == "--out") {
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash.
            if (i + 1 == args.size()) {
                why = arg + " needs a value";
                return false;
            }
            (arg == "--keys" ? r.keys : r.out) = args[++i];
            // Kept apart from r.keys, so that an empty script given on purpose still counts as
            // given.
            keys = keys || arg == "--keys";
        } else if (arg.size() > 1 && arg[0] == '-') {
            why = "unknown option " + arg.substr(0, 40) + " (--help lists them)";
            return false;
        } else {
            programs.push_back(arg);
        }
    }
    if (programs.size() != 2) {
        why = "expected two programs to compare, A and B, not " + std::to_string(programs.size());
        return false;
    }
    r.a = split_at_spaces(programs[0]);
    r.b = split_at_spaces(programs[1]);
    // An argument of spaces alone splits into nothing, and run_headless() needs a first word to
    // start.
    if (r.a.empty() || r.b.empty()) {
        why = "a program to compare is empty";
        return false;
    }
    if (!keys) {
        why = "--keys SCRIPT is needed: the keys both runs get";
        return false;
    }
    if (r.out.empty()) {
        why = "--out needs a folder";
        return false;
    }
    return true;
}

// A run whose keys never end it would go on dumping frames until the disk is
// full: unless it is given an end of its own, it ends after this machine time.
constexpr const char* kDefaultSeconds = "60";

// Accepts "--seconds 5" and "--seconds=5" alike; the "=" in the prefix test keeps a longer option
// name from matching.
bool bounded(const std::vector<std::string>& command) {
    for (const std::string& arg : command)
        for (const std::string option : {"--frames", "--seconds"})
            if (arg == option || arg.rfind(option + "=", 0) == 0) return true;
    return false;
}

// Makes `folder` if missing; false with the reason when it cannot be had.
bool make_folder(const std::string& folder, std::string& why) {
    std::error_code error;
    // Makes the last folder of the path but not its parents. A folder that already exists is no
    // error.
    fs::create_directory(folder, error);
    if (error || !fs::is_directory(folder)) {
        why = "cannot make " + folder + (error ? ": " + error.message() : ": not a folder");
        return false;
    }
    return true;
}

// Runs A, then B, looks for the first refresh where they part, and keeps the two states and a
// picture of it. A failure returns at once, so B is not started when A fails.
int diff(const Request& request) {
    std::string why;
    if (!make_folder(request.out, why)) return fail(kUsage, why);
    const std::string base = request.out + "/";
    // Old results go before the runs start: frames left in run-a or run-b would be listed among
    // the new ones, and an old difference.png could outlive a run that agrees.
    for (const char* old :
         {"run-a", "run-b", "a", "b", "difference.png", "run-a.log", "run-b.log"}) {
        std::error_code ignored;
        fs::remove_all(base + old, ignored);
    }
    // The dumps go whatever happens (the states kept are moved out first); the
    // logs only once both runs went well, so that a failure can be read.
    struct DumpsGone {
        std::string base;
        void now() const {
            std::error_code ignored;
            for (const char* dump : {"run-a", "run-b"}) fs::remove_all(base + dump, ignored);
        }
        // Covers each return below, including the failures.
        ~DumpsGone() { now(); }
    } dumps_gone{base};
    std::vector<wave_diff::DumpedFrame> frames[2];
    for (int side = 0; side < 2; ++side) {
        const std::string run = base + (side ? "run-b" : "run-a");
        wave_diff::RunRequest r{side ? request.b : request.a, request.keys, run, run + ".log"};
        r.command.insert(r.command.end(), request.shared.begin(), request.shared.end());
        // Tested after the shared arguments are added, so an end given after "--" counts for both
        // programs.
        if (!bounded(r.command)) r.command.insert(r.command.end(), {"--seconds", kDefaultSeconds});
        if (!wave_diff::run_headless(r, why)) return fail(kFailed, why);
        if (!wave_diff::list_dumped_frames(run, frames[side], why)) return fail(kFailed, why);
    }
    std::optional<wave_diff::Parting> parting;
    if (!wave_diff::find_parting(frames[0], frames[1], parting, why)) return fail(kFailed, why);

    std::string kept;
    if (parting) {
        std::error_code error;
        // The move takes the frame's folder out of run-a before the dumps are removed. Either side
        // can be missing, and then just the other is kept.
        if (parting->a) fs::rename(parting->a->folder, base + "a", error);
        if (!error && parting->b) fs::rename(parting->b->folder, base + "b", error);
        if (error)
            return fail(kFailed,
                        "cannot keep the states in " + request.out + ": " + error.message());
        // A difference picture needs a state from both sides.
        if (parting->state_a && parting->state_b &&
            !wave_diff::write_rgb_png(
                base + "difference.png",
                wave_diff::difference_picture(*parting->state_a, *parting->state_b), 320, 200, why))
            return fail(kFailed, why);
        // With both sides and the default folder this reads "; states in wave-diff/a and
        // wave-diff/b, the difference in wave-diff/difference.png".
        kept =
            std::string("; states in ") + (parting->a ? base + "a" : "") +
            (parting->a && parting->b ? " and " : "") + (parting->b ? base + "b" : "") +
            (parting->state_a && parting->state_b ? ", the difference in " + base + "difference.png"
                                                  : "");
    }
    // Reached once the runs, the comparison and any results have succeeded; the failures above
    // return earlier and leave the logs.
    for (const char* done : {"run-a.log", "run-b.log"}) {
        std::error_code ignored;
        fs::remove_all(base + done, ignored);
    }
    if (!parting) {
        std::error_code ignored;
        // The dumps must go now rather than in the destructor, or the folder would not yet be
        // empty for the remove below.
        dumps_gone.now();
        fs::remove(request.out, ignored);  // only when empty: what the user kept there stays
        std::printf("%s: the runs agree to the end (%zu and %zu frames)\n", kName, frames[0].size(),
                    frames[1].size());
        // Output is buffered, so a failed write may first show here; reporting it keeps a lost
        // result line from passing as agreement.
        return std::fflush(stdout) == 0 ? kAgree : kFailed;
    }
    std::printf("%s: the runs part at refresh %llu: %s%s\n", kName,
                static_cast<unsigned long long>(parting->refresh), parting->what.c_str(),
                kept.c_str());
    return std::fflush(stdout) == 0 ? kPart : kFailed;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return fail_unknown("expected a command: diff (--help says more)");
    // Help is recognised as the first argument or right after "diff"; further on, parse() refuses
    // it as an unknown option.
    if (args[0] == "--help" || (args[0] == "diff" && args.size() > 1 && args[1] == "--help")) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : kFailed;
    }
    if (args[0] == "--version") {
        std::printf("wave-engine %s\n", WAVE_VERSION);
        return std::fflush(stdout) == 0 ? 0 : kFailed;
    }
    if (args[0] != "diff")
        return fail_unknown("unknown command " + args[0].substr(0, 40) +
                            " (diff is the one there is; --help says more)");
    Request request;
    std::string why;
    // The command word is left out, so parse() sees just the arguments of diff.
    if (!parse({args.begin() + 1, args.end()}, request, why)) return fail(kUsage, why);
    return diff(request);
}
