// read_header on any file: it sets width and height and writes no guest memory.
#include "fuzz/fuzz_machine.h"
#include "gfx/pcx/pcx_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::ensure_machine();
    const char* file = fuzzing::scratch_file(data, size);
    fuzzing::Run run({});
    gfx::read_header(file);
    run.finish();
    return 0;
}
