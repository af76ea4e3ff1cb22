// What --trace and --record cost. A palette load (769 port writes) with the
// trace off, kept in memory as the tests keep it, and streamed to a file as
// --trace does; and one wave frame recorded to a GIF beside drawing it alone.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "host/capture/gif_recorder.h"
#include "host/launch/program_options.h"
#include "host/capture/trace_writer.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"
#include "wave_demo/wave.h"

namespace {

std::string scratch(const char* name) {
    return "/tmp/wave-bench-" + std::to_string(::getpid()) + "-" + name;
}

void load_palette() {
    dos::outp(0x3C8, 0);
    for (int i = 0; i < 768; ++i) dos::outp(0x3C9, static_cast<uint8_t>(i & 63));
}

enum Tracing { kOff, kInMemory, kToFile };

void BM_PaletteLoad(benchmark::State& state) {
    host::HeadlessHost host;
    pc::Machine machine(host);
    const auto tracing = static_cast<Tracing>(state.range(0));
    const std::string path = scratch("trace.txt");
    host::TraceWriter writer(host::kTraceAll);
    std::string why;
    if (tracing == kToFile) {
        if (!writer.open(path, why)) return state.SkipWithError(why.c_str());
        writer.set_clock(&machine.clock());
        machine.trace().set_sink(&writer);
    }
    for (auto _ : state) {
        if (tracing == kInMemory) machine.trace().start();  // as a test does, cleared each time
        load_palette();
    }
    machine.trace().set_sink(nullptr);
    writer.close(why);
    struct stat st {};
    if (tracing == kToFile && ::stat(path.c_str(), &st) == 0) {
        state.counters["bytes_per_event"] =
            static_cast<double>(st.st_size) / (state.iterations() * 769.0);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 769);
}
BENCHMARK(BM_PaletteLoad)->ArgName("off0_memory1_file2")->Arg(kOff)->Arg(kInMemory)->Arg(kToFile);

// One wave frame at the widest amplitude, drawn, and (Arg 1) given to a GIF
// recording at 70 Hz machine time. "gif_bytes_per_s" is the file's growth per
// second of the run.
void BM_WaveFrameRecorded(benchmark::State& state) {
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
    const bool record = state.range(0) != 0;
    const std::string path = scratch("wave.gif");
    host::GifRecorder recorder;
    std::string why;
    if (record && !recorder.open(path, why)) return state.SkipWithError(why.c_str());
    const uint8_t* frame = machine.memory().data() + 0xA0000;
    uint64_t at = 0;
    for (auto _ : state) {
        wave::detail::draw_frame();
        if (record) recorder.add({frame, &machine.dac().entries(), machine.dac().mask()}, at);
        at += pc::RetraceTiming::kFrameNs;
        benchmark::ClobberMemory();
    }
    if (record) {
        recorder.finish(at, why);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0)
            state.counters["gif_bytes_per_s"] = st.st_size / (at / 1e9);
        std::remove(path.c_str());
    }
}
BENCHMARK(BM_WaveFrameRecorded)->ArgName("recorded")->Arg(0)->Arg(1);

}  // namespace
