// `--picture FILE`: the picture the demo waves instead of the bundled
// classifi.pcx. The demo loads it as it loads its own (pcx()): a file that is
// not there gets the loader's message naming it, and the wave runs on a black
// picture, as on a PC without the file. A file that is there but is not a
// picture the loader takes whole (a 320 × 200 PCX of 8 bits a pixel in one
// plane, run-length encoded, its 256-colour palette at its end) is said in
// one line naming it, and then the demo goes on as for a missing picture,
// rather than wave what the loader would make of the bytes.
#pragma once

#include <string>

namespace wave {

// Empty when `path` can be opened and holds such a picture, or cannot be
// opened at all (the loader says so); else why it is not one, in a few words.
std::string picture_problem(const std::string& path);

// The one line said of a `path` with a problem, naming `program` and the
// file (its bytes escaped, at most 200 of them): "wave_demo: --picture
// x.pcx: too short for a PCX picture; the wave runs on a black picture, as
// without one\n". Empty when there is no problem.
std::string picture_note(const std::string& program, const std::string& path);

}  // namespace wave
