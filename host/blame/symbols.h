// Names and source lines of the program's own code, from its debug
// information (libdw): what a blame run's addresses are shown as.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

struct SourcePlace {
    std::string routine;  // demangled, "wave::draw_frame()"; the symbol, else "?"
    std::string place;    // "wave_demo/wave.cpp:145"; without lines, the library's name
    bool has_line = false;
    bool program = false;  // in the program itself, not a shared library
};

// The process's own modules, read once; places are kept as they are found.
// Not thread-safe: one per thread that names addresses.
class Symbols {
public:
    Symbols();
    ~Symbols();
    Symbols(const Symbols&) = delete;
    Symbols& operator=(const Symbols&) = delete;

    // The places of the instruction at `pc`, innermost first: a routine of a
    // .cpp file inlined into its caller is a place of its own. Each line is its
    // routine's own: a write inlined from a header (a far pointer's) or a
    // lambda is named at the routine's line that led there. A return address
    // (`returns`) is looked up at its call. Never empty.
    const std::vector<SourcePlace>& places(uint64_t pc, bool returns);

private:
    std::vector<SourcePlace> find(uint64_t address);

    struct Session;
    std::unique_ptr<Session> session_;
    std::map<uint64_t, std::vector<SourcePlace>> known_;
};

}  // namespace host
