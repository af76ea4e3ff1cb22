// Frames drawn by the project's scaler straight into the window's own surface
// (on X11 shared memory the X server reads; no GL, no texture), and only the
// rows whose source rows changed are drawn and sent. For software
// rasterisers and displays without GL: a software GL would redo in shader
// code, on every pixel, what a lookup and a copy do here.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/sdl2/frame_conversion.h"
#include "host/sdl2/presenter.h"

struct SDL_Window;
struct SDL_Surface;

namespace host {

class SoftwarePresenter final : public Presenter {
public:
    // SDL_HINT_FRAMEBUFFER_ACCELERATION must be off before the first window surface.
    SoftwarePresenter(SDL_Window* window, std::string why);
    ~SoftwarePresenter() override;
    SoftwarePresenter(const SoftwarePresenter&) = delete;
    SoftwarePresenter& operator=(const SoftwarePresenter&) = delete;

    std::string description() const override;
    Size output_size() const override;
    void show(const pc::Frame& frame, const ScalerTables& tables) override;
    void show_text(const pc::TextFrame& frame, const ScalerTables& tables) override;
    void invalidate() override { full_ = true; }

private:
    // The surface to draw into (the window's, or the shadow when its layout
    // is not 32-bit bytes), null when there is none.
    SDL_Surface* target(SDL_Surface* window_surface);

    SDL_Window* window_;
    std::string why_;  // why this path was chosen
    FrameScaler scaler_;
    SDL_Surface* shadow_ = nullptr;  // ARGB8888, when the window's surface is not 32-bit
    const void* surface_ = nullptr;  // the window surface last drawn, to notice a new one
    bool full_ = true;
    bool have_last_ = false;
    std::array<uint8_t, pc::kScreenWidth * pc::kScreenHeight> last_pixels_{};
    ArgbTable last_argb_{};
    std::array<uint32_t, 256> palette_{};  // in the target's layout
    std::vector<std::pair<int, int>> bands_;
};

}  // namespace host
