// Where the file writer's own notes go (a FIFO waited on, files an earlier
// run left behind): one line each. Standard error unless a program routes
// them through its own notes, which name the program.
#pragma once

#include <functional>
#include <string>

namespace host::files {

using NoteSink = std::function<void(const std::string& line)>;

// Sets where notes go; an empty sink restores standard error.
void set_note_sink(NoteSink sink);
void say(const std::string& line);

}  // namespace host::files
