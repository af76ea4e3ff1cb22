// A host decorator that saves chosen presented frames as indexed PNGs
// (indexed_png.h): `--shots 1,50,200 DIR` or `--shots 'every 70' DIR`. Frames
// are counted from 1 as the program presents them (--frames counts refreshes),
// and frame N is written to DIR/frame-NNNNNN.png, with the speaker's and the
// FM card's state as it stood (sound_state_text.h) in DIR/frame-NNNNNN-sound.txt.
// In text mode the text screen is a frame too, each time it changes: 720 × 400
// in its sixteen colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/frame_list.h"
#include "pc/forwarding_host.h"

namespace host {

class ShotsHost final : public pc::ForwardingHost {
public:
    ShotsHost(pc::Host& inner, FrameList list, std::string folder)
        : pc::ForwardingHost(inner), list_(std::move(list)), folder_(std::move(folder)) {}

    void present(const pc::Frame& frame) override;
    bool shows_text_screen() const override { return true; }
    void present_text(const pc::TextFrame& frame) override;
    // False with the first failure: shots stop at a file that cannot be written.
    bool ok(std::string& why) const {
        why = error_;
        return error_.empty();
    }
    uint64_t shots_written() const { return written_; }

private:
    bool write_sound(const std::string& path, std::string& why);
    // The name frame `presented_` is written to, without its extension, when
    // it is one of the list.
    bool wanted(std::string& base) const;

    FrameList list_;
    std::string folder_;
    uint64_t presented_ = 0;
    uint64_t written_ = 0;
    std::string error_;
};

}  // namespace host

// The names these had before the hosts had a namespace of their own,
// kept for programs written against them until the next release.
namespace pc {
using ShotsHost [[deprecated("now host::ShotsHost")]] = host::ShotsHost;
}  // namespace pc
