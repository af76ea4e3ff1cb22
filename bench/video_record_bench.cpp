// What an MP4 or MKV recording costs, beside the refresh rate it must keep up
// with: one wave frame at the widest amplitude drawn and recorded, every frame
// different, at 70.086 frames a second of machine time. The time per frame
// includes the encoder's own thread (finish() waits for it), so "frames_per_s"
// against 70.086 says whether a recording keeps up with the window;
// "bytes_per_s" is the file's growth per second of the run.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "gfx/gfx.h"
#include "host/capture/video_recorder.h"
#include "host/headless/headless_host.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

namespace {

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
    const bool mp4 = state.range(0) == 0;
    const int width = static_cast<int>(state.range(1));
    const std::string path =
        "/tmp/wave-bench-" + std::to_string(::getpid()) + (mp4 ? "-video.mp4" : "-video.mkv");
    host::VideoRecorder recorder;
    std::string why;
    if (!recorder.open(path, mp4 ? host::RecordFormat::Mp4 : host::RecordFormat::Mkv,
                       {width, width * 3 / 4}, why)) {
        return state.SkipWithError(why.c_str());
    }
    const uint8_t* frame = machine.memory().data() + 0xA0000;
    uint64_t at = 0;
    for (auto _ : state) {
        wave::detail::draw_frame();
        recorder.add({frame, &machine.dac().entries(), machine.dac().mask()}, at);
        at += pc::RetraceTiming::kFrameNs;
    }
    recorder.finish(at, why);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) state.counters["bytes_per_s"] = st.st_size / (at / 1e9);
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    std::remove(path.c_str());
}
// MP4 at 1440 × 1080 (the default) and 640 × 480; MKV (always 320 × 200).
BENCHMARK(BM_WaveFrameVideo)
    ->ArgNames({"mp4_0_mkv_1", "width"})
    ->Args({0, 1440})
    ->Args({0, 640})
    ->Args({1, 320})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
