// A fresh folder per test, removed with everything in it.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace host::files::test {

// Gives each test a folder of its own under /tmp: SetUp makes it and keeps its path in `dir`,
// which at() puts before a name and entries() lists. put() and get() take full paths, so a test
// passes them what at() returns.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/files-test-XXXXXX";
        // mkdtemp writes the unique name over the X's, so `pattern` has to be a writable array and
        // is copied to `dir` only afterwards.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + dir).c_str()); }

    std::string at(const std::string& name) const { return dir + "/" + name; }
    static void put(const std::string& path, const std::string& text) {
        // The unnamed stream is closed at the end of the statement, so the text is flushed before
        // put() returns.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string get(const std::string& path) {
        // A missing file gives an empty string, just as an empty one does.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The folder's entries, hidden ones included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (const dirent* e = ::readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(d);
        }
        // readdir promises no order; sorting lets tests compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
};

}  // namespace host::files::test
