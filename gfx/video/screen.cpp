#include "gfx/video/video.h"

namespace gfx {

namespace {
constexpr uint32_t kScreenBytes = 64000;
}

int16_t create_screen(int16_t numscreen) {
    physicalscreen = dos::video_frame();
    if (numscreen == 1 || numscreen == 2) {
        const far_ptr<uint8_t> block = dos::farmalloc(kScreenBytes);
        if (!block) return 1;
        virtualscreen = block;
    }
    if (numscreen == 2) {
        const far_ptr<uint8_t> block = dos::farmalloc(kScreenBytes);
        if (!block) return 1;
        tempscreen = block;
    }
    return 0;
}

void clrscreen(far_ptr<int8_t> screen) { dos::far_fill(screen, 0, kScreenBytes); }

void copyscr(far_ptr<int8_t> destscreen, far_ptr<int8_t> srcscreen) {
    dos::far_copy(destscreen, srcscreen, kScreenBytes);
}

}  // namespace gfx
