// The window's settings file: where it lives, what it keeps, and what happens
// when it is missing, broken or cannot be written.
#include "host/launch/window_settings.h"
#include "host/launch/window_settings_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace host {
namespace {

class Settings : public ::testing::Test {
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

TEST_F(Settings, MissingGivesTheDefaultsQuietly) {
    std::string problem = "stale";
    EXPECT_EQ(load_window_settings(path, problem), WindowSettings{});
    EXPECT_EQ(problem, "");
}

TEST_F(Settings, SavedSettingsReadBack) {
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

TEST_F(Settings, SavedThroughANameOfItsOwnAndNothingLeftBeside) {
    // What another run left under a fixed temporary name is neither written
    // into nor in the way.
    ::mkdir((root + "/wave-engine").c_str(), 0755);
    ASSERT_EQ(::mkdir((path + ".new").c_str(), 0755), 0);
    std::string problem;
    ASSERT_TRUE(save_window_settings(path, {800, 600, 1, 2, false}, problem)) << problem;
    EXPECT_EQ(load_window_settings(path, problem), (WindowSettings{800, 600, 1, 2, false}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root + "/wave-engine"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"window.ini", "window.ini.new"}));
    ::rmdir((path + ".new").c_str());
}

TEST_F(Settings, CommentsOtherSectionsAndSpacesAreFine) {
    write(
        "# mine\n; also mine\n[other]\nanything = at all\n\n[window]\n  width=900 \nfullscreen "
        "=true\n");
    std::string problem;
    const WindowSettings s = load_window_settings(path, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(s.width, 900);
    EXPECT_FALSE(s.height);
    EXPECT_TRUE(s.fullscreen);
}

TEST_F(Settings, ALineThatCannotBeTakenIsReportedInOneLineAndSkipped) {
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
        {"[window]\nrecord_format = avi\n",
         "line 2: record_format must be gif, mp4, mkv, png or apng"},
        {"[window]\ntext_screen = both\n", "line 2: text_screen must be auto, window or terminal"},
        {"[window]\naudio = loud\n", "line 2: audio must be on or off"},
        {"[window\n", "line 1: a section name needs its closing ]"},
        {"[window]\n\njust words\n", "line 3: expected key = value"},
        {"\x89PNG\r\n\x1a\n\x00\x00",
         "line 1: expected key = value (and 1 more; the lines are kept)"},
    };
    for (const auto& c : cases) {
        write(c.text);
        std::string problem;
        EXPECT_EQ(load_window_settings(path, problem), WindowSettings{}) << c.text;
        std::string says = c.says;
        if (says.find("more;") == std::string::npos) says += " (the line is kept)";
        EXPECT_EQ(problem, "ignoring " + path + ": " + says) << c.text;
        EXPECT_EQ(problem.find('\n'), std::string::npos);
    }

    // One misspelt key costs that line alone: the user's other choices hold.
    write("[window]\nfulscreen = false\nrenderer = software\nwidth = wide\nrecord_format = mkv\n");
    std::string problem;
    WindowSettings wanted;
    wanted.renderer = "software";
    wanted.record_format = "mkv";
    EXPECT_EQ(load_window_settings(path, problem), wanted);
    EXPECT_EQ(problem, "ignoring " + path +
                           ": line 2: unknown key 'fulscreen' (and 1 more; the lines are kept)");
}

// Saving rewrites what changed and nothing else: the user's comments, other
// sections, unknown keys and bad lines come back as they were.
TEST(SettingsMerge, OnlyWhatChangedIsRewritten) {
    WindowSettings placed;
    placed.width = 800;
    placed.height = 600;
    placed.renderer = "software";
    const struct {
        const char* old_text;
        WindowSettings settings;
        const char* merged;
    } cases[] = {
        // Nothing there: the whole file.
        {"", placed,
         "# wave-engine window, rewritten when the window closes\n[window]\nwidth = 800\n"
         "height = 600\nfullscreen = false\nrenderer = software\n"},
        // Values changed in their own lines, spacing kept; a new key at the
        // end of [window], before the next section.
        {"# mine\n[window]\nwidth=640\n  height =  480\nfulscreen = true\nrenderer = software\n\n"
         "[other]\nwidth = 1\n",
         placed,
         "# mine\n[window]\nwidth=800\n  height =  600\nfulscreen = true\nrenderer = software\n"
         "\n[other]\nwidth = 1\n"},
        // A bad line stays; the value is added after it.
        {"[window]\nwidth = wide\nheight = 600\nrenderer = software\n", placed,
         "[window]\nwidth = wide\nheight = 600\nrenderer = software\nwidth = 800\n"},
        // A key with no value now is dropped; CRLF lines keep their ends.
        {"[window]\r\nwidth = 800\r\nheight = 600\r\nx = 5\r\nrenderer = software\r\n", placed,
         "[window]\r\nwidth = 800\r\nheight = 600\r\nrenderer = software\r\n"},
        {"[window]\nwidth = 1\r\n", placed,
         "[window]\nwidth = 800\r\nheight = 600\nrenderer = software\n"},
        // No [window] section yet: one is added at the end.
        {"; only a comment\n", placed,
         "; only a comment\n[window]\nwidth = 800\nheight = 600\nrenderer = software\n"},
        // A key no longer known is dropped; a bad line is never touched.
        {"[window]\nwidth = 800\n", WindowSettings{}, "[window]\n"},
        {"[window]\nwidth = 800 # no comments after values\n", WindowSettings{},
         "[window]\nwidth = 800 # no comments after values\n"},
        // Nothing changed: the same bytes.
        {"[window]\nwidth = 800\nheight = 600\nrenderer = software\ncolour = blue\n", placed,
         "[window]\nwidth = 800\nheight = 600\nrenderer = software\ncolour = blue\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merged_settings_text(c.old_text, c.settings), c.merged) << c.old_text;
    }
}

TEST_F(Settings, SavingKeepsTheUsersOtherLines) {
    const std::string mine =
        "# my window\n[window]\nfulscreen = false\nrenderer = software\nrecord_format = mkv\n"
        "text_screen = window\naudio = off\n";
    write(mine);
    std::string problem;
    WindowSettings s = load_window_settings(path, problem);
    s.width = 1024;
    s.height = 768;
    ASSERT_TRUE(save_window_settings(path, s, problem)) << problem;
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, mine + "width = 1024\nheight = 768\n");

    // Nothing to change: the file is not even replaced.
    struct stat before {
    }, after{};
    ::stat(path.c_str(), &before);
    ASSERT_TRUE(save_window_settings(path, s, problem)) << problem;
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

// A settings file kept elsewhere through a link stays a link; one that is not
// a file (a FIFO would hold the start for ever, a folder) is reported at once,
// and never written: saving refuses it at once too.
TEST_F(Settings, ALinkIsFollowedAndWhatIsNotAFileIsNeverWaitedOnNorWritten) {
    write("");
    const std::string real = root + "/dotfiles-window.ini";
    std::ofstream(real) << "[window]\nwidth = 800\n";
    ::unlink(path.c_str());
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
    std::string problem;
    EXPECT_EQ(load_window_settings(path, problem).width, 800);
    ASSERT_TRUE(save_window_settings(path, {1024, 768, 1, 2, false}, problem)) << problem;
    struct stat st {};
    EXPECT_TRUE(::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    EXPECT_EQ(load_window_settings(real, problem).width, 1024);

    const auto not_saved = [&](const std::string& says) {
        SettingsFile state = SettingsFile::Read;
        EXPECT_EQ(load_window_settings(path, problem, &state), WindowSettings{});
        EXPECT_EQ(state, SettingsFile::Unusable);
        EXPECT_EQ(problem,
                  "ignoring the window's settings: " + says + "; they will not be saved there");
        // No reader and no writer on the FIFO: a write that waited would hang here.
        EXPECT_FALSE(save_window_settings(path, {1024, 768, 1, 2, false}, problem));
        EXPECT_EQ(problem, "cannot save the window's settings: " + path + " is not a regular file");
    };
    ::unlink(path.c_str());
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    not_saved(path + " is not a regular file");
    ::unlink(path.c_str());
    ::mkdir(path.c_str(), 0755);
    SettingsFile state = SettingsFile::Read;
    EXPECT_EQ(load_window_settings(path, problem, &state), WindowSettings{});
    EXPECT_EQ(state, SettingsFile::Unusable);
    EXPECT_EQ(problem, "ignoring the window's settings: cannot read " + path +
                           ": it is a folder; they will not be saved there");
}

// The configuration folders made for the settings are private; the home
// folder above them is never made.
TEST_F(Settings, FoldersAreMadePrivateAndAHomeThatIsNotThereIsNotMade) {
    const std::string config = root + "/home/.config";
    ::mkdir((root + "/home").c_str(), 0755);
    std::string problem;
    ASSERT_TRUE(save_window_settings(config + "/wave-engine/window.ini", {}, problem)) << problem;
    for (const std::string& folder : {config, config + "/wave-engine"}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }

    const std::string gone = root + "/nonexistent/home";
    EXPECT_FALSE(save_window_settings(gone + "/.config/wave-engine/window.ini", {}, problem));
    EXPECT_EQ(problem, "cannot save the window's settings: " + gone +
                           " does not exist (it is not made for them)");
    EXPECT_NE(::access((root + "/nonexistent").c_str(), F_OK), 0);
}

// A save that does not come back in time is given up, saying so. The limit is
// nil here, so nothing waits.
TEST_F(Settings, ASaveThatTakesTooLongIsGivenUp) {
    std::string problem;
    const bool saved =
        save_window_settings(path, {800, 600, 0, 0, false}, problem, std::chrono::milliseconds(0));
    if (!saved) {
        EXPECT_EQ(problem, "cannot save the window's settings: " + path +
                               " did not take them within 0 ms; given up");
    }
}

TEST_F(Settings, AnUnwritableFolderIsReported) {
    // No one, root included, creates files in /proc/self.
    std::string problem;
    EXPECT_FALSE(save_window_settings("/proc/self/window.ini", {1024, 768, 0, 0, true}, problem));
    EXPECT_NE(
        problem.find("cannot save the window's settings: cannot create /proc/self/window.ini: "),
        std::string::npos)
        << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
}

TEST_F(Settings, AFolderThatCannotBeMadeIsReported) {
    write("");
    const std::string blocked = root + "/file-not-folder/window.ini";
    std::ofstream(root + "/file-not-folder") << "x";
    std::string problem;
    EXPECT_FALSE(save_window_settings(blocked, {}, problem));
    EXPECT_NE(problem.find("file-not-folder"), std::string::npos) << problem;
    EXPECT_NE(problem.find("cannot save the window's settings"), std::string::npos) << problem;
    EXPECT_FALSE(save_window_settings("", {}, problem));
    EXPECT_NE(problem.find("no configuration folder"), std::string::npos) << problem;
}

}  // namespace
}  // namespace host
