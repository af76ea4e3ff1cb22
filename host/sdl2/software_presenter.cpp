/*
 * Draws frames and text into the window's surface by way of the scaler, sending only what changed.
 * A call fetches the surface, lets target() pick it or the shadow to draw into, draws, copies the
 * shadow across if it was used, and asks SDL to update the window. show() compares each frame with
 * the last one it kept to find the damaged rows. full_ overrides that comparison: a new surface,
 * new tables, a new shadow, invalidate() or a text picture sets it, and only a frame drawn to the
 * end clears it.
 */
#include "host/sdl2/software_presenter.h"

#include <cstring>
#include <utility>

#include <SDL.h>

#include "host/sdl2/text_picture.h"

namespace host {

namespace {

// Whether pixels of `format` are four bytes of one 8-bit channel each, so the
// scaler's byte-wise blends are channel-wise.
bool bytewise_32(const SDL_PixelFormat* f) {
    // A loss of 0 means the channel keeps all 8 bits, and a shift divisible by 8 puts it in a byte
    // of its own. Shifts of 16, 8 and 0 pass; a 16-bit 5-6-5 format fails on its two bytes per
    // pixel.
    if (f->BytesPerPixel != 4 || f->Rloss != 0 || f->Gloss != 0 || f->Bloss != 0) return false;
    return f->Rshift % 8 == 0 && f->Gshift % 8 == 0 && f->Bshift % 8 == 0;
}

}  // namespace

SoftwarePresenter::SoftwarePresenter(SDL_Window* window, std::string why)
    : window_(window), why_(std::move(why)) {}

SoftwarePresenter::~SoftwarePresenter() {
    // Only the shadow is freed here, since the window's surface belongs to SDL.
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
}

std::string SoftwarePresenter::description() const {
    std::string line = "window: frames drawn by the software scaler into the window's surface";
    if (!why_.empty()) line += " (" + why_ + ")";
    return line;
}

Size SoftwarePresenter::output_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {w, h};
}

// May set full_, so show() has to call it before working out the damage.
SDL_Surface* SoftwarePresenter::target(SDL_Surface* window_surface) {
    if (bytewise_32(window_surface->format)) return window_surface;
    if (shadow_ == nullptr || shadow_->w != window_surface->w || shadow_->h != window_surface->h) {
        if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, window_surface->w, window_surface->h, 32,
                                                 SDL_PIXELFORMAT_ARGB8888);
        // A new shadow holds nothing of the last frame, so drawing only the changed rows would
        // leave the others empty.
        full_ = true;
    }
    return shadow_;
}

void SoftwarePresenter::show_text(const pc::TextFrame& frame, const ScalerTables& tables) {
    // Fetched anew on each call because resizing the window invalidates the surface SDL gave
    // before.
    SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
    if (window_surface == nullptr) return;
    SDL_Surface* target = this->target(window_surface);
    if (target == nullptr) return;
    const Rect dest = tables.dest;
    if (dest.x < 0 || dest.y < 0 || dest.x + dest.w > target->w || dest.y + dest.h > target->h)
        return;  // tables for another size: the window changed meanwhile
    std::array<uint32_t, 16> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const pc::DacColor c = (*frame.dac)[i];
        // The alpha bits are set because SDL by default blends a surface that has alpha when
        // blitting it: a shadow pixel with alpha 0 would not show.
        colours[i] = SDL_MapRGB(target->format, pc::expand_6_to_8(c.r), pc::expand_6_to_8(c.g),
                                pc::expand_6_to_8(c.b)) |
                     target->format->Amask;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    std::memset(target->pixels, 0, size_t(target->pitch) * size_t(target->h));
    auto* origin = static_cast<uint8_t*>(target->pixels) + size_t(dest.y) * size_t(target->pitch) +
                   size_t(dest.x) * 4;
    draw_text_picture(frame.pixels, colours.data(), tables, origin,
                      static_cast<size_t>(target->pitch));
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    if (target == shadow_) SDL_BlitSurface(shadow_, nullptr, window_surface, nullptr);
    SDL_UpdateWindowSurface(window_);
    // The next frame is drawn whole, over the text.
    full_ = true;
    have_last_ = false;
}

