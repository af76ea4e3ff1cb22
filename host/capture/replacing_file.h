// Where a video is written until it is whole: FFmpeg writes its file by name
// and seeks in it (the MP4's index is written last, then moved to the front),
// so it cannot go through host::files::FileWriter's stream, but the rules are the same.
//
// Where the path leads is found by host::files::OutputTarget (links read from the
// folder that holds them; one another user put in /tmp refused). A regular
// file (or a name not yet taken) is written under a unique private temporary
// name in the folder that holds it and renamed over the name there once
// complete, so whatever had the name survives a run that is killed or fails.
// A device or a FIFO is written in place; a folder, block device or socket is
// refused.
#pragma once

#include <string>

#include "host/files/output_target.h"

namespace host {

class ReplacingFile {
public:
    ReplacingFile() = default;
    ~ReplacingFile() { discard(); }
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Chooses where `path` is written and creates it; false with the reason.
    bool begin(const std::string& path, std::string& why);
    // The name to write to now.
    const std::string& writing_path() const { return writing_; }
    // The path, with the file a link led to, for messages.
    std::string named() const { return target_.named(); }
    // Gives the finished file its name; false with the reason.
    bool commit(std::string& why);
    // Forgets the file being written (removes the temporary); the name keeps
    // whatever it had.
    void discard();

private:
    files::OutputTarget target_;  // where the name leads
    std::string writing_;         // the temporary, or the device itself
    std::string temporary_;       // the temporary's name in the target's folder
};

}  // namespace host
