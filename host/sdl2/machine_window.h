// The inspector: a second window beside the picture, for people writing
// programs on the engine. F9 in the main window opens and closes it.
//
// It shows, live, what the machine's thread published at its last frame
// (machine_window_link.h): the 256 colour registers as a 16 × 16 grid (entries
// changed since the frame before framed in white), the video frame and every
// screen-sized heap block drawn with the current colours and named where the
// engine named them, the heap's blocks, the last port accesses and interrupts
// with their refresh, the refresh count, the program's frames a second, the
// keyboard port, the BIOS key buffer and the mouse. Hovering a colour shows its
// index and 6-bit values; hovering a pixel its offset, index and colour.
//
// Its keys: Space pauses and resumes the machine (its clock stops), N or Right
// steps one refresh while paused, Left or B goes one refresh back and a click
// or drag on the scale under the status to any refresh of the run so far
// (machine_window_past.cpp: the state made again by a headless replay, shown
// exactly; Right steps on to the live one, Space goes straight back to it,
// Enter goes on from there: the program started again, replayed to it), D
// writes the state shown to files, W sets a watchpoint on what the pointer is
// over (machine_window_watches.h), 1, 2, 3 and + - edit the register or byte under
// it (machine_window_edits.h), F9 or Esc closes the inspector. A watchpoint hit
// opens it, paused. Nothing here changes the program's frames or timing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "host/sdl2/machine_window_edits.h"
#include "host/sdl2/machine_window_watches.h"
#include "host/sdl2/machine_window_link.h"
#include "host/sdl2/past_states.h"

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;
typedef struct _TTF_Font TTF_Font;  // NOLINT(bugprone-reserved-identifier): SDL_ttf's name

namespace host {

class MachineWindow {
public:
    // `verbose`: each new hover text is also said on standard error.
    explicit MachineWindow(MachineWindowLink& link, bool verbose = false)
        : link_(link), verbose_(verbose), watches_(link) {}
    ~MachineWindow();
    MachineWindow(const MachineWindow&) = delete;
    MachineWindow& operator=(const MachineWindow&) = delete;

    bool is_open() const { return window_ != nullptr; }
    // Opens it beside the window `beside` (an SDL window id; 0: anywhere), or closes it.
    void toggle(uint32_t beside = 0);
    // The window's SDL id, 0 while closed.
    uint32_t window_id() const;
    // Takes the event when it is the inspector's (true), else leaves it.
    bool handle(const SDL_Event& event);
    // The program is asked to end: a paused machine goes on, so it can.
    void release();
    // Draws the newest state when there is one it has not shown, or when
    // what the pointer hovers changed.
    void update();

private:
    void open(uint32_t beside);
    void close();
    void open_font();
    void draw();
    void draw_registers(SDL_Surface* surface, const pc::MachineSnapshot& s);
    void draw_pictures(SDL_Surface* surface, const pc::MachineSnapshot& s);
    void draw_status(int line);
    void draw_heap(const pc::MachineSnapshot& s, int line);
    void draw_trace(const pc::MachineSnapshot& s, int line);
    void text(int x, int y, const std::string& line, uint32_t colour = 0xFFD8D8D8);
    std::string hover_line() const;
    std::string status_lines() const;
    void note(std::string line);
    // The step back (machine_window_past.cpp).
    bool handle_past_key(int scancode);
    void handle_scale(int x, bool press);
    void take_past();
    void draw_past(SDL_Surface* surface, int line);
    // What is drawn: the past state gone back to, else the live one.
    const pc::MachineSnapshot& drawn() const { return past_shown_ ? *past_shown_ : *shown_; }

    int line_height() const;
    // An edit of what the pointer is over (machine_window_edits.h).
    void edit(InspectorEdit::What what, int delta);

    MachineWindowLink& link_;
    bool verbose_;
    std::string hover_said_;
    InspectorWatches watches_;  // W, the list, a hit
    SDL_Window* window_ = nullptr;
    TTF_Font* font_ = nullptr;
    bool ttf_started_ = false;
    bool font_noted_ = false;  // that no font was found, said once
    std::shared_ptr<const pc::MachineSnapshot> shown_;
    uint64_t seen_ = 0;
    int mouse_x_ = -1, mouse_y_ = -1;
    bool dirty_ = false;
    std::string note_;  // the last thing said (a dump)
    PastStates past_{link_};
    std::shared_ptr<const pc::MachineSnapshot> past_shown_;
    bool dragging_ = false;  // along the refresh scale
};

}  // namespace host
