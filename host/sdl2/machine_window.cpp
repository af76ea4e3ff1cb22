/*
 * Runs the inspector window: handle() turns its events into clock control, edits, watches and
 * saved states, and update() fetches newer snapshots from link_. The latest snapshot is held in
 * shown_, while the panels paint whatever drawn() returns. Handlers mostly just set dirty_, and
 * update() then repaints the whole window at most once. Opening and closing are reported to link_,
 * and closing also resumes a paused clock.
 */
#include "host/sdl2/machine_window.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include <SDL.h>
#ifdef WAVE_INSPECTOR_TEXT
#include <SDL_ttf.h>
#endif

#include "host/sdl2/bitmap_text.h"
#include "host/sdl2/machine_window_blame.h"
#include "host/sdl2/machine_window_palette_strip.h"
#include "host/sdl2/machine_window_layout.h"
#include "host/sdl2/refresh_scale.h"
#include "host/sdl2/machine_window_sound.h"
#ifdef WAVE_INSPECTOR_TEXT
#include "host/sdl2/monospace_font.h"
#endif
#include "host/terminal/notes.h"
#include "pc/dac.h"
#include "pc/input_status.h"
#include "pc/pausable_clock.h"
#include "pc/video_bios.h"

namespace host {

namespace {

using L = MachineWindowLayout;

#ifdef WAVE_INSPECTOR_TEXT
constexpr int kFontPoints = 11;
#endif
// Colours are 0xAARRGGBB. kBackground has to match the background that text() gives the font
// renderer, or each line would sit in a visible box.
constexpr uint32_t kBackground = 0xFF202020, kDim = 0xFF909090, kAlert = 0xFFFFC040;

// Widens the DAC's 6-bit components to 8 bits and packs them as opaque ARGB.
uint32_t rgb_of(pc::DacColor c) {
    return 0xFF000000u | uint32_t(pc::expand_6_to_8(c.r)) << 16 |
           uint32_t(pc::expand_6_to_8(c.g)) << 8 | pc::expand_6_to_8(c.b);
}

void fill(SDL_Surface* s, int x, int y, int w, int h, uint32_t argb) {
    SDL_Rect r{x, y, w, h};
    // SDL_MapRGB converts to the surface's own pixel format, so the window's surface need not be
    // ARGB; the alpha byte is dropped.
    SDL_FillRect(s, &r,
                 SDL_MapRGB(s->format, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)));
}

// Events that name no window give 0, which is never an open window's id, so handle() leaves them
// to its caller.
uint32_t window_of(const SDL_Event& e) {
    switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID;
        case SDL_TEXTINPUT: return e.text.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        default: return 0;
    }
}

// The picture's `i`th: 0 the video frame (in text mode the text screen, at
// 320 × 200 in its own colours), then the screen-sized heap blocks.
const std::vector<uint8_t>* picture_pixels(const pc::MachineSnapshot& s, int i,
                                           std::string& label) {
    if (i == 0 && !s.text_reduced.empty()) {
        label = "text screen B800";
        return &s.text_reduced;
    }
    if (i == 0) {
        label = "screen A000";
        return &s.screen;
    }
    int n = 0;
    for (const pc::HeapBlockView& b : s.heap) {
        // Blocks without pixels do not use up a number. If only the second and fourth blocks have
        // pixels, picture 2 is the fourth. pixel_blame() counts the same way, so the two must
        // change together.
        if (b.pixels.empty() || ++n != i) continue;
        char segment[8];
        std::snprintf(segment, sizeof segment, " %04X", b.segment);
        label = b.name.empty() ? b.label() : b.name + segment;
        return &b.pixels;
    }
    // Past the last picture; callers take null as the end.
    return nullptr;
}

// The text screen's sixteen colours: the power-on palette's, whatever the DAC holds.
const std::array<pc::DacColor, 256>& text_colours() {
    static const std::array<pc::DacColor, 256> colours = pc::power_on_palette();
    return colours;
}

}  // namespace

MachineWindow::~MachineWindow() {
    // Comes first because it closes the font, which must happen while SDL_ttf is still running.
    close();
#ifdef WAVE_INSPECTOR_TEXT
    if (ttf_started_) TTF_Quit();
#endif
}

uint32_t MachineWindow::window_id() const {
    return window_ ? SDL_GetWindowID(window_) : 0;
}

void MachineWindow::toggle(uint32_t beside) {
    if (is_open())
        close();
    else
        open(beside);
}

