// What the launcher and the hosts say to the user, on standard error: one line
// each, naming the program, and on a line of its own even when the program's
// own output (on the same terminal) left its last line open.
#pragma once

#include <string>
#include <string_view>

namespace host {

// The name notes start with (the program's command); set once at the edge.
void set_note_name(std::string name);
// "name: line" on standard error. A line that already names the machine
// ("pc: ...") is given the program's name instead; a text of several lines
// gives each its own name.
void note(std::string_view line);

// Bytes that came from a file, the environment or the command line, fit to
// be shown inside a note: at most `most` of them, what is not printable ASCII
// written as \xHH (an ESC never reaches the user's terminal as one), and
// "..." when some were left off.
std::string shown(std::string_view bytes, size_t most = 64);

}  // namespace host
