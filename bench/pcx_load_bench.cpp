// Loading a 256-colour PCX picture: the engine's pcx() from a warm file, and
// its write_imm + set_pal from memory, beside a plain byte-at-a-time decoder
// loop, FFmpeg's PCX decoder (from memory), SDL2_image's reader (from the file
// and from memory) and memcpy of the 64000 pixels. Argument: the picture, 0
// varied, 1 the demo's bundled picture, 2 noise, 3 a photo, 4 flat areas (see
// varied_picture.h).
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/varied_picture.h"
#include "gfx/gfx.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace {

// A file that cannot be opened gives an empty vector rather than an error, while the benchmarks
// below subtract 896 from the size, so a picture must hold at least that many bytes.
std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Sizes both arrays in Pictures and bounds each DenseRange below, so a further picture needs an
// entry at its index in both arrays.
constexpr int kPictures = 5;

// The pictures, as files and as bytes.
struct Pictures {
    std::string paths[kPictures];
    std::vector<uint8_t> bytes[kPictures];
    Pictures() {
        for (int kind = 0; kind < kPictures; ++kind) {
            if (kind == 1) {
                paths[1] = WAVE_SOURCE_DIR "/wave_demo/classifi.pcx";
                bytes[1] = read_all(paths[1]);
                continue;
            }
            // The process id in the name keeps two runs at the same time from overwriting or
            // deleting each other's pictures.
            paths[kind] =
                (std::filesystem::temp_directory_path() /
                 ("wave-bench-" + std::to_string(kind) + "-" + std::to_string(getpid()) + ".pcx"))
                    .string();
            bytes[kind] = bench::synthetic_pcx(kind);
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before a benchmark opens it.
            std::ofstream(paths[kind], std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes[kind].data()),
                       static_cast<std::streamsize>(bytes[kind].size()));
        }
    }
    ~Pictures() {
        for (int kind = 0; kind < kPictures; ++kind) {
            // Picture 1 lives in the source tree and was not written here, so it must not be
            // deleted.
            if (kind != 1) std::filesystem::remove(paths[kind]);
        }
    }
};
// Built at the first call and destroyed at normal exit, which removes the temporary files;
// references into it hold for a whole benchmark.
const Pictures& pictures() {
    static const Pictures p;
    return p;
}

