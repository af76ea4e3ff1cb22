/*
 * Copies the arguments in order, folding the words after a bare --break into it.
 */
#include "host/launch/break_option.h"

namespace host {

std::vector<std::string> gather_break_words(int argc, const char* const* argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (i == 0 || arg != "--break") {
            args.push_back(arg);
            continue;
        }
        std::string words;
        // Peeking at the next word leaves the option that ends the list to the outer loop. A null
        // entry ends it too.
        while (i + 1 < argc && argv[i + 1] != nullptr &&
               std::string(argv[i + 1]).rfind("--", 0) != 0) {
            if (!words.empty()) words += ' ';
            words += argv[++i];
        }
        // None: left for the parser to name as a missing value.
        args.push_back(words.empty() ? arg : "--break=" + words);
    }
    return args;
}

}  // namespace host
