// The inspector's step back: Left or B one refresh back, the scale to any
// refresh of the run so far, Right on again to the live one, Space straight
// back to it. The live machine stays paused where it was meanwhile: a past
// state is shown, not run from (its program's own stack cannot be wound back
// in this process). Enter at a past refresh has the launcher end this run and
// start the program again on the input up to there (host/launch/go_on_from.h).
#include <SDL.h>

#include <cstdio>

#include "host/sdl2/machine_window.h"
#include "host/sdl2/refresh_scale.h"
#include "host/terminal/notes.h"
#include "pc/pausable_clock.h"

namespace host {

namespace {

constexpr uint32_t kDim = 0xFF909090, kAlert = 0xFFFFC040, kMark = 0xFFFFFFFF;
constexpr uint32_t kBar = 0xFF404040, kLiveMark = 0xFF60C060;

void fill(SDL_Surface* s, int x, int y, int w, int h, uint32_t argb) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r,
                 SDL_MapRGB(s->format, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)));
}

}  // namespace

bool MachineWindow::handle_past_key(int scancode) {
    pc::PausableClock* clock = link_.clock();
    const std::optional<uint64_t> wanted = past_.wanted();
    switch (scancode) {
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_B: {
            if (!shown_ || !clock) return true;
            if (!past_.available()) {
                note("going back needs the run's input, which this run does not keep");
                return true;
            }
            if (!clock->paused()) clock->pause();
            const uint64_t from = wanted.value_or(shown_->refresh);
            if (from > 0) past_.go_to(from - 1);
            return true;
        }
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_N:
            if (!wanted || !shown_) return false;  // the live machine steps
            if (*wanted + 1 >= shown_->refresh)
                past_.leave();  // where it left: the live state
            else
                past_.go_to(*wanted + 1);
            return true;
        case SDL_SCANCODE_SPACE:
            if (!wanted) return false;
            past_.leave();  // back to the live state, still paused
            return true;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (!wanted || !past_shown_ || !link_.go_on()) return wanted.has_value();
            note("going on from refresh " + std::to_string(*wanted) +
                 ": the program starts again, replayed to there");
            link_.go_on()(*wanted);
            release();  // the paused machine goes on, so that it can stop
            return true;
        default: return false;
    }
}

void MachineWindow::handle_scale(int x, bool press) {
    pc::PausableClock* clock = link_.clock();
    if (!shown_ || !clock || !past_.available()) return;
    dragging_ = dragging_ || press;
    if (!clock->paused()) clock->pause();
    const uint64_t refresh = RefreshScale::refresh_at(x, shown_->refresh);
    if (refresh >= shown_->refresh)
        past_.leave();
    else
        past_.go_to(refresh);
    dirty_ = true;
}

// What the step back has made since the last frame drawn.
void MachineWindow::take_past() {
    std::string failure;
    const bool news = past_.take_news(failure);
    if (!failure.empty()) note("cannot go back: " + failure);
    const std::optional<uint64_t> wanted = past_.wanted();
    std::shared_ptr<const pc::MachineSnapshot> now = past_.shown();
    if (wanted && !now) {
        // Still being made: the state before stays shown, not the live one,
        // so the picture does not flicker to the present at each step.
    } else if (now != past_shown_) {
        past_shown_ = std::move(now);
        if (past_shown_ && shown_) {
            char line[120];
            std::snprintf(line, sizeof line, "refresh %llu, %llu back from the live %llu",
                          static_cast<unsigned long long>(past_shown_->refresh),
                          static_cast<unsigned long long>(shown_->refresh - past_shown_->refresh),
                          static_cast<unsigned long long>(shown_->refresh));
            note(line);
        } else if (shown_ && !wanted) {
            note("refresh " + std::to_string(shown_->refresh) + ", the live one");
        }
    }
    if (news || !failure.empty()) dirty_ = true;
}

// The scale of the run's refreshes, the one shown marked, and what the keys do.
void MachineWindow::draw_past(SDL_Surface* surface, int line) {
    if (!shown_ || !past_.available()) return;
    const MachineWindowLayout::Rect bar = RefreshScale::bar();
    const uint64_t live = shown_->refresh;
    const std::optional<uint64_t> wanted = past_.wanted();
    // Two lines of at most 45 characters: the width of the column.
    std::string first, second = "Left or B: back a refresh; the scale: any";
    if (wanted) {
        const bool made = past_shown_ && past_shown_->refresh == *wanted;
        first = (made ? "refresh " : "making refresh ") + std::to_string(*wanted) + " of " +
                std::to_string(live) + (made ? "" : " again ...");
        second = "Right on, Space live, Enter goes on here";
    }
    text(bar.x, bar.y - 2 * line - 2, first, kAlert);
    text(bar.x, bar.y - line - 2, second, wanted ? kAlert : kDim);
    fill(surface, bar.x, bar.y, bar.w, bar.h, kBar);
    fill(surface, RefreshScale::x_of(live, live) - 1, bar.y, 2, bar.h, kLiveMark);
    if (wanted)
        fill(surface, RefreshScale::x_of(*wanted, live) - 1, bar.y - 2, 3, bar.h + 4, kMark);
}

}  // namespace host
