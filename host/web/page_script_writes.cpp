// A key script's files in the page, which has none to write: its shots and
// the state at a failed check are each said not written, and why.
#include "host/launch/key_script_writes.h"

namespace host {

namespace {
constexpr const char* kNoFiles = "the page writes no files (run the script natively for them)";
}  // namespace

bool write_script_shot(const std::string& /*name*/, const pc::FrameCopy& /*shown*/,
                       std::string& why) {
    why = kNoFiles;
    return false;
}

bool write_script_shot(const std::string& /*name*/, const pc::TextFrame& /*shown*/,
                       std::string& why) {
    why = kNoFiles;
    return false;
}

bool write_failed_check(pc::Machine& /*machine*/, uint64_t /*presented*/,
                        const pc::FrameCopy* /*shown*/, const pc::FrameCopy* /*good*/,
                        const Expectation& /*expected*/, const std::string& /*folder*/,
                        std::string& why) {
    why = kNoFiles;
    return false;
}

}  // namespace host
