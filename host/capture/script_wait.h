// A wait as a key script reads it, for the scripts written about a run.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// `wait N` for whole refreshes, else `wait Nms` to the nanosecond; a wait longer
// than the script reader takes in one statement (a day) is written as several.
// Each statement ends with a line break; none for 0.
std::string wait_statements(uint64_t ns);

}  // namespace host
