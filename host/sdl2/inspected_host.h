// A host that shows the inspector the machine's state at every frame the
// program presents, then passes the frame on. It changes nothing the program
// sees: no frame, no time, no input.
#pragma once

#include <array>
#include <cstdint>

#include "host/sdl2/inspector_link.h"
#include "pc/trace_ring.h"
#include "pc/forwarding_host.h"

namespace pc {

class InspectedHost final : public ForwardingHost {
public:
    InspectedHost(Host& inner, InspectorLink& link) : ForwardingHost(inner), link_(link) {}
    ~InspectedHost() override;

    // Watches the installed machine's trace (call once the machine exists).
    void attach();
    void present(const Frame& frame) override;

private:
    InspectorLink& link_;
    TraceRing ring_;
    bool attached_ = false;
    uint64_t presented_ = 0;
    std::array<DacColor, 256> previous_dac_{};
};

}  // namespace pc
