// The drawing side of the terminal host: the process's main thread.
//
// While the program shows mode 13h, the screen is the terminal's alternate
// screen with the cursor hidden; frames are drawn as fast as the terminal
// takes them and no faster: a write to standard output blocks while the
// terminal (or the connection to it) is busy, and the frames published
// meanwhile are replaced by the newest. A frame whose drawing is the same as
// the last is not sent. A change of the terminal's size (SIGWINCH) or a return
// from a stop (Ctrl+Z, fg) clears and draws again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal_video/terminal_link.h"
#include "host/terminal_video/terminal_picture.h"

namespace pc {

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

    TerminalLink& link_;
    TerminalPicture picture_;
    TerminalFrame frame_;
    std::vector<uint8_t> rgb_;
    std::string last_;
    Placement placement_{};
    bool shown_ = false;
    int resumes_ = 0;
};

}  // namespace pc