namespace {

// Right of the picture's window where the display has room, else left of it,
// else at the display's right edge: the picture stays in view.
SDL_Point place_beside(uint32_t beside) {
    SDL_Window* main = beside ? SDL_GetWindowFromID(beside) : nullptr;
    if (!main) return {int(SDL_WINDOWPOS_UNDEFINED), int(SDL_WINDOWPOS_UNDEFINED)};
    int x = 0, y = 0, w = 0, h = 0, top = 0;
    SDL_GetWindowPosition(main, &x, &y);
    SDL_GetWindowSize(main, &w, &h);
    SDL_GetWindowBordersSize(main, &top, nullptr, nullptr, nullptr);
    SDL_Rect usable{0, 0, 0, 0};
    const int display = SDL_GetWindowDisplayIndex(main);
    // With the display's bounds unknown, the window simply goes at the picture's right edge.
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return {x + w, y};
    const int gap = 4;
    // A picture at x 100 and 640 wide puts the inspector at 744, if it fits there.
    int at = x + w + gap;
    if (at + L::kWidth > usable.x + usable.w) at = x - gap - L::kWidth;
    if (at < usable.x) at = usable.x + usable.w - L::kWidth;
    // SDL positions a window by its client area, so the title bar's height is taken off, clamped
    // and added back. With y 40, a bar of 25 and a usable top of 30 this gives max(15, 30) + 25 =
    // 55, which keeps the bar on the display.
    return {std::max(at, usable.x), std::max(y - top, usable.y) + top};
}

}  // namespace

void MachineWindow::open(uint32_t beside) {
    const SDL_Point at = place_beside(beside);
    window_ = SDL_CreateWindow("Inspector", at.x, at.y, L::kWidth, L::kHeight, SDL_WINDOW_SHOWN);
    // On failure window_ stays null and the link is not told of an opening.
    if (!window_) {
        host::note(std::string("inspector: cannot open its window: ") + SDL_GetError());
        return;
    }
    open_font();
    link_.set_open(true);
    dirty_ = true;
}

// The system's monospace face; without one, the machine's own letters.
void MachineWindow::open_font() {
#ifdef WAVE_INSPECTOR_TEXT
    // SDL_ttf is started at most once successfully and stays up across closing and reopening; the
    // destructor stops it.
    if (!ttf_started_) ttf_started_ = TTF_Init() == 0;
    if (font_) return;
    std::string why = "SDL_ttf did not start";
    if (ttf_started_) {
        const std::string path = find_monospace_font(why);
        if (!path.empty()) font_ = TTF_OpenFont(path.c_str(), kFontPoints);
        if (!font_ && !path.empty()) why = "cannot open " + path;
    }
#else
    const std::string why = "built without SDL_ttf";
#endif
    if (!font_ && !font_noted_) host::note("inspector: " + why + ": written in 8 x 8 letters");
    // Set even when a font was found, so the fallback is mentioned at most once however often the
    // window is reopened.
    font_noted_ = true;
}

// Lets a stopped program run on without closing the window; does nothing when there is no clock.
void MachineWindow::release() {
    if (pc::PausableClock* clock = link_.clock()) clock->resume();
}

void MachineWindow::close() {
    // Makes a second call harmless, such as the destructor's after the user has closed the window.
    if (!window_) return;
    link_.set_open(false);
    if (pc::PausableClock* clock = link_.clock()) clock->resume();  // never left stopped unseen
#ifdef WAVE_INSPECTOR_TEXT
    if (font_) TTF_CloseFont(font_);
#endif
    font_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // The snapshot is let go, so a reopened window has nothing to paint until the link supplies
    // one.
    shown_.reset();
    past_.leave();
    past_shown_.reset();
}

