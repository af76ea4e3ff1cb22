// A program's own file opens: only regular files, never a wait for ever.
#include "pc/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/support/pcx_files.h"

namespace {

// The fixture holds only the folder; each test builds its own host and machine, so the diagnostics
// it compares come from its own opens alone.
class DosFileOpens : public ::testing::Test {
protected:
    testing_support::ScratchDir scratch;
    std::string at(const char* name) const { return (scratch.path() / name).string(); }
};

// Each opens at once (a FIFO nobody writes included) and is refused, saying
// what it is; the program sees the open fail as for a missing file.
TEST_F(DosFileOpens, WhatIsNotAFileIsRefusedAtOnceAndNamed) {
    ASSERT_EQ(::mkfifo(at("classifi.pcx").c_str(), 0644), 0);
    ::mkdir(at("folder.pcx").c_str(), 0755);
    // The mode is part of the case because a FIFO opened only for writing is told apart from the
    // other FIFO opens: its text adds that nobody reads it.
    struct Case {
        std::string path;
        const char* mode;
        int error;
        std::string said;  // the diagnostic, after "pc: PATH is "
    } cases[] = {
        {at("classifi.pcx"), "rb", ENXIO, "a FIFO, not a file: not opened\n"},
        {at("classifi.pcx"), "r+b", ENXIO, "a FIFO, not a file: not opened\n"},
        {at("classifi.pcx"), "wb", ENXIO, "a FIFO nobody reads, not a file: not opened\n"},
        {at("folder.pcx"), "rb", EISDIR, "a folder, not a file: not opened\n"},
        {"/dev/zero", "rb", ENXIO, "a device, not a file: not opened\n"},
    };
    for (const Case& c : cases) {
        // A fresh host for each case lets the diagnostics be compared whole, with no text left
        // from the case before.
        host::HeadlessHost host;
        pc::Machine machine(host);
        // Neighbouring cases expect the same ENXIO, so a value left over from the last one would
        // pass unnoticed without this reset.
        errno = 0;
        EXPECT_EQ(dos::fopen(c.path.c_str(), c.mode), nullptr) << c.path << " " << c.mode;
        EXPECT_EQ(errno, c.error) << c.path << " " << c.mode;
        EXPECT_EQ(host.diagnostics(), "pc: " + c.path + " is " + c.said);
    }
    // The "wb" case must not have replaced the FIFO with a regular file.
    struct stat st {};
    EXPECT_TRUE(::stat(at("classifi.pcx").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST_F(DosFileOpens, RegularFilesOpenInEveryMode) {
    std::ofstream(at("data.bin")) << "abc";
    host::HeadlessHost host;
    pc::Machine machine(host);
    const auto read_all = [&] {
        dos::FILE* f = dos::fopen(at("data.bin").c_str(), "rb");
        std::string text;
        // The 16-bit result keeps EOF (-1) distinct from a byte FFh (255), so the cast to char
        // comes only after the comparison.
        for (int16_t c; f != nullptr && (c = dos::fgetc(f)) != EOF;) text += char(c);
        if (f) dos::fclose(f);
        return text;
    };
    EXPECT_EQ(read_all(), "abc");
    dos::FILE* f = dos::fopen(at("data.bin").c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("de", f);
    dos::fclose(f);
    EXPECT_EQ(read_all(), "abcde");
    f = dos::fopen(at("data.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    dos::fclose(f);
    EXPECT_EQ(read_all(), "");
    // An unknown mode gives a null stream but, as the next check shows, no diagnostic.
    EXPECT_EQ(dos::fopen(at("data.bin").c_str(), "x"), nullptr);
    EXPECT_EQ(host.diagnostics(), "");
}

}  // namespace
