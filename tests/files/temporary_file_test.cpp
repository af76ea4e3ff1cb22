// The hidden file a writer works in: private from its first moment, and the
// ones a killed run left behind found and removed by the next writer of the
// name, on a pretended clock.
#include "host/files/temporary_file.h"

#include <sys/time.h>
#include <utime.h>

#include "host/files/file_notes.h"
#include "host/files/file_writer.h"
#include "tests/files/scratch_folder.h"

namespace host::files::test {
namespace {

using Temporary = ScratchFolder;

constexpr time_t kThen = 1'000'000'000;        // when the leftovers were last written
constexpr int kNoSuchProcess = 2'000'000'000;  // beyond any pid_max

// The notes the writer gives while it lives.
class HeardNotes {
public:
    HeardNotes() {
        set_note_sink([this](const std::string& line) { lines.push_back(line); });
    }
    ~HeardNotes() { set_note_sink({}); }
    std::vector<std::string> lines;
};

void age(const std::string& path, time_t when) {
    const timeval times[2] = {{when, 0}, {when, 0}};
    ::lutimes(path.c_str(), times);
}

Caller at_time(time_t now) {
    Caller c = Caller::of_process();
    c.now = [now] { return now; };
    return c;
}

// The temporary is the writer's alone until it has the old file's owner and
// permissions: made 0600 whatever the umask, then given them; a new file's,
// the usual ones.
TEST_F(Temporary, ItIsPrivateThenTakesTheOldFilesOwnerAndPermissions) {
    const mode_t mask = ::umask(0);  // a fault that made it open to all first would show
    put(at("shared.txt"), "old");
    ::chmod(at("shared.txt").c_str(), 0644);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(at("shared.txt").c_str(), 1234, 1234), 0);
    }
    std::string why;
    OutputTarget target;
    ASSERT_TRUE(target.resolve(at("shared.txt"), why, Caller::of_process())) << why;
    std::string name;
    const int fd = create_private_temporary(target, name);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(name.rfind(".shared.txt." + std::to_string(::getpid()) + ".", 0), 0u) << name;
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    give_its_owner_and_mode(fd, target);
    ASSERT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(st.st_uid, root ? 1234u : ::geteuid());
    ::close(fd);
    ::unlinkat(target.folder(), name.c_str(), 0);

    ASSERT_TRUE(target.resolve(at("fresh.txt"), why, Caller::of_process())) << why;
    const int fresh = create_temporary(target, name);
    ASSERT_GE(fresh, 0);
    ASSERT_EQ(::fstat(fresh, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u);  // as any new file under this umask
    ::close(fresh);
    ::unlinkat(target.folder(), name.c_str(), 0);
    ::umask(mask);
}

TEST_F(Temporary, LeftoversOfADeadRunAreRemovedOnceAMinuteOld) {
    const std::string dead = std::to_string(kNoSuchProcess);
    const std::string live = std::to_string(::getppid());
    struct Case {
        std::string name;
        time_t age_seconds;
        bool removed;
    } cases[] = {
        {".x.gif." + dead + ".Ab12Cd", 61, true},
        {".x.gif." + dead + ".Zz99zZ", 3600, true},
        {".x.gif." + dead + ".young1", 59, false},    // maybe still being written
        {".x.gif." + live + ".parent", 3600, false},  // its process lives
        {".x.gif.Ab12Cd", 3600, false},               // not ours: no process in the name
        {".x.gif." + dead + ".toolong7", 3600, false},
        {".y.gif." + dead + ".Ab12Cd", 3600, false},  // another file's
        {"x.gif." + dead + ".Ab12Cd", 3600, false},   // not hidden: the user's
    };
    for (const Case& c : cases) {
        put(at(c.name), "half a recording");
        age(at(c.name), kThen - c.age_seconds);
    }
    // A link of that shape is not a file of ours.
    const std::string link = ".x.gif." + dead + ".link00";
    ASSERT_EQ(::symlink("x.gif", at(link).c_str()), 0);
    age(at(link), kThen - 3600);

    HeardNotes notes;
    std::string why;
    FileWriter out;
    ASSERT_TRUE(out.open(at("x.gif"), why, Accept::Anything, at_time(kThen))) << why;
    out.write("whole", 5);
    ASSERT_TRUE(out.commit(why)) << why;
    for (const Case& c : cases)
        EXPECT_EQ(::access(at(c.name).c_str(), F_OK) != 0, c.removed) << c.name;
    EXPECT_EQ(::access(at(link).c_str(), F_OK), 0);
    ASSERT_EQ(notes.lines.size(), 1u);
    EXPECT_EQ(notes.lines[0].rfind("removed 2 unfinished files that a run stopped earlier left "
                                   "beside " +
                                       at("x.gif") + " (.x.gif." + dead + ".",
                                   0),
              0u)
        << notes.lines[0];

    // Nothing left to remove: nothing said.
    ASSERT_TRUE(out.open(at("x.gif"), why, Accept::Anything, at_time(kThen))) << why;
    out.abandon();
    EXPECT_EQ(notes.lines.size(), 1u);
}

// As root, another user's leftover in the same folder is theirs to remove.
TEST_F(Temporary, AnotherUsersLeftoverIsKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another owner";
    const std::string theirs = ".x.gif." + std::to_string(kNoSuchProcess) + ".Ab12Cd";
    put(at(theirs), "theirs");
    ASSERT_EQ(::chown(at(theirs).c_str(), 1234, 1234), 0);
    age(at(theirs), kThen - 3600);
    std::string why;
    FileWriter out;
    ASSERT_TRUE(out.open(at("x.gif"), why, Accept::Anything, at_time(kThen))) << why;
    out.abandon();
    EXPECT_EQ(::access(at(theirs).c_str(), F_OK), 0);
}

}  // namespace
}  // namespace host::files::test
