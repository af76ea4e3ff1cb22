// Loading the bundled picture: our pcx() from a warm file cache, beside the
// PCX reader of SDL2_image on the same file, and our run-length decoder alone.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

const std::string kPicture = WAVE_SOURCE_DIR "/wave_demo/classifi.pcx";

void BM_Pcx(benchmark::State& state) {
    pc::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    for (auto _ : state) {
        if (gfx::pcx(kPicture.c_str()) != 1) state.SkipWithError("pcx failed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Pcx);

void BM_SdlImageLoad(benchmark::State& state) {
    for (auto _ : state) {
        SDL_Surface* s = IMG_Load(kPicture.c_str());
        if (s == nullptr) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        benchmark::DoNotOptimize(s->pixels);
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_SdlImageLoad);

void BM_WriteImmAlone(benchmark::State& state) {
    pc::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    std::ifstream in(kPicture, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    const auto n = static_cast<uint16_t>(file.size() - 896);
    const gfx::far_ptr<uint8_t> body = dos::malloc(n);
    dos::far_write(body, file.data() + 128, n);
    for (auto _ : state) {
        gfx::write_imm(body, body + n);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteImmAlone);

}  // namespace