void BM_EnginePcxFromFile(benchmark::State& state) {
    const std::string& path = pictures().paths[state.range(0)];
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    for (auto _ : state) {
        if (gfx::pcx(path.c_str()) != 1) state.SkipWithError("pcx failed");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EnginePcxFromFile)->DenseRange(0, kPictures - 1);

void BM_EngineWriteImmSetPal(benchmark::State& state) {
    const std::vector<uint8_t>& file = pictures().bytes[state.range(0)];
    host::HeadlessHost host;
    pc::Machine machine(host);
    gfx::create_screen(1);
    // A body longer than one 16-bit block is decoded from its first 65535 bytes.
    const auto n = static_cast<uint16_t>(std::min<size_t>(file.size() - 896, 0xFFFF));
    // 896 is the 128-byte header plus the 768-byte palette. The cap comes before the narrowing to
    // 16 bits: a file of 70000 bytes has a body of 69104, which becomes 65535, where a bare cast
    // would wrap to 3568.
    const gfx::far_ptr<uint8_t> body = dos::malloc(n);
    dos::far_write(body, file.data() + 128, n);
    // The palette is the last 768 bytes, 256 entries of three. The span before it still includes
    // the marker byte that PCX puts ahead of the palette.
    const uint8_t* palette = file.data() + file.size() - 768;
    for (auto _ : state) {
        gfx::write_imm(body, body + n);
        gfx::set_pal(palette);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EngineWriteImmSetPal)->DenseRange(0, kPictures - 1);

// The two parts on their own: the 1280 port writes of set_pal, the decoder.
void BM_EngineSetPal(benchmark::State& state) {
    // Only the palette is used, so one picture serves and there is no argument.
    const std::vector<uint8_t>& file = pictures().bytes[0];
    host::HeadlessHost host;
    pc::Machine machine(host);
    const uint8_t* palette = file.data() + file.size() - 768;
    for (auto _ : state) {
        gfx::set_pal(palette);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EngineSetPal);

// The decoder as anyone would write it from the run-length rule, into a host array.
void plain_decode(const uint8_t* body, size_t n, uint8_t* out) {
    size_t o = 0;
    for (size_t i = 0; i < n && o < 64000;) {
        // A byte below 192 is a pixel; otherwise it holds a run length and the next byte the
        // colour: 197, 9 writes five 9s. 192 is a run of zero, which consumes its colour and
        // writes nothing. A count at the very end, with no colour after it, is dropped.
        const uint8_t b = body[i++];
        if (b < 192) {
            out[o++] = b;
        } else if (i < n) {
            const uint8_t c = body[i++];
            // The bound is checked inside the run too, since a run may reach past the 64000th
            // pixel.
            for (uint32_t k = 0; k < b - 192u && o < 64000; ++k) out[o++] = c;
        }
    }
}

void BM_PlainLoop(benchmark::State& state) {
    const std::vector<uint8_t>& file = pictures().bytes[state.range(0)];
    std::vector<uint8_t> out(64000);
    for (auto _ : state) {
        // The body is passed whole, without the 65535-byte cap of the engine's in-memory case.
        plain_decode(file.data() + 128, file.size() - 896, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoop)->DenseRange(0, kPictures - 1);

void BM_FfmpegFromMemory(benchmark::State& state) {
    const std::vector<uint8_t>& file = pictures().bytes[state.range(0)];
    // FFmpeg's readers may run past the end of the input, so it wants zeroed padding there; the
    // packet's size below leaves the padding out.
    std::vector<uint8_t> padded(file);
    padded.resize(file.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PCX);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (ctx == nullptr || avcodec_open2(ctx, codec, nullptr) < 0) {
        state.SkipWithError("no PCX decoder");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The packet only borrows these bytes, so padded must outlive the loop, and freeing the packet
    // does not free them.
    packet->data = padded.data();
    packet->size = static_cast<int>(file.size());
    for (auto _ : state) {
        // Each packet is one whole picture, and its frame is fetched before the next is sent; a
        // decoder asking for more input counts as a failure.
        if (avcodec_send_packet(ctx, packet) < 0 || avcodec_receive_frame(ctx, frame) < 0) {
            state.SkipWithError("decoding failed");
            // Leaving by break rather than return still reaches the frees below.
            break;
        }
        benchmark::DoNotOptimize(frame->data[0]);
        // Unreferencing clears the data pointers, so it has to follow their use above.
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
}
BENCHMARK(BM_FfmpegFromMemory)->DenseRange(0, kPictures - 1);

void BM_SdlImageFromFile(benchmark::State& state) {
    const std::string& path = pictures().paths[state.range(0)];
    for (auto _ : state) {
        SDL_Surface* s = IMG_Load(path.c_str());
        if (s == nullptr) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        benchmark::DoNotOptimize(s->pixels);
        // Each load allocates a new surface, so allocating and freeing are part of the time.
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_SdlImageFromFile)->DenseRange(0, kPictures - 1);

void BM_SdlImageFromMemory(benchmark::State& state) {
    const std::vector<uint8_t>& file = pictures().bytes[state.range(0)];
    for (auto _ : state) {
        // The final 1 makes IMG_Load_RW close the stream, even on failure, so each pass opens a
        // new one over the same bytes.
        SDL_Surface* s =
            IMG_Load_RW(SDL_RWFromConstMem(file.data(), static_cast<int>(file.size())), 1);
        if (s == nullptr) {
            state.SkipWithError(IMG_GetError());
            break;
        }
        benchmark::DoNotOptimize(s->pixels);
        SDL_FreeSurface(s);
    }
}
BENCHMARK(BM_SdlImageFromMemory)->DenseRange(0, kPictures - 1);

void BM_Memcpy64000(benchmark::State& state) {
    // Both buffers are filled before timing starts, so first-touch page faults stay out of the
    // loop.
    std::vector<uint8_t> src(64000, 7), dst(64000);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy64000);

}  // namespace
