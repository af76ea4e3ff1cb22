// The sound's cost per second of machine time: the speaker's band-limited
// steps, the FM card, and the whole mix through the machine; beside them the
// other emulators libadplug carries, at the same voices, to choose between them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/fm_card.h"
#include "pc/pit.h"
#include "pc/sound.h"
#include "pc/sound_rate.h"
#include "pc/speaker.h"

#if WAVE_HAVE_ADPLUG
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>
#endif

namespace {

constexpr uint64_t kSecondNs = 1'000'000'000;

// A three-voice chord, register by register.
template <typename Write>
void chord(Write write) {
    const uint16_t fnums[] = {580, 731, 869};
    for (int ch = 0; ch < 3; ++ch) {
        const uint8_t op = static_cast<uint8_t>(ch);
        write(0x20 + op, 0x21);
        write(0x23 + op, 0x21);
        write(0x40 + op, 0x10);  // a little modulation: harmonics to make
        write(0x43 + op, 0x00);
        write(0x60 + op, 0xF4);
        write(0x63 + op, 0xF4);
        write(0x80 + op, 0x27);
        write(0x83 + op, 0x27);
        write(0xC0 + ch, 0x06);
        write(0xA0 + ch, fnums[ch] & 0xFF);
        write(0xB0 + ch, 0x20 | 4 << 2 | (fnums[ch] >> 8 & 3));
    }
}

// A 440 Hz square wave on the speaker, a second of it per iteration.
void BM_SpeakerSecond(benchmark::State& state) {
    pc::Pit pit;
    pc::Speaker speaker;
    pit.write(0x43, 0xB6, 0);
    pit.write(0x42, 2712 & 0xFF, 0);
    pit.write(0x42, 2712 >> 8, 0);
    pit.set_gate(2, true, 0);
    speaker.set_data(true);
    std::vector<int32_t> out;
    uint64_t now = 0;
    for (auto _ : state) {
        out.clear();
        for (int frame = 1; frame <= 70; ++frame)
            speaker.advance(pit, now + frame * kSecondNs / 70, out);
        now += kSecondNs;
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("one second of machine time");
}
BENCHMARK(BM_SpeakerSecond)->Unit(benchmark::kMicrosecond);

// The FM card's second of a chord (its emulator at 48 kHz).
void BM_FmCardSecond(benchmark::State& state) {
    pc::FmCard card;
    chord([&](int reg, int value) {
        card.write_index(static_cast<uint8_t>(reg));
        card.write_data(static_cast<uint8_t>(value), 0);
    });
    std::vector<int32_t> out;
    for (auto _ : state) {
        out.clear();
        card.render(pc::kSampleHz, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("one second of machine time");
}
BENCHMARK(BM_FmCardSecond)->Unit(benchmark::kMicrosecond);

// Both, mixed as the machine mixes them, a frame at a time.
void BM_MixSecond(benchmark::State& state) {
    pc::Pit pit;
    pc::Sound sound(0);
    pit.write(0x43, 0xB6, 0);
    pit.write(0x42, 2712 & 0xFF, 0);
    pit.write(0x42, 2712 >> 8, 0);
    pit.set_gate(2, true, 0);
    sound.speaker().set_data(true);
    chord([&](int reg, int value) {
        sound.fm().write_index(static_cast<uint8_t>(reg));
        sound.fm().write_data(static_cast<uint8_t>(value), 0);
    });
    uint64_t now = 0;
    for (auto _ : state) {
        for (int frame = 1; frame <= 70; ++frame) sound.advance(pit, now + frame * kSecondNs / 70);
        now += kSecondNs;
        benchmark::DoNotOptimize(sound.pending().data());
        sound.take();
    }
    state.SetLabel("one second of machine time");
}
BENCHMARK(BM_MixSecond)->Unit(benchmark::kMicrosecond);

#if WAVE_HAVE_ADPLUG
// The library's emulators, a second of the same chord each.
void BM_LibraryEmulatorSecond(benchmark::State& state, std::unique_ptr<Copl> opl) {
    chord([&](int reg, int value) { opl->write(reg, value); });
    std::vector<short> out(pc::kSampleHz * 2);
    for (auto _ : state) {
        opl->update(out.data(), static_cast<int>(pc::kSampleHz));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_LibraryEmulatorSecond, nemuopl_cycle_exact, std::make_unique<CNemuopl>(48000))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibraryEmulatorSecond, emuopl, std::make_unique<CEmuopl>(48000, true, false))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibraryEmulatorSecond, wemuopl, std::make_unique<CWemuopl>(48000, true, false))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibraryEmulatorSecond, kemuopl, std::make_unique<CKemuopl>(48000, true, false))
    ->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
