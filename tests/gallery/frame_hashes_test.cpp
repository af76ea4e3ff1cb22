// The gallery's frames against the golden table: a change to a picture, a
// scene or the engine that alters what the gallery shows fails here, scene and
// frame named, until the table is regenerated on purpose (frame_hashes.h).
#include "tests/gallery/frame_hashes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pc/write_blame.h"

namespace {

TEST(GalleryFrameHashes, EveryScenesFramesAreTheGoldenOnes) {
    std::ifstream in(GALLERY_FRAME_HASHES);
    ASSERT_TRUE(in) << GALLERY_FRAME_HASHES;
    std::vector<std::string> want;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') want.push_back(line);
    }
    const auto table = gallery_testing::gallery_frame_hashes(GALLERY_DIR);
    std::vector<std::string> got;
    for (const auto& h : table) got.push_back(gallery_testing::format_frame_hash(h));
    ASSERT_EQ(got.size(), want.size()) << "every scene reaches its hashed frames";
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "scene, frame, hash";
}

// Under the blame (--blame) every effect draws what it draws without: the
// stores the blame does for the processor, steps or moves whole, in every
// routine of the engine, leave the golden frames.
TEST(GalleryFrameHashes, ABlameRunShowsTheGoldenFramesToo) {
    if (!pc::WriteBlame::supported()) GTEST_SKIP() << pc::WriteBlame::unsupported_why();
    std::ifstream in(GALLERY_FRAME_HASHES);
    ASSERT_TRUE(in) << GALLERY_FRAME_HASHES;
    std::vector<std::string> want;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#' && line.find(" 10 ") != std::string::npos)
            want.push_back(line);
    }
    const auto table =
        gallery_testing::gallery_frame_hashes(GALLERY_DIR, 10, pc::MachineOptions{.blame = true});
    std::vector<std::string> got;
    for (const auto& h : table) got.push_back(gallery_testing::format_frame_hash(h));
    EXPECT_EQ(got, want);
}

}  // namespace
