#include "gfx/video/video.h"

namespace gfx {

namespace {
// The fire runs two seed rows past the buffer's 200 (see fire.h): the block
// that virtualscreen points at owns them.
constexpr uint32_t kFireSeedBytes = 2 * kScreenWidth;
}  // namespace

int16_t create_screen(int16_t numscreen) {
    physicalscreen = dos::video_frame();
    // The pointers take the allocations' results, null when one fails.
    if (numscreen == 1 || numscreen == 2) {
        virtualscreen = dos::farmalloc(kScreenBytes + kFireSeedBytes);
        if (!virtualscreen) return 1;
        dos::name_block(virtualscreen, "virtualscreen");
    }
    if (numscreen == 2) {
        tempscreen = dos::farmalloc(kScreenBytes);
        if (!tempscreen) return 1;
        dos::name_block(tempscreen, "tempscreen");
    }
    return 0;
}

void clrscreen(far_ptr<int8_t> screen) {
    dos::far_fill(screen, 0, kScreenBytes);
}

void copyscr(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen) {
    dos::far_copy(destscreen, srcscreen, kScreenBytes);
}

}  // namespace gfx
