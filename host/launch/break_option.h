// --break takes a watchpoint of several words (`--break dac 0..15 changes`):
// the words after it up to the next option are gathered into one argument,
// as if written `--break='dac 0..15 changes'`, before the options are read.
#pragma once

#include <string>
#include <vector>

namespace host {

std::vector<std::string> gather_break_words(int argc, const char* const* argv);

}  // namespace host
