// A picture of the machine's state at one moment, written to a folder, so a
// test or a bug report can carry it:
//
//   screen.png         the video frame (A000:0000), 320 × 200 indexes with the DAC as palette
//   <name>.png         every screen-sized heap block the same way: virtualscreen.png,
//                      tempscreen.png where the engine named them, else block-SSSS.png
//   palette.png        the 256 colour registers as a 16 × 16 grid, index 0 top left
//   dac.txt            the pixel mask and every register's 6-bit red, green and blue
//   heap.txt           every heap segment: its requested size and name, or free
//   trace.txt          the last port accesses, interrupts and delays, with their refresh
//   machine.txt        machine time, refresh, video mode, frames presented, the mouse,
//                      the speaker: timer channel 2's mode and count, port 61h
//   fm.txt             the FM card: index, status, both timers, its 256 registers as written
//   blame.txt          in a blame run (--blame), each picture's pixels counted by the
//                      routine and line that last wrote them, each register's writer
//   palette-history.png  where the snapshot carries one: the registers at each refresh of
//                      the last minutes, x the refresh (the oldest left), y the register
//   text.txt, text.png in text mode: the text screen's 25 rows as UTF-8 (code page
//                      437, trailing blanks left off) and each cell's attribute in
//                      hex, after a comment line each; and its 720 × 400 picture
//
// The PNGs say their pixels' shape (pHYs: 5:6, the text screen's 20:27), as
// on a 4:3 display.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {
struct MachineSnapshot;
}  // namespace pc

namespace host {

// Writes `state` into `folder` (made if missing; files of these names in it
// are replaced whole; no trace.txt when it holds no trace). False with the
// reason of the first file that could not be written.
bool write_machine_state(const pc::MachineSnapshot& state, const std::string& folder,
                         std::string& why);

// text.txt's contents for `cells` (80 × 25 character and attribute pairs).
std::string text_screen_text(const std::vector<uint8_t>& cells);

}  // namespace host
