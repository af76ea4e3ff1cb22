/*
 * Counts the frames the program presents, graphics and text alike, and for a listed one writes its
 * PNG and then its sound text before the frame goes on to the inner host. The first failure stays
 * in error_, which makes wanted() turn down the frames after it while presenting goes on.
 */
#include "host/capture/shots_host.h"

#include <cstdio>

#include "host/capture/indexed_png.h"
#include "host/capture/sound_state_text.h"
#include "host/files/file_writer.h"
#include "pc/sound_state.h"

namespace host {

bool ShotsHost::wanted(std::string& base) const {
    if (!error_.empty() || !list_.wants(presented_)) return false;
    char name[32];
    // Zeros pad the number to six digits, so names sort in order: frame 50 gives /frame-000050. A
    // longer number widens the name, and even 20 digits fit in the buffer.
    std::snprintf(name, sizeof name, "/frame-%06llu", static_cast<unsigned long long>(presented_));
    base = folder_ + name;
    return true;
}

void ShotsHost::present(const pc::Frame& frame) {
    ++presented_;
    std::string base, why;
    if (wanted(base)) {
        if (write_indexed_png(base + ".png", frame, why) && write_sound(base + "-sound.txt", why))
            ++written_;
        else
            error_ = why;
    }
    pc::ForwardingHost::present(frame);
}

void ShotsHost::present_text(const pc::TextFrame& frame) {
    ++presented_;
    std::string base, why;
    if (wanted(base)) {
        if (write_indexed_png(base + ".png", frame, why) && write_sound(base + "-sound.txt", why))
            ++written_;
        else
            error_ = why;
    }
    pc::ForwardingHost::present_text(frame);
}

// The speaker and the FM card as they stand at the frame.
bool ShotsHost::write_sound(const std::string& path, std::string& why) {
    if (!machine()) return true;  // no machine: no sound to show
    const pc::SoundState state = pc::take_sound_state(*machine());
    const std::string text = speaker_lines(state) + fm_text(state);
    return files::write_whole_file(path, text.data(), text.size(), why);
}

}  // namespace host
