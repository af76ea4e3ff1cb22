// What reaches standard error: each line named, nothing a terminal would obey.
#include "host/terminal/notes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace host {
namespace {

// What note() writes, read back from a pipe put where standard error was.
std::string noted(std::string_view line) {
    int ends[2];
    if (::pipe(ends) != 0) return "no pipe";
    // Kept so the real standard error can be put back: the dup2 below replaces that descriptor,
    // and later test output needs it again.
    const int kept = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    note(line);
    ::dup2(kept, STDERR_FILENO);
    ::close(kept);
    ::close(ends[1]);
    std::string out;
    char buffer[256];
    // read gives 0 only once no write end is left open. Putting standard error back closed one and
    // the close of ends[1] the other; with either still open this loop would wait forever.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    return out;
}

TEST(Notes, EveryLineIsNamedAndNoControlByteReachesTheTerminal) {
    set_note_name("demo");
    const struct {
        std::string line, written;
    } cases[] = {
        {"recording saved to a.gif", "demo: recording saved to a.gif\n"},
        {"pc: a mode the host cannot show\n", "demo: a mode the host cannot show\n"},
        {"first\npc: second\n\n", "demo: first\ndemo: second\n"},
        {"cannot create /tmp/\x1b[31m.txt", "demo: cannot create /tmp/\\x1b[31m.txt\n"},
        {"bell\a, delete\x7f, tab\tkept, caf\xc3\xa9 kept",
         "demo: bell\\x07, delete\\x7f, tab\tkept, caf\xc3\xa9 kept\n"},
    };
    // Tab and bytes from 0x80 up pass through here, so UTF-8 text survives.
    for (const auto& c : cases) EXPECT_EQ(noted(c.line), c.written);
}

TEST(Notes, BytesFromOutsideAreShownEscapedAndCutShort) {
    EXPECT_EQ(shown("plain"), "plain");
    EXPECT_EQ(shown("\x1b[2J\r\n"), "\\x1b[2J\\x0d\\x0a");
    // Stricter than note(): high bytes are escaped too.
    EXPECT_EQ(shown("\xff\x80"), "\\xff\\x80");
    // The limit does not count the dots: 30 bytes cut at 20 give 23.
    EXPECT_EQ(shown(std::string(30, 'a'), 20), std::string(20, 'a') + "...");
    EXPECT_EQ(shown(std::string(20, 'a'), 20), std::string(20, 'a'));
}

}  // namespace
}  // namespace host
