// The window's settings file: where it lives, what it keeps, and what happens
// when it is missing, broken or cannot be written.
#include "host/launch/window_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pc {
namespace {

// Gives each test an empty folder of its own. The wave-engine folder inside is not made here:
// write() makes it, or the save under test has to.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/window-settings-XXXXXX";
        root = ::mkdtemp(pattern);
        path = root + "/wave-engine/window.ini";
    }
    void TearDown() override {
        ::chmod(root.c_str(), 0755);
        // The permissions are set first because entries cannot be removed from a folder that
        // denies writing.
        std::system(("rm -rf " + root).c_str());
    }
    // Can be called again and again: a folder that already exists is left alone, and opening the
    // stream empties the old file, so each text replaces the last.
    void write(const std::string& text) {
        ::mkdir((root + "/wave-engine").c_str(), 0755);
        std::ofstream(path) << text;
    }

    std::string root, path;
};

// An absolute XDG folder wins, even without a home. An empty one counts as unset and is passed
// over quietly, a relative one is passed over with a message, and with no usable home either the
// path comes back empty.
TEST(SettingsPath, LivesInTheConfigurationFolderOrSaysWhyNot) {
    using S = std::optional<std::string>;
    struct Case {
        S xdg, home;
        const char* path;
        const char* problem;  // part of it; "" for none
    } cases[] = {
        {"/cfg", "/home/u", "/cfg/wave-engine/window.ini", ""},
        {std::nullopt, "/home/u", "/home/u/.config/wave-engine/window.ini", ""},
        {"", "/home/u", "/home/u/.config/wave-engine/window.ini", ""},
        // Not absolute: ignored, as the standard says, and said.
        {"relative", "/home/u", "/home/u/.config/wave-engine/window.ini", "not an absolute path"},
        {"relative", std::nullopt, "", "will not be remembered"},
        {std::nullopt, std::nullopt, "", "HOME is not set"},
        {std::nullopt, "not/absolute", "", "HOME is not set"},
        {"/cfg", std::nullopt, "/cfg/wave-engine/window.ini", ""},
    };
    for (const Case& c : cases) {
        std::string problem;
        EXPECT_EQ(window_settings_path(c.xdg, c.home, problem), c.path) << c.xdg.value_or("-");
        // Searching for an empty string succeeds in any text, so the cases without a problem need
        // an exact comparison.
        if (*c.problem == 0) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST_F(SettingsFile, MissingGivesTheDefaultsQuietly) {
    // Starts with text in it to show that loading clears the problem, not merely leaves it alone.
    std::string problem = "stale";
    EXPECT_EQ(load_window_settings(path, problem), WindowSettings{});
    EXPECT_EQ(problem, "");
}

TEST_F(SettingsFile, SavedSettingsReadBack) {
    // All cases go through one file, so each save must drop what the previous one held: the last,
    // all defaults, must not read back the format saved before it. A position of 0, 0 must also
    // stay distinct from no position.
    const WindowSettings cases[] = {
        {1280, 800, 100, -20, false},
        {640, 480, std::nullopt, std::nullopt, true},
        {800, 600, 0, 0, false, "software"},
        {800, 600, 0, 0, false, std::nullopt, "mp4"},
        {},
    };
    for (const WindowSettings& s : cases) {
        std::string problem;
        ASSERT_TRUE(save_window_settings(path, s, problem))
            << problem;  // creates the folder the first time
        EXPECT_EQ(load_window_settings(path, problem), s);
        EXPECT_EQ(problem, "");
    }
    EXPECT_NE(::access((path + ".new").c_str(), F_OK), 0);
}

TEST_F(SettingsFile, SavedThroughANameOfItsOwnAndNothingLeftBeside) {
    // What another run left under a fixed temporary name is neither written
    // into nor in the way.
    ::mkdir((root + "/wave-engine").c_str(), 0755);
    // A folder under that name can be neither opened for writing nor replaced by a file, so a save
    // that relied on the name would fail here.
    ASSERT_EQ(::mkdir((path + ".new").c_str(), 0755), 0);
    std::string problem;
    ASSERT_TRUE(save_window_settings(path, {800, 600, 1, 2, false}, problem)) << problem;
    EXPECT_EQ(load_window_settings(path, problem), (WindowSettings{800, 600, 1, 2, false}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/wave-engine"))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted first. Exactly two of
    // them means the save's own temporary file is gone.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"window.ini", "window.ini.new"}));
    ::rmdir((path + ".new").c_str());
}

TEST_F(SettingsFile, CommentsOtherSectionsAndSpacesAreFine) {
    // The unknown key is accepted because it stands in another section; under [window] it would
    // make the file broken.
    write(
        "# mine\n; also mine\n[other]\nanything = at all\n\n[window]\n  width=900 \nfullscreen "
        "=true\n");
    std::string problem;
    const WindowSettings s = load_window_settings(path, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(s.width, 900);
    // A key that is not given stays unset, even when its partner is.
    EXPECT_FALSE(s.height);
    EXPECT_TRUE(s.fullscreen);
}

TEST_F(SettingsFile, ABrokenFileIsReportedInOneLineAndIgnored) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"[window]\nwidth = wide\n", "line 2: width must be a whole number of pixels"},
        {"[window]\nheight = 0\n", "line 2: height must be a whole number of pixels"},
        {"[window]\nwidth = 99999999999\n", "line 2: width must be a whole number of pixels"},
        {"[window]\nx = 1.5\n", "line 2: x must be a whole number"},
        {"[window]\nfullscreen = yes\n", "line 2: fullscreen must be true or false"},
        {"[window]\ncolour = blue\n", "line 2: unknown key 'colour'"},
        {"[window]\nrenderer = vulkan\n", "line 2: renderer must be auto, gl or software"},
        {"[window]\nrecord_format = avi\n", "line 2: record_format must be gif, mp4 or mkv"},
        {"[window\n", "line 1: a section name needs its closing ]"},
        {"[window]\n\njust words\n", "line 3: expected key = value"},
        {"\x89PNG\r\n\x1a\n\x00\x00", "line 1: expected key = value"},
    };
    for (const auto& c : cases) {
        // The text is passed as a C string, so the last case is written only up to its first zero
        // byte.
        write(c.text);
        std::string problem;
        EXPECT_EQ(load_window_settings(path, problem), WindowSettings{}) << c.text;
        EXPECT_EQ(problem, "ignoring " + path + ": " + std::string(c.says)) << c.text;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
    }
}

// A settings file kept elsewhere through a link stays a link; one that is not
// a file (a FIFO would hold the start for ever, a folder) is reported at once.
TEST_F(SettingsFile, ALinkIsFollowedAndWhatIsNotAFileIsReportedNotWaitedOn) {
    // Called for the folder it makes; the empty file is removed again to make room for the link.
    write("");
    const std::string real = root + "/dotfiles-window.ini";
    std::ofstream(real) << "[window]\nwidth = 800\n";
    ::unlink(path.c_str());
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
    std::string problem;
    EXPECT_EQ(load_window_settings(path, problem).width, 800);
    ASSERT_TRUE(save_window_settings(path, {1024, 768, 1, 2, false}, problem)) << problem;
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it. Saving by renaming a new file
    // over the path would turn the link into a plain file and leave the real one at 800.
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ(load_window_settings(real, problem).width, 1024);

    ::unlink(path.c_str());
    // Nothing ever opens the other end of this FIFO, so a plain blocking open for reading would
    // hang the test, not fail it.
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    EXPECT_EQ(load_window_settings(path, problem), WindowSettings{});
    EXPECT_EQ(problem, "ignoring the window's settings: " + path + " is not a regular file");
    ::unlink(path.c_str());
    ::mkdir(path.c_str(), 0755);
    EXPECT_EQ(load_window_settings(path, problem), WindowSettings{});
    EXPECT_EQ(problem, "ignoring the window's settings: cannot read " + path + ": it is a folder");
}

TEST_F(SettingsFile, AnUnwritableFolderIsReported) {
    // No one, root included, creates files in /proc/self.
    std::string problem;
    EXPECT_FALSE(save_window_settings("/proc/self/window.ini", {1024, 768, 0, 0, true}, problem));
    // Only the start of the message is compared, because the system's own reason follows it.
    EXPECT_NE(
        problem.find("cannot save the window's settings: cannot create /proc/self/window.ini: "),
        std::string::npos)
        << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
}

TEST_F(SettingsFile, AFolderThatCannotBeMadeIsReported) {
    // A regular file stands where the folder should be, which stops even root from creating it.
    write("");
    const std::string blocked = root + "/file-not-folder/window.ini";
    std::ofstream(root + "/file-not-folder") << "x";
    std::string problem;
    EXPECT_FALSE(save_window_settings(blocked, {}, problem));
    EXPECT_NE(problem.find("file-not-folder"), std::string::npos) << problem;
    EXPECT_NE(problem.find("cannot save the window's settings"), std::string::npos) << problem;
    // An empty path is what window_settings_path returns when it finds no folder, so saving has to
    // take it and say why nothing was kept.
    EXPECT_FALSE(save_window_settings("", {}, problem));
    EXPECT_NE(problem.find("no configuration folder"), std::string::npos) << problem;
}

}  // namespace
}  // namespace pc
