// Records the frames a program presents to an animated PNG, looping, every
// frame at its own refresh.
//
// Colours. A PNG has one palette, before its first frame, and a recording is
// written as it goes: the palettes to come are not known (a fade changes all
// 256 colours at every step, more colours than one palette holds), so the
// frames are truecolour, 8-bit RGB as the window shows them, exact whatever
// the palette does. After the first frame only the rectangle that changed is
// written (dispose none, blend source); a frame that shows what is already
// there lengthens the one before.
//
// Time. Mode 13h refreshes every 1796/125875 s, and a frame's delay is a
// fraction of two 16-bit numbers, which cannot hold 1/125875. The delays are in
// 1/65535 s, each frame's end rounded from its exact time (its refresh ×
// 1796/125875 s), so every frame starts, and the run ends, within half of
// 1/65535 s of its exact time: less than one refresh tick (1/125875 s). A
// frame on screen for more than a second is written as equal pieces of a
// second or less, the pieces after the first a pixel that stays.
//
// The file. PNG's chunks are written here (acTL, fcTL, fdAT; the image data
// deflated by zlib, each row filtered as PNG's usual heuristic picks), each
// frame's chunks to the file in one write, under a temporary name beside it
// (replacing_file.h): a killed run leaves the temporary ending after a whole
// frame, which decodes to that frame. The frame count in acTL comes first in
// the file and is known only at the end: it is written as 2^31 − 1 ("as many
// as follow") and the real count put over it when the recording is finished.
// A device or FIFO, written in place, keeps the stand-in count.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/capture/recorded_picture.h"
#include "host/capture/recorder.h"
#include "host/capture/replacing_file.h"

namespace host {

inline constexpr uint16_t kApngDelayDen = 65535;

class ApngRecorder final : public Recorder {
public:
    ApngRecorder() = default;
    ~ApngRecorder() override;
    ApngRecorder(const ApngRecorder&) = delete;
    ApngRecorder& operator=(const ApngRecorder&) = delete;

    bool open(const std::string& path, std::string& why);
    bool is_open() const { return fd_ >= 0; }
    void add(const pc::Frame& frame, uint64_t machine_ns) override;
    bool finish(uint64_t machine_ns, std::string& why) override;
    std::string named() const override { return file_.named(); }

private:
    using Rgb = std::array<uint8_t, pc::kScreenBytes * 3>;
    void write_pending(uint64_t end_refresh);
    void write_frame(const Rgb& rgb, uint64_t end_units);
    void add_file_header();
    void add_image_data(std::vector<uint8_t> data);
    void add_chunk(const char* type, const std::vector<uint8_t>& data);
    void add_frame_control(int x, int y, int w, int h, uint64_t delay_units);
    void flush_chunks();
    void note_error(const std::string& what, int error_number);

    ReplacingFile file_;
    int fd_ = -1;
    bool in_place_ = false;
    std::string error_;
    std::vector<uint8_t> chunks_;  // the frame being written
    uint32_t sequence_ = 0;        // of fcTL and fdAT chunks
    uint32_t frame_chunks_ = 0;    // fcTL chunks: the frames in the file
    bool started_ = false;
    uint64_t first_refresh_ = 0;
    bool have_pending_ = false;
    RecordedPicture pending_;
    uint64_t pending_refresh_ = 0;
    bool have_written_ = false;
    Rgb written_{};               // what the canvas shows
    uint64_t written_units_ = 0;  // where the written delays end, in 1/65535 s
};

}  // namespace host
