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
// run. The file takes whole images only, 64 KiB or more at a time: what a
// killed run leaves in the temporary file decodes to its last whole image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/recorded_picture.h"
#include "host/capture/recorder.h"
#include "host/files/file_writer.h"

struct GifFileType;

namespace host {

class GifRecorder final : public Recorder {
public:
    static constexpr uint64_t kSlotNs = 20'000'000;  // 2 cs

    GifRecorder() = default;
    ~GifRecorder() override;
    GifRecorder(const GifRecorder&) = delete;
    GifRecorder& operator=(const GifRecorder&) = delete;

    // Starts writing `path` (through host::files::FileWriter: an earlier file of
    // that name is replaced only by a finished recording); false with the
    // reason. The recording's time starts at the first frame added.
    bool open(const std::string& path, std::string& why);
    bool is_open() const { return gif_ != nullptr; }
    void add(const pc::Frame& frame, uint64_t machine_ns) override;
    bool finish(uint64_t machine_ns, std::string& why) override;
    std::string named() const override { return out_.named(); }

private:
    using Picture = RecordedPicture;
    void take_slots_before(uint64_t machine_ns);
    void sample(uint64_t slot);
    void write_open_picture(uint64_t end_slot);
    void write_image(const Picture& picture, uint32_t delay_cs);
    void note_error(const char* what);
    // Writes what giflib has written, once it is `at_least` bytes.
    void hand_on(size_t at_least);

    GifFileType* gif_ = nullptr;
    files::FileWriter out_;
    std::vector<uint8_t> unwritten_;  // whole images, and the image being written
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
};

}  // namespace host
