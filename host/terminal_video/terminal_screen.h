// The drawing side of the terminal host: the process's main thread.
//
// While the program shows mode 13h, the screen is the terminal's alternate
// screen with the cursor hidden; frames are drawn as fast as the terminal
// takes them and no faster. Half blocks are written cell by cell (half_blocks.h),
// only the cells that changed, in batches of at most what the link carries in
// a quarter of a second: after each batch the terminal is asked to say when it
// has read it (a status report), and the next batch waits for the answer, so
// what is in flight stays small on any link and a key acts at once. The link's
// speed is measured from those answers; on a slow one colours fall back to the
// 256 (then the 16) of the palette, whose sequences are shorter. A terminal
// that never answers is written to as fast as it takes (blocking writes).
// Pixel output (sixels, kitty, iterm2) is drawn by the library, whole frames.
// Frames published meanwhile are replaced by the newest. A change of the
// terminal's size (SIGWINCH) or a return from a stop (Ctrl+Z, fg) clears and
// draws again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal_video/half_blocks.h"
#include "host/terminal_video/terminal_link.h"
#include "host/terminal_video/terminal_picture.h"

namespace host {

class TerminalScreen {
public:
    TerminalScreen(TerminalLink& link, const TerminalCaps& caps);
    ~TerminalScreen();

    // Serves the machine until the program ends.
    void run();

private:
    void enter();
    void leave();
    void draw(bool again);
    void draw_blocks(bool again);
    void answered(uint64_t now_ns);
    bool may_send(uint64_t now_ns);
    void wait_for_last_answer();

    TerminalLink& link_;
    TerminalPicture picture_;
    HalfBlocks blocks_;
    bool blocks_frame_new_ = false;  // frame_ not yet given to blocks_
    bool pending_ = false;           // cells left to send
    // The link, measured by the terminal's answers.
    bool asked_ = false;    // a question is in flight
    bool answers_ = false;  // the terminal has answered at least once
    bool flow_ = true;      // batches wait for the answers
    uint64_t asked_at_ns_ = 0;
    size_t asked_bytes_ = 0;
    size_t budget_ = 512;
    TerminalColours colours_ = TerminalColours::Direct;
    std::string batch_;
    TerminalFrame frame_;
    std::vector<uint8_t> rgb_;
    std::string last_;
    Placement placement_{};
    bool shown_ = false;
    int resumes_ = 0;
};

}  // namespace host
