// The safe writer on whatever a path may name: what is there afterwards, and
// what is left when the write fails or the writer is killed.
#include "host/files/file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <cstring>

#include "tests/files/scratch_folder.h"
#include "tests/support/killed_outright.h"

namespace host::files::test {
namespace {

using Writer = ScratchFolder;

bool write_text(const std::string& path, const std::string& text, std::string& why) {
    return write_whole_file(path, text.data(), text.size(), why);
}

mode_t mode_of(const std::string& path, bool follow = true) {
    struct stat st {};
    (follow ? ::stat : ::lstat)(path.c_str(), &st);
    return st.st_mode;
}

TEST_F(Writer, ARegularFileIsReplacedWholeKeepingItsPermissions) {
    const std::string path = at("keep.gif");
    put(path, "the old recording");
    ::chmod(path.c_str(), 0640);
    if (::geteuid() == 0) {  // a user's file
        ASSERT_EQ(::chown(path.c_str(), 1234, 1234), 0);
    }
    struct stat before {};
    ::stat(path.c_str(), &before);
    std::string why;
    ASSERT_TRUE(write_text(path, "new", why)) << why;
    EXPECT_EQ(get(path), "new");
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed over it, not rewritten
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(entries(), std::vector<std::string>{"keep.gif"});  // no temporary file left

    // A path where nothing is: a new file with the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(write_text(at("new.txt"), "fresh", why)) << why;
    EXPECT_EQ(get(at("new.txt")), "fresh");
    EXPECT_EQ(mode_of(at("new.txt")) & 0777, 0666u & ~mask);
}

TEST_F(Writer, ASymbolicLinkIsFollowedAndStaysALink) {
    ::mkdir(at("real").c_str(), 0755);
    put(at("real/target.txt"), "old");
    ASSERT_EQ(::symlink("real/target.txt", at("link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("real/missing.txt", at("dangling.txt").c_str()), 0);
    std::string why;
    ASSERT_TRUE(write_text(at("link.txt"), "through the link", why)) << why;
    ASSERT_TRUE(write_text(at("dangling.txt"), "made at the target", why)) << why;
    for (const char* link : {"link.txt", "dangling.txt"})
        EXPECT_TRUE(S_ISLNK(mode_of(at(link), false))) << link;
    EXPECT_EQ(get(at("real/target.txt")), "through the link");
    EXPECT_EQ(get(at("real/missing.txt")), "made at the target");

    ASSERT_EQ(::symlink("loop.txt", at("loop.txt").c_str()), 0);
    EXPECT_FALSE(write_text(at("loop.txt"), "x", why));
    EXPECT_NE(why.find("loop.txt"), std::string::npos) << why;
}

TEST_F(Writer, AFifoOrADeviceIsWrittenInPlace) {
    const std::string fifo = at("player.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Held open for reading, so the writer's open does not wait for a reader.
    const int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string why;
    FileWriter out;
    ASSERT_TRUE(out.open(fifo, why)) << why;
    EXPECT_TRUE(out.in_place());
    out.write("frames", 6);
    ASSERT_TRUE(out.commit(why)) << why;
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 6);
    EXPECT_STREQ(got, "frames");
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(mode_of(fifo)));

    // As root, a null device of our own: a fault would replace it, not the system's.
    std::string device = "/dev/null";
    if (::geteuid() == 0 && ::mknod(at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        device = at("null");
    ASSERT_TRUE(write_text(device, "discarded", why)) << why;
    EXPECT_TRUE(S_ISCHR(mode_of(device)));
    EXPECT_EQ(entries().size(), device == "/dev/null" ? 1u : 2u);  // no temporary file left
}

TEST_F(Writer, AFolderIsRefused) {
    std::string why;
    EXPECT_FALSE(write_text(dir, "x", why));
    EXPECT_EQ(why, "cannot write " + dir + ": it is a folder");
}

TEST_F(Writer, AFullDeviceIsNamedWithItsReason) {
    std::string why;
    FileWriter out;
    ASSERT_TRUE(out.open("/dev/full", why)) << why;
    const std::vector<uint8_t> block(200'000, 7);  // past the buffer: the failure shows early
    EXPECT_FALSE(out.write(block.data(), block.size()));
    EXPECT_TRUE(out.failed());
    EXPECT_FALSE(out.commit(why));
    EXPECT_EQ(why, "cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));
}

// In a child process: a regular file the disk cannot take (a file size limit
// stands in for a full disk) fails and leaves the old file as it was.
TEST_F(Writer, AFailedWriteReplacesNothing) {
    const std::string path = at("trace.txt");
    put(path, "the old trace");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::string text(100'000, 'x');
        std::string why;
        const bool failed = !write_text(path, text, why) &&
                            why == "cannot write " + path + ": " + std::strerror(EFBIG);
        ::_exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not named";
    EXPECT_EQ(get(path), "the old trace");
    EXPECT_EQ(entries(), std::vector<std::string>{"trace.txt"});
}

TEST_F(Writer, AWriterKilledMidStreamLeavesTheOldFileWhole) {
    const std::string path = at("keep.gif");
    put(path, "the recording to keep");
    ASSERT_TRUE(testing_support::kill_outright_in([&](const testing_support::KilledHere& killed) {
        FileWriter out;
        std::string why;
        if (!out.open(path, why)) return;
        const std::vector<uint8_t> block(1 << 20, 1);
        out.write(block.data(), block.size());  // reaches the disk
        killed();
    }));
    EXPECT_EQ(get(path), "the recording to keep");
}

TEST_F(Writer, AnAbandonedWriterLeavesThePathAsItWas) {
    put(at("window.ini"), "width = 640\n");
    std::string why;
    {
        FileWriter out;
        ASSERT_TRUE(out.open(at("window.ini"), why)) << why;
        out.write("half", 4);
    }
    EXPECT_EQ(get(at("window.ini")), "width = 640\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"window.ini"});
}

TEST_F(Writer, ANewNameIsClaimedOnlyWhereNothingIs) {
    put(at("shot-1.png"), "someone else's");
    std::string why;
    FileWriter out;
    ASSERT_TRUE(out.open(at("shot.png"), why)) << why;
    out.write("picture", 7);
    EXPECT_EQ(out.commit_as_new(at("shot-1.png"), why), FileWriter::Claim::Taken);
    EXPECT_EQ(out.commit_as_new(at("shot-2.png"), why), FileWriter::Claim::Done) << why;
    EXPECT_EQ(get(at("shot-1.png")), "someone else's");
    EXPECT_EQ(get(at("shot-2.png")), "picture");
    EXPECT_EQ(entries(), (std::vector<std::string>{"shot-1.png", "shot-2.png"}));
}

}  // namespace
}  // namespace host::files::test