// Returns true for each event of this window, even one that nothing reacts to, so that its keys
// are not also taken as input elsewhere. Events of other windows, and all events while it is
// closed, return false.
bool MachineWindow::handle(const SDL_Event& event) {
    if (!window_ || window_of(event) != window_id()) return false;
    pc::PausableClock* clock = link_.clock();
    switch (event.type) {
        case SDL_WINDOWEVENT:
            // Other window events, such as being uncovered, may have cost the window its contents,
            // so it is repainted.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                close();
            else
                dirty_ = true;
            break;
        case SDL_MOUSEMOTION:
            mouse_x_ = event.motion.x;
            mouse_y_ = event.motion.y;
            if (dragging_) handle_scale(event.motion.x, false);
            dirty_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            // The refresh scale is tried first; a press on its bar never reaches the watches.
            if (event.button.button == SDL_BUTTON_LEFT &&
                RefreshScale::bar().contains(event.button.x, event.button.y)) {
                handle_scale(event.button.x, true);
                break;
            }
            if (std::string said = watches_.click(event.button.x, event.button.y, line_height());
                !said.empty())
                note(said);
            break;
        case SDL_MOUSEBUTTONUP: dragging_ = false; break;
        case SDL_KEYDOWN:
            // Auto-repeat is accepted only for N, the arrows and B, so that holding them keeps
            // moving. A repeating Space would flip between paused and running, and a repeating D
            // would save again and again.
            if (event.key.repeat != 0 && event.key.keysym.scancode != SDL_SCANCODE_N &&
                event.key.keysym.scancode != SDL_SCANCODE_RIGHT &&
                event.key.keysym.scancode != SDL_SCANCODE_LEFT &&
                event.key.keysym.scancode != SDL_SCANCODE_B)
                break;
            // Tried before the keys below, so a key it takes, Right for example, does not also
            // step the clock.
            if (handle_past_key(event.key.keysym.scancode)) {
                dirty_ = true;
                break;
            }
            switch (event.key.keysym.scancode) {
                case SDL_SCANCODE_SPACE:
                    if (clock && clock->paused())
                        clock->resume();
                    else if (clock)
                        clock->pause();
                    dirty_ = true;
                    break;
                case SDL_SCANCODE_N:
                case SDL_SCANCODE_RIGHT:
                    if (!clock) break;
                    // Pressing N while the program runs therefore stops it and advances it to the
                    // next refresh in one go.
                    if (!clock->paused()) clock->pause();
                    // To the start of the next refresh: the program runs exactly one.
                    clock->step_to(pc::RetraceTiming::next_frame(clock->now_ns()));
                    dirty_ = true;
                    break;
                case SDL_SCANCODE_D:
                    if (!shown_) break;
                    if (const auto& dump = link_.dumper()) {
                        std::string why;
                        // An empty folder name means failure, with the reason in `why`. The state
                        // saved is the one on display, drawn().
                        const std::string folder = dump(drawn(), why);
                        note(folder.empty() ? "state not written: " + why
                                            : "state written to " + folder);
                    }
                    break;
                case SDL_SCANCODE_W:
                    if (!shown_) break;
                    // An empty answer means there is nothing to tell the user.
                    if (std::string said = watches_.set_at(L::hit(mouse_x_, mouse_y_), *shown_);
                        !said.empty())
                        note(said);
                    break;
                case SDL_SCANCODE_1:
                case SDL_SCANCODE_2:
                case SDL_SCANCODE_3: {
                    using W = InspectorEdit::What;
                    // The scancodes of 1, 2 and 3 are consecutive, so the 2 key gives n = 1,
                    // Green. Shift turns the step from +1 to -1.
                    const int n = event.key.keysym.scancode - SDL_SCANCODE_1;
                    edit(n == 0   ? W::Red
                         : n == 1 ? W::Green
                                  : W::Blue,
                         (event.key.keysym.mod & KMOD_SHIFT) ? -1 : 1);
                    break;
                }
                case SDL_SCANCODE_EQUALS:
                case SDL_SCANCODE_KP_PLUS: edit(InspectorEdit::What::Byte, 1); break;
                case SDL_SCANCODE_MINUS:
                case SDL_SCANCODE_KP_MINUS: edit(InspectorEdit::What::Byte, -1); break;
                case SDL_SCANCODE_F9:
                case SDL_SCANCODE_ESCAPE: close(); break;
                default: break;
            }
            break;
        default: break;
    }
    return true;
}

void MachineWindow::edit(InspectorEdit::What what, int delta) {
    InspectorEdit e;
    // Nothing happens without a snapshot, without a place to send edits, or when inspector_edit()
    // finds nothing to change under the pointer.
    if (!shown_ || !link_.edits() ||
        !inspector_edit(what, delta, L::hit(mouse_x_, mouse_y_), *shown_, e))
        return;
    send_edit(e, *link_.edits());
    // The change is made on a copy, since the snapshot is shared and other holders must not see it
    // altered. Showing it at once matters while the program is paused, when no new frame would
    // bring it.
    auto edited = std::make_shared<pc::MachineSnapshot>(*shown_);
    show_edit(e, *edited);
    shown_ = std::move(edited);
    note(e.text());
}

