// What a recording costs, beside the refresh rate it must keep up with: one
// wave frame at the widest amplitude drawn and recorded, every frame
// different, at 70.086 frames a second of machine time. The time per frame
// includes the encoder's own threads (finish() waits for them), so
// "frames_per_s" against 70.086 says whether a recording keeps up with the
// window; "machine_ms_per_frame" is the CPU time of the machine's thread (the
// drawing and add()), "cpu_ms_per_frame" of all the process's threads,
// "peak_rss_mb" the resident memory at its highest (run one benchmark a
// process, --benchmark_filter, for a figure of its own), "bytes_per_s" the
// file's growth per second of the run. Each frame comes with its refresh's
// sound (a chord of square-ish tones), as the machine hands it over.
//
// BM_AudioTrackSecond: the sound track alone, a second of it encoded and put
// in its container (AAC in an MP4, FLAC in an MKV) to a sink that keeps only
// the count of bytes: the time an iteration takes is the cost of a second of
// recording, "bytes_per_s" what it adds to the file.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "gfx/gfx.h"
#include "host/capture/audio_track.h"
#include "host/capture/yuv_planes.h"
#include "host/capture/video_recorder.h"
#include "host/headless/headless_host.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "pc/sound_rate.h"
#include "wave_demo/wave.h"

namespace {

// The CPU time of all the process's threads, in seconds.
double process_cpu_s() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double thread_cpu_s() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// VmHWM of /proc/self/status, in MB.
double peak_resident_mb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1000;
}

// A second of sound with something to encode: C, E and G as their first
// three odd harmonics, as a square wave has them.
std::vector<int16_t> a_second_of_chord() {
    std::vector<int16_t> out(pc::kSampleHz);
    for (size_t i = 0; i < out.size(); ++i) {
        double v = 0;
        for (const double hz : {261.6, 329.6, 392.0})
            for (const int k : {1, 3, 5})
                v += std::sin(2 * std::numbers::pi * hz * k * double(i) / pc::kSampleHz) / k;
        out[i] = static_cast<int16_t>(v * 3000);
    }
    return out;
}

void BM_WaveFrameVideo(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    gfx::set_vga_mode();
    for (uint32_t i = 0; i < pc::kScreenBytes; ++i) {
        gfx::virtualscreen[static_cast<uint16_t>(i)] =
            static_cast<uint8_t>((i % 320) / 8 + (i / 320) / 5 * 16);
    }
    wave::MakeSinCos();
    wave::SPEED = 105;
    const auto format = static_cast<host::RecordFormat>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    const std::string path = "/tmp/wave-bench-" + std::to_string(::getpid()) + "-video." +
                             host::record_extension(format);
    // The peak resident memory from here on (the kernel's high-water mark, reset).
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    std::string why;
    const std::unique_ptr<host::Recorder> recorder =
        host::start_recorder(path, format, {width, width * 3 / 4}, why);
    if (!recorder) return state.SkipWithError(why.c_str());
    const uint8_t* frame = machine.memory().data() + 0xA0000;
    const std::vector<int16_t> sound = a_second_of_chord();
    uint64_t at = 0, sample = 0;
    const double cpu_start = process_cpu_s();
    double machine_s = 0;  // the machine's thread: drawing and handing the frame on
    for (auto _ : state) {
        const double before = thread_cpu_s();
        wave::detail::draw_frame();
        recorder->add({frame, &machine.dac().entries(), machine.dac().mask()}, at);
        at += pc::RetraceTiming::kFrameNs;
        const uint64_t due = pc::samples_due(at);
        for (uint64_t from = sample % pc::kSampleHz; sample < due; from = 0) {
            const size_t count = size_t(std::min<uint64_t>(due - sample, pc::kSampleHz - from));
            recorder->add_samples(sound.data() + from, count, sample);
            sample += count;
        }
        machine_s += thread_cpu_s() - before;
    }
    recorder->finish(at, why);
    state.counters["machine_ms_per_frame"] =
        machine_s * 1e3 / static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] =
        (process_cpu_s() - cpu_start) * 1e3 / static_cast<double>(state.iterations());
    state.counters["peak_rss_mb"] = peak_resident_mb();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) state.counters["bytes_per_s"] = st.st_size / (at / 1e9);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}
// The format is host::RecordFormat's number: MP4 (1) at 640 × 480, 1440 × 1080
// (the default), 2880 × 2160, 3512 × 2634 (the largest a 15-processor machine
// keeps up with: mp4_pace.h) and 3840 × 2880 (refused there, which the
// benchmark reports as its error); GIF (0), MKV (2) and APNG (3), always 320 × 200.
BENCHMARK(BM_WaveFrameVideo)
    ->ArgNames({"format", "width"})
    ->Args({1, 640})
    ->Args({1, 1440})
    ->Args({1, 2880})
    ->Args({1, 3512})
    ->Args({1, 3840})
    ->Args({0, 320})
    ->Args({2, 320})
    ->Args({3, 320})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Writes nothing: counts the bytes a container hands over.
int count_bytes(void* opaque, uint8_t* /*data*/, int size) {
    *static_cast<int64_t*>(opaque) += size;
    return size;
}