void SoftwarePresenter::show(const pc::Frame& frame, const ScalerTables& tables) {
    SDL_Surface* window_surface = SDL_GetWindowSurface(window_);
    if (window_surface == nullptr) return;
    // The serial tells whether the scaler already holds these tables, so an unchanged window skips
    // setting them again and keeps its row-by-row damage.
    if (window_surface != surface_ || tables.serial != scaler_.tables().serial) {
        scaler_.set_tables(tables);
        surface_ = window_surface;
        full_ = true;
    }
    SDL_Surface* target = this->target(window_surface);
    if (target == nullptr) return;
    const Rect dest = scaler_.tables().dest;
    if (dest.x < 0 || dest.y < 0 || dest.x + dest.w > target->w || dest.y + dest.h > target->h)
        return;  // tables for another size: the window changed meanwhile

    const ArgbTable argb = argb_table(*frame.dac, frame.pixel_mask);
    SourceDamage damage;
    // A changed colour table can alter rows whose indexes are the same, so it damages the whole
    // picture.
    damage.all = full_ || !have_last_ || argb != last_argb_;
    if (damage.all) {
        const SDL_PixelFormat* f = target->format;
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = argb[i];
            // Unpacks 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. The entries stay valid
            // for partial draws, because a change of colours or of target surface comes through
            // this branch again.
            palette_[i] = SDL_MapRGB(f, static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                     static_cast<uint8_t>(c));
        }
    } else {
        bool any = false;
        for (int y = 0; y < pc::kScreenHeight; ++y) {
            const size_t at = size_t(y) * pc::kScreenWidth;
            // Rows are compared as raw colour indexes: a change at byte 3205 of the 320-wide frame
            // marks row 10.
            damage.row[y] =
                std::memcmp(frame.pixels + at, last_pixels_.data() + at, pc::kScreenWidth) != 0;
            any = any || damage.row[y];
        }
        if (!any) return;  // the same picture: nothing to draw or send
    }
    std::memcpy(last_pixels_.data(), frame.pixels, last_pixels_.size());
    last_argb_ = argb;
    have_last_ = true;

    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    // A partial draw must not clear, as the rows it skips are still on the surface from earlier
    // frames.
    if (full_) std::memset(target->pixels, 0, size_t(target->pitch) * size_t(target->h));
    bands_.clear();
    auto* origin = static_cast<uint8_t*>(target->pixels) + size_t(dest.y) * size_t(target->pitch) +
                   size_t(dest.x) * 4;
    scaler_.draw(frame.pixels, palette_.data(), damage, target->format->Amask, origin,
                 static_cast<size_t>(target->pitch), bands_);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);

    std::vector<SDL_Rect> rects;
    if (full_) {
        rects.push_back({0, 0, target->w, target->h});
    } else {
        // Bands are half-open and count from the top of dest: {10, 20} with dest.y 40 becomes a
        // rectangle at y 50, 10 high.
        for (const auto& [first, end] : bands_)
            rects.push_back({dest.x, dest.y + first, dest.w, end - first});
    }
    if (target == shadow_) {
        for (SDL_Rect r : rects) {
            // SDL writes the clipped rectangle back through the destination argument, so a copy is
            // passed and `rects` stays intact for the update below.
            SDL_Rect to = r;
            SDL_BlitSurface(shadow_, &r, window_surface, &to);
        }
    }
    // Reached only after drawing; the early returns above leave full_ set, and the next call tries
    // the whole picture again.
    full_ = false;
    if (rects.size() == 1 && rects[0].w == window_surface->w && rects[0].h == window_surface->h) {
        SDL_UpdateWindowSurface(window_);
    } else if (!rects.empty()) {
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    }
}

}  // namespace host