// Says the line on the terminal and keeps it for the bottom of the status panel, where it stays
// until the next note.
void MachineWindow::note(std::string line) {
    host::note("inspector: " + line);
    note_ = std::move(line);
    dirty_ = true;
}

void MachineWindow::update() {
    // The request is taken before window_ is tested, so one made while the window is open does not
    // linger and reopen it after it is closed.
    if (link_.take_open_request() && !window_) open(0);  // a watchpoint was hit
    if (!window_) return;
    // With nothing newer the previous snapshot stays on show.
    if (auto newest = link_.take_if_newer(seen_)) {
        shown_ = std::move(newest);
        dirty_ = true;
    }
    take_past();
    if (dirty_) draw();
}

void MachineWindow::text(int x, int y, const std::string& line, uint32_t colour) {
    if (line.empty()) return;
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    SDL_Surface* rendered = nullptr;
#ifdef WAVE_INSPECTOR_TEXT
    const SDL_Color fg{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
    // The same grey as kBackground, because shaded rendering fills the whole box behind the
    // letters.
    const SDL_Color bg{0x20, 0x20, 0x20, 255};
    if (font_) rendered = TTF_RenderUTF8_Shaded(font_, line.c_str(), fg, bg);
#endif
    if (!rendered) {  // no font, or it could not draw this line
        // At most 256 characters are given room in the fallback surface, which bounds its size for
        // very long lines.
        const int w = int(std::min<size_t>(line.size(), 256)) * kBitmapGlyphWidth;
        rendered =
            SDL_CreateRGBSurfaceWithFormat(0, w, kBitmapLineSkip, 32, SDL_PIXELFORMAT_ARGB8888);
        if (rendered) {
            SDL_LockSurface(rendered);
            // SDL's pitch is in bytes and the pixels are 4 bytes each, so a pitch of 320 is 80
            // pixels a row.
            draw_bitmap_text({static_cast<uint32_t*>(rendered->pixels), rendered->w, rendered->h,
                              rendered->pitch / 4},
                             0, 0, line, colour, kBackground);
            SDL_UnlockSurface(rendered);
        }
    }
    if (!rendered || !target) {
        // The rendered line may exist without a window surface to draw on, and must still be
        // freed.
        if (rendered) SDL_FreeSurface(rendered);
        return;
    }
    SDL_Rect at{x, y, rendered->w, rendered->h};
    SDL_BlitSurface(rendered, nullptr, target, &at);
    SDL_FreeSurface(rendered);
}

// Builds the status text as lines separated by newlines, which draw_status() splits again. The
// frame rate is optional in the snapshot and has its own wording when absent.
std::string MachineWindow::status_lines() const {
    const pc::MachineSnapshot& s = drawn();
    char rate[32] = "no rate yet";
    if (s.frames_per_second)
        std::snprintf(rate, sizeof rate, "%.1f a second", *s.frames_per_second);
    char text[512];
    std::snprintf(text, sizeof text,
                  "refresh %llu   time %.3f s\nframes %llu   %s\nmode %02Xh   mask %02X\n"
                  "port 60h %02X   keys waiting %zu\nmouse %d, %d",
                  static_cast<unsigned long long>(s.refresh), double(s.time_ns) / 1e9,
                  static_cast<unsigned long long>(s.frames_presented), rate, unsigned(s.mode),
                  s.pixel_mask, s.keyboard_port, s.keys_buffered, s.mouse_x, s.mouse_y);
    return text;
}

// Describes what lies under the last mouse position. It is worked out afresh at each draw, so the
// text follows the snapshot even while the mouse rests.
std::string MachineWindow::hover_line() const {
    const L::Hit hit = L::hit(mouse_x_, mouse_y_);
    const pc::MachineSnapshot& s = drawn();
    char text[160];
    if (hit.kind == L::Hit::Colour) {
        const pc::DacColor c = s.dac[hit.index];
        std::snprintf(text, sizeof text, "colour %u: %u %u %u (of 63)", hit.index, c.r, c.g, c.b);
        return text + colour_blame(s, hit.index);
    }
    if (hit.kind == L::Hit::History) return palette_strip_hover(hit, s);
    std::string label;
    const std::vector<uint8_t>* pixels =
        hit.kind == L::Hit::Pixel ? picture_pixels(s, hit.picture, label) : nullptr;
    // Covers both a pointer on no picture and a picture slot with nothing in it.
    if (!pixels) return {};
    const uint8_t index = (*pixels)[hit.offset];
    // Text pixels use the sixteen fixed colours. Others pass through the pixel mask as on the
    // adapter: index 1Fh under mask 0Fh shows register 15, though the line still prints index 31.
    const pc::DacColor c =
        pixels == &s.text_reduced ? text_colours()[index & 15] : s.dac[index & s.pixel_mask];
    std::snprintf(text, sizeof text, "%s +%u (%d, %d): index %u = %u %u %u", label.c_str(),
                  hit.offset, hit.x, hit.y, index, c.r, c.g, c.b);
    return text + pixel_blame(s, hit.picture, hit.offset);
}

// The colour registers; those changed since the frame before framed in white.
void MachineWindow::draw_registers(SDL_Surface* surface, const pc::MachineSnapshot& s) {
    text(L::grid().x, L::kMargin, "colour registers");
    for (int i = 0; i < 256; ++i) {
        // Sixteen registers a row: register 37 is in column 5 of row 2.
        const int x = L::grid().x + i % 16 * L::kCell, y = L::grid().y + i / 16 * L::kCell;
        // The white square fills the cell and the colour is painted over it 2 pixels in from each
        // side, which leaves the frame.
        if (s.changed[size_t(i)]) fill(surface, x, y, L::kCell, L::kCell, 0xFFFFFFFF);
        fill(surface, x + 2, y + 2, L::kCell - 4, L::kCell - 4, rgb_of(s.dac[size_t(i)]));
    }
}

// The pictures with the colours the adapter shows (the pixel mask applied).
void MachineWindow::draw_pictures(SDL_Surface* surface, const pc::MachineSnapshot& s) {
    uint32_t shown_colours[256];
    // The mask is applied once per colour here, so the pixel loop needs just one lookup.
    for (int i = 0; i < 256; ++i) shown_colours[i] = rgb_of(s.dac[size_t(i & s.pixel_mask)]);
    // One surface serves every picture in turn; if it cannot be made, the loop is skipped.
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, L::kPictureW, L::kPictureH, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int i = 0; picture && i < L::kPictures; ++i) {
        std::string label;
        const std::vector<uint8_t>* pixels = picture_pixels(s, i, label);
        // Pictures are numbered without gaps, so the first missing one ends the list.
        if (!pixels) break;
        const L::Rect r = L::picture(i);
        text(r.x, r.y - L::kLabel, label);
        uint32_t text_shown[16];
        for (int c = 0; c < 16; ++c) text_shown[c] = rgb_of(text_colours()[size_t(c)]);
        const uint32_t* colours = pixels == &s.text_reduced ? text_shown : shown_colours;
        // Keeps a text pixel inside the 16 entries of text_shown; the other table has all 256.
        const uint8_t mask = pixels == &s.text_reduced ? 15 : 255;
        SDL_LockSurface(picture);
        for (int y = 0; y < L::kPictureH; ++y) {
            // Rows are found by the pitch in bytes, which may be more than the width times 4.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) +
                                                    y * picture->pitch);
            for (int x = 0; x < L::kPictureW; ++x)
                row[x] = colours[(*pixels)[size_t(y) * L::kPictureW + size_t(x)] & mask];
        }
        // SDL requires a surface to be unlocked before it is blitted.
        SDL_UnlockSurface(picture);
        SDL_Rect at{r.x, r.y, r.w, r.h};
        SDL_BlitSurface(picture, nullptr, surface, &at);
    }
    if (picture) SDL_FreeSurface(picture);
}