void BM_AudioTrackSecond(benchmark::State& state) {
    const bool mp4 = state.range(0) == 1;
    const std::vector<int16_t> second = a_second_of_chord();
    int64_t bytes = 0;
    AVFormatContext* format = nullptr;
    avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "matroska", nullptr);
    constexpr int kBuffer = 1 << 16;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBuffer));
    format->pb = avio_alloc_context(buffer, kBuffer, 1, &bytes, nullptr, count_bytes, nullptr);
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    {
        host::AudioTrack track;
        int status = 0;
        std::string what;
        if (!track.open(format, mp4, status, what)) return state.SkipWithError(what.c_str());
        AVDictionary* options = nullptr;
        if (mp4) av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+delay_moov", 0);
        if (avformat_write_header(format, &options) < 0) return state.SkipWithError("header");
        av_dict_free(&options);
        for (auto _ : state) track.add(second.data(), second.size());
        track.finish();
        av_write_trailer(format);
    }
    state.counters["bytes_per_s"] = double(bytes) / double(state.iterations());
    avio_context_free(&format->pb);
    avformat_free_context(format);
}
// 1: AAC in an MP4; 2: FLAC in an MKV (host::RecordFormat's numbers).
BENCHMARK(BM_AudioTrackSecond)->ArgName("format")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One frame into an MP4's planes, alone, on one thread, at each size: the
// recorder's way (the palette's colours converted once, nearest neighbour
// into each plane) beside what it replaced (an RGB picture at the video's
// size, then swscale's accurate conversion of every pixel) and beside
// swscale's nearest-neighbour scaler on the indexed frame itself.
struct PlaneFrame {
    explicit PlaneFrame(int w) : width(w), height(w * 3 / 4) {
        for (int i = 0; i < 3; ++i) {
            const int pw = i ? width / 2 : width, ph = i ? height / 2 : height;
            planes[size_t(i)].resize(size_t(pw) * size_t(ph));
            data[i] = planes[size_t(i)].data();
            strides[i] = pw;
        }
        for (uint32_t i = 0; i < pc::kScreenBytes; ++i)
            picture.pixels[i] = uint8_t((i % 320) / 8 + (i / 320) / 5 * 16 + i % 3);
        for (size_t i = 0; i < 768; ++i) picture.colours[i] = uint8_t(i * 37 / 3);
    }
    int width, height;
    host::RecordedPicture picture;
    std::array<std::vector<uint8_t>, 3> planes;
    uint8_t* data[3];
    int strides[3];
};

void BM_PlanesFromIndexes(benchmark::State& state) {
    PlaneFrame f(static_cast<int>(state.range(0)));
    host::YuvPlanes planes(f.width, f.height);
    for (auto _ : state) {
        planes.write(f.picture, f.data, f.strides);
        benchmark::DoNotOptimize(f.planes[0].data());
        benchmark::ClobberMemory();
    }
}

void BM_RgbPictureThroughSwscale(benchmark::State& state) {
    PlaneFrame f(static_cast<int>(state.range(0)));
    std::vector<uint8_t> rgb(size_t(f.width) * size_t(f.height) * 3);
    SwsContext* sws =
        sws_getContext(f.width, f.height, AV_PIX_FMT_RGB24, f.width, f.height, AV_PIX_FMT_YUV420P,
                       SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    std::vector<int> column, row;
    for (int x = 0; x < f.width; ++x) column.push_back((2 * x + 1) * 320 / (2 * f.width));
    for (int y = 0; y < f.height; ++y) row.push_back((2 * y + 1) * 200 / (2 * f.height));
    for (auto _ : state) {
        for (int y = 0; y < f.height; ++y) {
            const uint8_t* source = f.picture.pixels.data() + size_t(row[size_t(y)]) * 320;
            uint8_t* out = rgb.data() + size_t(y) * size_t(f.width) * 3;
            for (int x = 0; x < f.width; ++x)
                std::memcpy(out + 3 * x, &f.picture.colours[3 * source[column[size_t(x)]]], 3);
        }
        const uint8_t* in[1] = {rgb.data()};
        const int in_stride[1] = {3 * f.width};
        sws_scale(sws, in, in_stride, 0, f.height, f.data, f.strides);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
}

void BM_SwscaleNearestFromIndexes(benchmark::State& state) {
    PlaneFrame f(static_cast<int>(state.range(0)));
    SwsContext* sws = sws_getContext(320, 200, AV_PIX_FMT_PAL8, f.width, f.height,
                                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    std::array<uint32_t, 256> palette{};  // B, G, R, A in memory
    for (size_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u | uint32_t(f.picture.colours[3 * i]) << 16 |
                     uint32_t(f.picture.colours[3 * i + 1]) << 8 | f.picture.colours[3 * i + 2];
    for (auto _ : state) {
        const uint8_t* in[2] = {f.picture.pixels.data(),
                                reinterpret_cast<uint8_t*>(palette.data())};
        const int in_stride[2] = {320, 0};
        sws_scale(sws, in, in_stride, 0, 200, f.data, f.strides);
        benchmark::ClobberMemory();
    }
    sws_freeContext(sws);
}

#define PLANE_SIZES ->Arg(640)->Arg(1440)->Arg(2880)->Arg(3840)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_PlanesFromIndexes) PLANE_SIZES;
BENCHMARK(BM_RgbPictureThroughSwscale) PLANE_SIZES;
BENCHMARK(BM_SwscaleNearestFromIndexes) PLANE_SIZES;

}  // namespace
