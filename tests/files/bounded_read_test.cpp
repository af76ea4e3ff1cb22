// The bounded reader on whatever a user may name as a file.
#include "host/files/bounded_read.h"

#include <fcntl.h>

#include <cstring>

#include "tests/files/scratch_folder.h"

namespace host::files::test {
namespace {

using Reader = ScratchFolder;

constexpr size_t kLimit = 16;

TEST_F(Reader, AFileIsJudgedByTheLimitAndWhatItIs) {
    put(at("empty"), "");
    put(at("at-limit"), std::string(kLimit, 'k'));
    put(at("over"), std::string(kLimit + 1, 'k'));
    // A 2 GB sparse file: refused from its size, before any of it is read.
    const int fd = ::open(at("sparse").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t{1} << 31), 0);
    ::close(fd);
    const std::string too_large = "it holds more than 16 bytes, the limit";
    struct Case {
        std::string path;
        size_t bytes;       // read when the reason is empty
        std::string cause;  // after "cannot read PATH: "
    } cases[] = {
        {at("empty"), 0, ""},       {at("at-limit"), kLimit, ""},
        {at("over"), 0, too_large}, {at("sparse"), 0, too_large},
        {dir, 0, "it is a folder"}, {at("missing"), 0, std::strerror(ENOENT)},
        {"/dev/null", 0, ""},       {"/dev/zero", 0, too_large},
    };
    for (const Case& c : cases) {
        std::string contents = "stale", why;
        bool waited = false;
        const bool ok = read_bounded_file(c.path, kLimit, contents, why,
                                          [&](const std::string&) { waited = true; });
        EXPECT_EQ(ok, c.cause.empty()) << c.path << ": " << why;
        EXPECT_FALSE(waited) << c.path;
        if (c.cause.empty()) {
            EXPECT_EQ(contents.size(), c.bytes) << c.path;
        } else {
            EXPECT_EQ(why, "cannot read " + c.path + ": " + c.cause);
            EXPECT_TRUE(contents.empty()) << c.path;
        }
    }
}

// A FIFO nobody writes yet: the wait is said, then what arrives is read, up
// to the limit. The note's own callback plays the writer.
TEST_F(Reader, AFifoSaysWhatItWaitsForAndIsBoundedToo) {
    const std::string fifo = at("keys.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& sent : {std::string("key esc\n"), std::string(kLimit + 1, 'x')}) {
        std::vector<std::string> notes;
        const auto write_after_note = [&](const std::string& note) {
            notes.push_back(note);
            const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(w, 0);
            ASSERT_EQ(::write(w, sent.data(), sent.size()), ssize_t(sent.size()));
            ::close(w);
        };
        std::vector<uint8_t> contents;
        std::string why;
        const bool ok = read_bounded_file(fifo, kLimit, contents, why, write_after_note, 0);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], "waiting for " + fifo + " (a FIFO) to be written and closed");
        if (sent.size() <= kLimit) {
            ASSERT_TRUE(ok) << why;
            EXPECT_EQ(std::string(contents.begin(), contents.end()), sent);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(why, "cannot read " + fifo + ": it holds more than 16 bytes, the limit");
        }
    }
}

}  // namespace
}  // namespace host::files::test
