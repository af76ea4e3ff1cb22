// Where a path leads before anything is written: links read from the folder
// that holds them, the shared-folder rule, what is refused, and two paths that
// meet at one file.
#include "host/files/output_target.h"

#include <sys/sysmacros.h>

#include "host/files/file_writer.h"
#include "tests/files/scratch_folder.h"

namespace host::files::test {
namespace {

using Target = ScratchFolder;

constexpr uid_t kStranger = 4242;  // neither the folder's owner nor the caller
constexpr uid_t kCaller = 4343;

// The process as itself, but seeing every link as owned by `owner` and itself as `uid`.
Caller pretending(uid_t uid, uid_t owner) {
    Caller c = Caller::of_process();
    c.uid = uid;
    c.link_owner = [owner](const struct stat&) { return owner; };
    return c;
}

TEST(SharedFolderRule, OnlyTheFoldersOwnerOrTheFollowersLinksAreFollowedThere) {
    struct Case {
        mode_t folder_mode;
        uid_t link_owner;
        bool followed;
    } cases[] = {
        {01777, kStranger, false},  // /tmp, someone else's link
        {01777, 100, true},         // the folder's owner's
        {01777, kCaller, true},     // the caller's own
        {01770, kStranger, true},   // sticky, but only its group writes it
        {00777, kStranger, true},   // anyone writes it, but it is not sticky
        {00755, kStranger, true},
    };
    for (const Case& c : cases) {
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folder_mode;
        folder.st_uid = 100;
        EXPECT_EQ(may_follow_link(folder, c.link_owner, kCaller), c.followed)
            << std::oct << c.folder_mode << std::dec << " " << c.link_owner;
    }
}

// Another user's link in a folder anyone may write, leading to a file only
// the caller may write: refused before anything is made, the file untouched.
TEST_F(Target, AStrangersLinkInASharedFolderIsRefused) {
    const std::string shared = at("tmp");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    put(at("secret"), "only the caller writes this");
    ASSERT_EQ(::symlink("../secret", (shared + "/x.gif").c_str()), 0);

    std::string why;
    FileWriter out;
    EXPECT_FALSE(
        out.open(shared + "/x.gif", why, Accept::Anything, pretending(kCaller, kStranger)));
    EXPECT_EQ(why, "cannot write " + shared +
                       "/x.gif: it is a link in a folder anyone may write (" + shared +
                       "), put there by another user: not followed");
    EXPECT_EQ(get(at("secret")), "only the caller writes this");
    EXPECT_EQ(entries(), (std::vector<std::string>{"secret", "tmp"}));

    // Nor is such a link on the way to the file: a folder planted as a link.
    ::mkdir(at("etc").c_str(), 0755);
    put(at("etc/passwd"), "root's");
    ASSERT_EQ(::symlink("../etc", (shared + "/conf").c_str()), 0);
    EXPECT_FALSE(
        out.open(shared + "/conf/passwd", why, Accept::Anything, pretending(kCaller, kStranger)));
    EXPECT_NE(why.find("put there by another user: not followed"), std::string::npos) << why;
    EXPECT_EQ(get(at("etc/passwd")), "root's");
    EXPECT_EQ(entries(), (std::vector<std::string>{"etc", "secret", "tmp"}));

    // The caller's own link there, or the folder's owner's, is followed.
    for (const uid_t owner : {kCaller, ::geteuid()}) {
        ASSERT_TRUE(out.open(shared + "/x.gif", why, Accept::Anything, pretending(kCaller, owner)))
            << why;
        out.write("mine", 4);
        ASSERT_TRUE(out.commit(why)) << why;
        EXPECT_EQ(get(at("secret")), "mine");
    }
}

// What the path leads to decides: a block device or a socket is never a
// file's place, through a link or not; a folder is refused as such.
TEST_F(Target, WhatIsNotAFileNorACharacterDeviceNorAFifoIsRefused) {
    struct Case {
        const char* name;
        mode_t mode;
        const char* says;
    } cases[] = {
        {"disk", S_IFBLK | 0600, "it is a block device, not a file"},
        {"socket", S_IFSOCK | 0600, "it is a socket, not a file"},
    };
    for (const Case& c : cases) {
        if (::mknod(at(c.name).c_str(), c.mode, makedev(7, 250)) != 0) {
            if (S_ISBLK(c.mode)) continue;  // not root: no device node to try
        }
        const std::string link = std::string(c.name) + ".gif";
        ASSERT_EQ(::symlink(c.name, at(link).c_str()), 0);
        for (const std::string& path : {at(c.name), at(link)}) {
            std::string why;
            OutputTarget target;
            EXPECT_FALSE(target.resolve(path, why, Caller::of_process()));
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            EXPECT_EQ(why.rfind("cannot write " + path, 0), 0u) << why;
        }
    }
    std::string why;
    OutputTarget target;
    for (const std::string& path : {dir, dir + "/", at("."), at("..")}) {
        EXPECT_FALSE(target.resolve(path, why, Caller::of_process())) << path;
        EXPECT_NE(why.find("it is a folder"), std::string::npos) << why;
    }
}

// The file is replaced in the folder the lookup found: a folder moved, or a
// link changed, after the writer opened does not send the file elsewhere.
TEST_F(Target, TheFileIsReplacedInTheFolderFoundAtOpening) {
    ::mkdir(at("real").c_str(), 0755);
    ::mkdir(at("other").c_str(), 0755);
    put(at("real/a.txt"), "old");
    put(at("other/a.txt"), "not to be touched");
    ASSERT_EQ(::symlink("real/a.txt", at("link.txt").c_str()), 0);
    std::string why;
    FileWriter out;
    ASSERT_TRUE(out.open(at("link.txt"), why)) << why;
    EXPECT_EQ(out.named(), at("link.txt") + " (a link to " + at("real/a.txt") + ")");
    out.write("new", 3);
    ::unlink(at("link.txt").c_str());
    ASSERT_EQ(::symlink("other/a.txt", at("link.txt").c_str()), 0);
    ASSERT_EQ(::rename(at("real").c_str(), at("moved").c_str()), 0);
    ::mkdir(at("real").c_str(), 0755);
    ASSERT_TRUE(out.commit(why)) << why;
    EXPECT_EQ(get(at("moved/a.txt")), "new");
    EXPECT_EQ(get(at("other/a.txt")), "not to be touched");
    EXPECT_EQ(::access(at("real/a.txt").c_str(), F_OK), -1);
}

// A message through a link names both: what the user gave and where it led.
TEST_F(Target, AFailureThroughALinkNamesTheFileItLedTo) {
    // No one, root included, makes a file at the top of /sys.
    ASSERT_EQ(::symlink("/sys/no-such.gif", at("x.gif").c_str()), 0);
    std::string why;
    FileWriter out;
    EXPECT_FALSE(out.open(at("x.gif"), why));
    EXPECT_EQ(why.rfind("cannot create " + at("x.gif") + " (a link to /sys/no-such.gif): ", 0), 0u)
        << why;
}

TEST_F(Target, TwoPathsLeadToOneFileExistingOrNot) {
    ::mkdir(at("sub").c_str(), 0755);
    put(at("here.txt"), "x");
    ASSERT_EQ(::link(at("here.txt").c_str(), at("hard.txt").c_str()), 0);
    ASSERT_EQ(::symlink("a.gif", at("alias.gif").c_str()), 0);  // a.gif is not there yet
    ASSERT_EQ(::symlink("alias.gif", at("alias2.gif").c_str()), 0);
    ASSERT_EQ(::symlink("..", at("sub/up").c_str()), 0);
    ASSERT_EQ(::symlink("sub/a.gif", at("elsewhere.gif").c_str()), 0);
    struct Case {
        const char* a;
        const char* b;
        bool one;
    } cases[] = {
        {"a.gif", "alias.gif", true},    {"a.gif", "alias2.gif", true},
        {"a.gif", "sub/../a.gif", true}, {"a.gif", "sub/up/a.gif", true},
        {"a.gif", "./a.gif", true},      {"here.txt", "hard.txt", true},
        {"a.gif", "b.gif", false},       {"a.gif", "elsewhere.gif", false},
        {"a.gif", "sub/a.gif", false},   {"here.txt", "missing/here.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lead_to_one_file(at(c.a), at(c.b)), c.one) << c.a << " " << c.b;
    }
    EXPECT_TRUE(lead_to_one_file("/dev/null", "/dev/null"));
    EXPECT_FALSE(lead_to_one_file("/dev/null", "/dev/full"));
    EXPECT_EQ(entries(), (std::vector<std::string>{"alias.gif", "alias2.gif", "elsewhere.gif",
                                                   "hard.txt", "here.txt", "sub"}));
}

}  // namespace
}  // namespace host::files::test
