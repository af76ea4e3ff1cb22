// For tests that work on guest memory at addresses of their choosing: takes
// every free heap block, so that no heap segment is left unowned (which the
// sanitizer build marks as unaddressable).
#pragma once

#include "pc/dos.h"

namespace testing_support {

inline void own_whole_heap() {
    while (dos::farmalloc(0x10000)) {
    }
}

}  // namespace testing_support