// The machine, what is hovered, the keys.
void MachineWindow::draw_status(int line) {
    pc::PausableClock* clock = link_.clock();
    const bool paused = clock && clock->paused();
    int y = L::status().y;
    std::string status = status_lines();
    // For "ab\ncd" the pieces start at 0 and 3, and from = 6 then ends the loop. The min() turns
    // "no newline found" into the end of the text.
    for (size_t from = 0; from <= status.size();) {
        const size_t end = std::min(status.find('\n', from), status.size());
        text(L::status().x, y, status.substr(from, end - from));
        y += line;
        from = end + 1;
    }
    y += line / 2;
    text(L::status().x, y,
         paused ? "PAUSED: N steps a refresh, Space resumes"
                : "Space pauses, N steps, D saves, W watches",
         paused ? kAlert : kDim);
    y += line;
    text(L::status().x, y, "F9 or Esc closes", kDim);
    y += line + line / 2;
    const std::string hover = hover_line();
    const std::vector<std::string> rows = hover_rows(hover, 48, 7);
    for (const std::string& row : rows) {
        text(L::status().x, y, row);
        y += line;
    }
    // An empty hover still takes one line, so the note below does not jump when a single row of
    // hover text appears.
    if (rows.empty()) y += line;
    // Said only when the text changes, not at each repaint.
    if (verbose_ && hover != hover_said_)
        host::note("inspector: hover: " + hover);  // tests read it
    hover_said_ = hover;
    text(L::status().x, y, note_.substr(0, 48), kDim);
}

