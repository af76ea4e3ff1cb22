// pcxtool check: the engine's own loader against the independent decode.
#include <cstdio>
#include <new>

#include "tools/pcxtool/commands.h"
#include "tools/pcxtool/engine_load.h"
#include "tools/pcxtool/pcx_reader.h"

namespace pcxtool {

// Returns 0 only when pixels and registers both agree with the decode. Decoding comes first, so a
// file the decoder rejects throws before the engine is started.
int check(const std::string& path) {
    PcxPicture picture;
    std::vector<uint8_t> file;
    try {
        file = read_whole_file(path);
        picture = decode_pcx(file);
    } catch (const std::bad_alloc&) {
        throw PcxError(path + ": not enough memory to read and decode it");
    } catch (const PcxError& e) {
        throw PcxError(path + ": " + e.what());
    }
    const EngineLoad engine = load_with_engine(path);
    // Printed before the result is tested, so a failed load still shows its message.
    if (!engine.output.empty()) std::printf("the loader said: %s\n", engine.output.c_str());
    if (engine.result != 1) {
        std::printf("%s: the engine did not load it (pcx() returned %d)\n", path.c_str(),
                    engine.result);
        return 1;
    }

    bool same = true;
    // The size is settled first because the loop below uses one index into both pixel arrays,
    // which line up only for equal row widths. A mismatch still lets the registers be compared.
    if (picture.width != kScreenWidth || picture.height != kScreenHeight) {
        std::printf(
            "pixels: the picture is %u x %u; the engine shows any body as 320-pixel rows of a "
            "320 x 200 screen\n",
            picture.width, picture.height);
        same = false;
    } else {
        size_t differ = 0, first = 0;
        // Counting down leaves the lowest differing index in first: differences at 700 and 325 end
        // with 325, reported as x 5, y 1.
        for (size_t i = engine.pixels.size(); i-- > 0;)
            if (engine.pixels[i] != picture.pixels[i]) ++differ, first = i;
        if (differ == 0) {
            std::printf("pixels: all 64000 equal\n");
        } else {
            std::printf(
                "pixels: %zu of 64000 differ, the first at x %zu, y %zu (engine %u, file %u)\n",
                differ, first % kScreenWidth, first / kScreenWidth, engine.pixels[first],
                picture.pixels[first]);
            same = false;
        }
    }
    // The colour registers hold 6 bits a channel: the file's 8 bits ÷ 4.
    int differ = 0, first = 0;
    for (int i = 255; i >= 0; --i) {
        for (int c = 0; c < 3; ++c) {
            // The dropped low two bits never count as a difference: 252 to 255 in the file all
            // match 63.
            if (engine.registers[3 * i + c] != picture.palette[3 * i + c] >> 2) {
                ++differ, first = i;
                // One differing channel is enough, so a register counts once.
                break;
            }
        }
    }
    if (differ == 0) {
        std::printf("registers: all 256 equal the palette / 4\n");
    } else {
        const uint8_t* e = &engine.registers[3 * first];
        const uint8_t* p = &picture.palette[3 * first];
        std::printf(
            "registers: %d of 256 differ, the first %d (engine %u %u %u, palette / 4 %u %u %u)\n",
            differ, first, e[0], e[1], e[2], p[0] >> 2, p[1] >> 2, p[2] >> 2);
        same = false;
    }
    // Only a matching file gets this note, and it leaves the exit status at 0.
    if (same && file.size() > kMaxEngineFileBytes)
        std::printf(
            "note: at %zu bytes (more than %u) it loads whole here but not on the original "
            "machine\n",
            file.size(), kMaxEngineFileBytes);
    std::printf("%s: %s\n", path.c_str(),
                same ? "the engine loads it as it decodes" : "the engine shows it otherwise");
    return same ? 0 : 1;
}

}  // namespace pcxtool
