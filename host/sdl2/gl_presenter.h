// Frames drawn by one GL fragment program: each frame uploads only its 64000
// palette indexes and its 256 colours, and a single draw does the palette
// lookup, the scaling (the scaler's own per-column and per-row tables, as
// integer textures, with the same integer blends: the picture of the
// software path, exactly) and with the CRT look its scan lines and a shadow
// mask. For real GPUs; on a software rasteriser the software path is cheaper.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/sdl2/presenter.h"

struct SDL_Window;

namespace host {

class GlPresenter final : public Presenter {
public:
    // A GL context on `window` (made with SDL_WINDOW_OPENGL) and the program;
    // null with the reason in `why` when GL 3.2 cannot be had.
    static std::unique_ptr<GlPresenter> create(SDL_Window* window, bool vsync, Look look,
                                               std::string& why);
    ~GlPresenter() override;
    GlPresenter(const GlPresenter&) = delete;
    GlPresenter& operator=(const GlPresenter&) = delete;

    // The GL renderer's name, and whether it is a rasteriser in software.
    const std::string& renderer() const { return renderer_; }
    bool software_rasteriser() const;

    std::string description() const override;
    Size output_size() const override;
    void show(const pc::Frame& frame, const ScalerTables& tables) override;
    void show_text(const pc::TextFrame& frame, const ScalerTables& tables) override;
    void invalidate() override {}
    void set_vsync(bool on) override;
    // Clears the drawable to black and presents it.
    void clear();

private:
    struct Gl;
    GlPresenter(SDL_Window* window, void* context, Look look);
    bool build(std::string& why);
    void upload_tables(const ScalerTables& tables);

    SDL_Window* window_;
    void* context_;
    Look look_;
    std::unique_ptr<Gl> gl_;
    std::string renderer_;
    uint64_t tables_serial_ = ~uint64_t{0};
};

}  // namespace host
