// read_header on any file: it sets width and height and writes no guest memory.
// They are the header's sizes as pcxtool's reader reads them, in 16 bits, with
// the bytes a short file does not hold read as 0.
#include <algorithm>
#include <vector>

#include "fuzz/expected_picture.h"
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    const char* file = fuzzing::scratch_file(data, size);
    fuzzing::Run run({});
    gfx::read_header(file);
    run.finish();
    std::vector<uint8_t> header(data, data + std::min<size_t>(size, 128));
    header.resize(128, 0);
    const pcxtool::PcxHeader h = pcxtool::read_layout(header).header;
    if (gfx::width != static_cast<uint16_t>(h.width()))
        fuzzing::mismatch("width", 0, gfx::width, static_cast<uint16_t>(h.width()));
    if (gfx::height != static_cast<uint16_t>(h.height()))
        fuzzing::mismatch("height", 0, gfx::height, static_cast<uint16_t>(h.height()));
    return 0;
}
