// Records the frames a program presents to an animated GIF, streamed to the file.
//
// Every frame is kept exactly: its palette indexes, and its colours (the DAC
// registers through the pixel mask, 6 bits shown as 8). The first frame's
// colours are the file's global table; a frame whose colours differ gets a table
// of its own. GIF delays count hundredths of a second and viewers stretch
// delays under 2 to 10, so the recording is sampled on a 50 Hz grid of machine
// time: each 20 ms slot shows the frame presented at its middle. A frame thus
// starts within 10 ms of its machine time, the total time is kept exactly, and
// a 70 Hz program loses 2 of every 7 frames, evenly. Identical consecutive
// slots are merged and their delays added. Only the rectangle that changed is
// written while the colours stay. Memory use is a few frames, however long the
// run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/files/file_writer.h"
#include "pc/host.h"

struct GifFileType;

namespace pc {

class GifRecorder {
public:
    static constexpr uint64_t kSlotNs = 20'000'000;  // 2 cs

    GifRecorder() = default;
    ~GifRecorder();
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts writing `path` (through files::FileWriter: an earlier file of
    // that name is replaced only by a finished recording); false with the
    // reason. The recording's time starts at the first frame added.
    bool open(const std::string& path, std::string& why);
    bool is_open() const { return gif_ != nullptr; }
    // The frame presented at `machine_ns` (never earlier than the previous one's).
    void add(const Frame& frame, uint64_t machine_ns);
    // Ends the recording at `machine_ns`: writes the last frame and closes the
    // file. False with the reason, naming the file, when it could not be
    // written whole (then nothing is replaced); a recording without frames
    // writes nothing and leaves what was at the path. Later calls do nothing.
    bool finish(uint64_t machine_ns, std::string& why);

    uint64_t frames_written() const { return images_; }
    const std::string& path() const { return path_; }
    // The path, with the file a link led to ("x.gif (a link to ...)"), while open.
    std::string named() const { return out_.named(); }

private:
    struct Picture {
        std::array<uint8_t, 320 * 200> pixels{};
        std::array<uint8_t, 768> colours{};  // 8-bit RGB
        bool operator==(const Picture&) const = default;
    };
    void take_slots_before(uint64_t machine_ns);
    void sample(uint64_t slot);
    void write_open_picture(uint64_t end_slot);
    void write_image(const Picture& picture, uint32_t delay_cs);
    void note_error(const char* what);

    GifFileType* gif_ = nullptr;
    files::FileWriter out_;
    std::string path_;
    std::string error_;
    bool started_ = false;    // a frame was added
    uint64_t start_ns_ = 0;   // the first frame's time
    uint64_t last_ns_ = 0;    // the latest frame's time
    uint64_t next_slot_ = 0;  // the slot to sample next
    Picture latest_;          // the frame presented last
    bool have_open_ = false;  // a picture waits for its delay
    Picture open_;
    uint64_t open_slot_ = 0;  // the slot it began in
    bool screen_written_ = false;
    Picture written_;  // what the canvas shows after the last image
    std::array<uint8_t, 768> global_colours_{};
    uint64_t images_ = 0;
};

}  // namespace pc
