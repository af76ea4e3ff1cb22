// Files a program reads come from the current folder first, then from its data
// folders; files it writes stay in the current folder.
#include "pc/data_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "pc/dos.h"
#include "tests/support/headless_machine.h"

namespace {

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

std::string read_via_dos(const char* name) {
    dos::FILE* f = dos::fopen(name, "rb");
    if (!f) return "(none)";
    std::string text;
    for (int16_t c = dos::fgetc(f); c != EOF; c = dos::fgetc(f)) text += static_cast<char>(c);
    dos::fclose(f);
    return text;
}

class DataFolders : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        char pattern[] = "/tmp/data-folders-XXXXXX";
        root = ::mkdtemp(pattern);
        for (const char* sub : {"/run", "/build", "/share"}) ::mkdir((root + sub).c_str(), 0755);
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        previous = here;
        ASSERT_EQ(::chdir((root + "/run").c_str()), 0);
        pc::set_data_folders({root + "/build", root + "/share"});
    }
    void TearDown() override {
        pc::set_data_folders({});
        EXPECT_EQ(::chdir(previous.c_str()), 0);
        std::system(("rm -rf " + root).c_str());
        HeadlessMachine::TearDown();
    }

    std::string root, previous;
};

TEST_F(DataFolders, TheCurrentFolderComesFirstThenEachDataFolderInTurn) {
    write_file(root + "/share/PICTURE.PCX", "installed");
    EXPECT_EQ(read_via_dos("picture.pcx"), "installed");  // matched ignoring case, there too
    write_file(root + "/build/Picture.pcx", "built");
    EXPECT_EQ(read_via_dos("picture.pcx"), "built");
    write_file(root + "/run/picture.pcx", "here");
    EXPECT_EQ(read_via_dos("picture.pcx"), "here");
    EXPECT_EQ(read_via_dos("absent.pcx"), "(none)");
}

TEST_F(DataFolders, AbsoluteNamesAndNamesWithFoldersAreKept) {
    write_file(root + "/build/a.txt", "data");
    ::mkdir((root + "/build/sub").c_str(), 0755);
    write_file(root + "/build/sub/b.txt", "nested");
    EXPECT_EQ(read_via_dos((root + "/run/a.txt").c_str()), "(none)");
    // Not even a name that would be a data file with its folders run together.
    write_file(root + "/build/wave-data-folders-test.txt", "data");
    EXPECT_EQ(read_via_dos("/wave-data-folders-test.txt"), "(none)");
    EXPECT_EQ(read_via_dos("sub/b.txt"), "nested");  // relative names keep their folders
}

TEST_F(DataFolders, FilesWrittenGoToTheCurrentFolder) {
    write_file(root + "/build/notes.txt", "shipped");
    dos::FILE* f = dos::fopen("notes.txt", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("mine", f);
    dos::fclose(f);
    EXPECT_EQ(read_via_dos("notes.txt"), "mine");
    std::ifstream shipped(root + "/build/notes.txt");
    std::string text;
    shipped >> text;
    EXPECT_EQ(text, "shipped");  // untouched
    // Opened for update: the current folder's file, never the data folder's.
    write_file(root + "/build/log.txt", "x");
    EXPECT_EQ(dos::fopen("log.txt", "r+b"), nullptr);
}

}  // namespace