// The heap's blocks, one a line.
void MachineWindow::draw_heap(const pc::MachineSnapshot& s, int line) {
    int y = L::heap().y;
    text(L::heap().x, y, "heap: segment, bytes, name");
    for (const pc::HeapBlockView& b : s.heap) {
        // Moved down before each entry, since the heading holds the first line.
        y += line;
        char entry[96];
        // A size of zero marks a free block, which is listed dimmed and without a name.
        if (b.bytes == 0)
            std::snprintf(entry, sizeof entry, "%04X  free", b.segment);
        else
            std::snprintf(entry, sizeof entry, "%04X  %5u  %s", b.segment, b.bytes,
                          b.name.empty() ? "-" : b.name.c_str());
        text(L::heap().x, y, entry, b.bytes ? 0xFFD8D8D8 : kDim);
    }
}

// The last trace lines that fit.
void MachineWindow::draw_trace(const pc::MachineSnapshot& s, int line) {
    // One line goes to the heading and at least one row is kept: a height of 140 with lines of 14
    // gives 10 - 1 = 9 rows.
    const int rows = std::max(1, L::trace().h / line - 1);
    std::vector<std::string> lines;
    // Unlike the status text, this stops at the end of the string, so a final newline adds no
    // empty row. Each line is cut to 46 characters.
    for (size_t from = 0; from < s.trace.size();) {
        const size_t end = std::min(s.trace.find('\n', from), s.trace.size());
        lines.push_back(s.trace.substr(from, std::min<size_t>(end - from, 46)));
        from = end + 1;
    }
    int y = L::trace().y;
    text(L::trace().x, y, "last port accesses and interrupts");
    const size_t first = lines.size() > size_t(rows) ? lines.size() - size_t(rows) : 0;
    for (size_t i = first; i < lines.size(); ++i) text(L::trace().x, y += line, lines[i], kDim);
}

// Follows the font really in use. The watches get this same height for drawing and for clicks, so
// a click lands on the row that was painted.
int MachineWindow::line_height() const {
#ifdef WAVE_INSPECTOR_TEXT
    return font_ ? TTF_FontLineSkip(font_) : kBitmapLineSkip;
#else
    return kBitmapLineSkip;
#endif
}

void MachineWindow::draw() {
    // Cleared before painting, so a request made during it leads to another draw.
    dirty_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    // The whole window is erased because lines change length and would leave old letters behind.
    fill(surface, 0, 0, surface->w, surface->h, kBackground);
    const int line = line_height();
    // This check comes before the call to drawn(), as there is no state to paint until a first
    // snapshot arrives.
    if (!shown_) {
        text(L::kMargin, L::kMargin, "waiting for the program's next frame", kDim);
        SDL_UpdateWindowSurface(window_);
        return;
    }
    const pc::MachineSnapshot& s = drawn();
    draw_registers(surface, s);
    draw_pictures(surface, s);
    draw_status(line);
    draw_past(surface, line);
    draw_heap(s, line);
    draw_trace(s, line);
    draw_sound_panel(surface, s.sound_view, line,
                     [this](int x, int y, const std::string& t, uint32_t c) { text(x, y, t, c); });
    text(L::history().x, L::history().y - L::kLabel,
         "the palette at each refresh of the last minutes (x the refresh, y the register)");
    draw_palette_strip(surface, s);
    // Painted last, so the watches lie on top of the other panels where they overlap.
    watches_.draw([this](int x, int y, const std::string& t, uint32_t c) { text(x, y, t, c); },
                  line);
    // The panels have only drawn into the surface; this puts the finished picture on screen in one
    // step.
    SDL_UpdateWindowSurface(window_);
}

}  // namespace host
