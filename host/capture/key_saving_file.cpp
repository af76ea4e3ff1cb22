// Saved keys written to a file, through the one file writer: an earlier file
// of the name is replaced only once the script is whole.
#include "host/capture/key_saving_host.h"
#include "host/files/file_writer.h"

namespace host {

namespace {

class FileText final : public KeySavingHost::Text {
public:
    bool open(const std::string& path, std::string& why) { return out_.open(path, why); }
    void write(std::string_view text) override { out_.write(text.data(), text.size()); }
    bool commit(std::string& why) override { return out_.commit(why); }
    void abandon() override { out_.abandon(); }

private:
    files::FileWriter out_;
};

}  // namespace

bool KeySavingHost::start(const std::string& path, const std::string& program, std::string& why,
                          uint64_t checks_every) {
    if (saving()) {
        why = "the keys are already being saved";
        return false;
    }
    auto file = std::make_unique<FileText>();
    if (!file->open(path, why)) return false;
    begin(std::move(file), program, path, checks_every);
    return true;
}

}  // namespace host
