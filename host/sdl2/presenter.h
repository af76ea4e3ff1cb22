// What puts frames on the window's drawable: the GL program or the software
// scaler (gl_presenter.h, software_presenter.h). Both scale through the same
// tables (frame_scaler.h) and draw the same picture; the window's thread
// owns them, as it owns the window.
#pragma once

#include <string>

#include "host/sdl2/frame_scaler.h"
#include "pc/host.h"

namespace host {

class Presenter {
public:
    virtual ~Presenter() = default;
    // One line saying how frames reach the screen, for --verbose.
    virtual std::string description() const = 0;
    // The drawable's size in pixels.
    virtual Size output_size() const = 0;
    // Draws `frame` through `tables` (made for output_size()) and presents it.
    virtual void show(const pc::Frame& frame, const ScalerTables& tables) = 0;
    // Draws the whole text screen through `tables` (text_picture.h) and presents it.
    virtual void show_text(const pc::TextFrame& frame, const ScalerTables& tables) = 0;
    // The window was exposed or resized: the next show() draws everything.
    virtual void invalidate() = 0;
    // Whether presents wait for the display's refresh, from now on.
    virtual void set_vsync(bool /*on*/) {}
};

}  // namespace host
