// The register block of a software interrupt: what int86 passes in and takes back.
#pragma once

#include <cstdint>

namespace pc {

struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;

    friend bool operator==(const Regs&, const Regs&) = default;
};

}  // namespace pc
