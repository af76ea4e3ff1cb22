// FFmpeg's log through ours: errors kept for the recording's one-line failure,
// named by the part of the library that logged them; nothing else kept, and
// nothing on standard error.
#include "host/capture/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/capture/video_recorder.h"
#include "pc/input_status.h"

namespace host {
namespace {

const char* x264_name(void*) {
    return "libx264";
}
// av_log calls item_name with the logged context to get the name it reports, so messages come out
// under "libx264" and not under class_name "x264". Fields left unset stay zero.
AVClass x264_class() {
    AVClass c{};
    c.class_name = "x264";
    c.item_name = x264_name;
    c.version = LIBAVUTIL_VERSION_INT;
    return c;
}
const AVClass kX264Class = x264_class();
struct LoggingPart {
    // av_log takes its context as a pointer to a struct whose first member is an AVClass pointer,
    // so this must stay the first field.
    const AVClass* av_class = &kX264Class;
} x264;

// One av_log call; a null context stands for a message that no part of the library claims.
struct Logged {
    void* context;
    int level;
    const char* text;
};

// A newline ends a line, not a call: two pieces give one line with one "libx264: " before it,
// while finished lines are joined by "; ".
TEST(FfmpegLog, KeepsTheErrorLinesInOneLineNamedByWhatLoggedThem) {
    route_ffmpeg_log();
    // Kept errors outlive a test, so whatever an earlier one left is taken and dropped before the
    // first case.
    take_ffmpeg_errors();
    const struct {
        const char* what;
        std::vector<Logged> logged;
        std::string kept;
    } cases[] = {
        {"an error from x264",
         {{&x264, AV_LOG_ERROR, "width not divisible by 2\n"}},
         "libx264: width not divisible by 2"},
        {"information and warnings",
         {{&x264, AV_LOG_INFO, "using cpu capabilities: AVX2\n"},
          {&x264, AV_LOG_WARNING, "VBV underflow\n"}},
         ""},
        {"a line logged in pieces",
         {{&x264, AV_LOG_ERROR, "malloc of size %d "}, {&x264, AV_LOG_ERROR, "failed\n"}},
         "libx264: malloc of size %d failed"},
        {"two lines, one without a part",
         {{&x264, AV_LOG_FATAL, "cannot open\n"}, {nullptr, AV_LOG_ERROR, "out of memory\n"}},
         "libx264: cannot open; out of memory"},
        {"a line never ended", {{&x264, AV_LOG_ERROR, "ends abruptly"}}, "libx264: ends abruptly"},
    };
    for (const auto& c : cases) {
        // The text goes through "%s" because one case holds a literal %d, which av_log would
        // otherwise read as a format with no argument.
        for (const Logged& l : c.logged) av_log(l.context, l.level, "%s", l.text);
        EXPECT_EQ(take_ffmpeg_errors(), c.kept) << c.what;
        EXPECT_EQ(take_ffmpeg_errors(), "") << c.what << ": taken once";
    }
}

TEST(FfmpegLog, ALibraryRepeatingItselfFillsAFewHundredCharactersAtMost) {
    route_ffmpeg_log();
    for (const char* piece : {"the same failure again\n", "a line that never ends "}) {
        // Each piece is 23 characters, so 2.3 million are logged against a limit of 400. The
        // second piece has no newline, so the limit must hold for an unfinished line too.
        for (int i = 0; i < 100'000; ++i) av_log(&x264, AV_LOG_ERROR, "%s", piece);
        const std::string kept = take_ffmpeg_errors();
        EXPECT_GT(kept.size(), 100u) << piece;
        EXPECT_LE(kept.size(), 400u) << piece;
    }
}

// x264 says which processor features it uses, and more, at information level:
// the recording alone, in a process of its own, routes it away.
TEST(FfmpegLog, AnMp4RecordingWritesNothingToStandardError) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing routed yet
    const std::string path = ::testing::TempDir() + "quiet-" + std::to_string(::getpid()) + ".mp4";
    const auto record = [&] {
        std::vector<uint8_t> pixels(pc::kScreenBytes, 7);
        std::array<pc::DacColor, 256> dac{};
        std::string why;
        VideoRecorder recorder;
        // Exit status 1 means the recording did not open and 2 that it did not finish, which tells
        // the two apart when the expected 0 is missed.
        if (!recorder.open(path, RecordFormat::Mp4, {320, 240}, why)) std::_Exit(1);
        for (int n = 0; n < 30; ++n) {
            pixels[size_t(n)] = uint8_t(n);
            recorder.add({pixels.data(), &dac, 0xFF}, uint64_t(n) * pc::RetraceTiming::kFrameNs);
        }
        // The last frame starts at refresh 29 and the end is at 31, so it lasts two refreshes.
        // EXPECT_EXIT needs the statement to end the process itself.
        std::_Exit(recorder.finish(31 * pc::RetraceTiming::kFrameNs, why) ? 0 : 2);
    };
    // The pattern is matched against the child's standard error, so a single character written
    // there fails the test even when the status is 0.
    EXPECT_EXIT(record(), ::testing::ExitedWithCode(0), "^$");
    std::remove(path.c_str());
}

}  // namespace
}  // namespace host
