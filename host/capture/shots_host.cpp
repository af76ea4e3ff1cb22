#include "host/capture/shots_host.h"

#include "host/capture/indexed_png.h"
#include "host/capture/sound_state_text.h"
#include "host/files/file_writer.h"
#include "pc/sound_state.h"

namespace host {

void ShotsHost::present(const pc::Frame& frame) {
    ++presented_;
    if (error_.empty() && list_.wants(presented_)) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06llu",
                      static_cast<unsigned long long>(presented_));
        std::string why;
        if (write_indexed_png(folder_ + name + ".png", frame, why) &&
            write_sound(folder_ + name + "-sound.txt", why)) {
            ++written_;
        } else {
            error_ = why;
        }
    }
    pc::ForwardingHost::present(frame);
}

// The speaker and the FM card as they stand at the frame.
bool ShotsHost::write_sound(const std::string& path, std::string& why) {
    if (!machine()) return true;  // no machine: no sound to show
    const pc::SoundState state = pc::take_sound_state(*machine());
    const std::string text = speaker_lines(state) + fm_text(state);
    return files::write_whole_file(path, text.data(), text.size(), why);
}

}  // namespace host
