// A command-line mistake, as the parser (CLI11) found it, said in the words
// the rest of the program's messages use: the option, what was given, what it
// takes ("--frames abc: expected a whole number from 1 to 1000000000"), never
// the parser's own phrases ("Value abc not in range").
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace host {

std::string in_our_words(const CLI::ParseError& error);

}  // namespace host
