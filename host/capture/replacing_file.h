// Where a video is written until it is whole: FFmpeg writes its file by name
// and seeks in it (the MP4's index is written last, then moved to the front),
// so it cannot go through files::FileWriter's stream, but the rules are the same.
//
// A regular file (or a name not yet taken) is written under a unique temporary
// name in the same folder and renamed over the name once complete, so whatever
// had the name survives a run that is killed or fails. A symbolic link is
// followed: its target is what gets replaced. Anything else that exists (a
// device, a FIFO) is written in place.
#pragma once

#include <string>

namespace pc {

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
    // Gives the finished file its name; false with the reason.
    bool commit(std::string& why);
    // Forgets the file being written (removes the temporary); the name keeps
    // whatever it had.
    void discard();

private:
    std::string target_;   // the file the name stands for
    std::string writing_;  // the temporary, or the target itself
    bool temporary_ = false;
};

}  // namespace pc
