// Uses of the old names, each of which must be warned about (old_names_test.cpp
// checks what they mean; the build of this file checks the warnings).
#include "host/files/file_writer.h"
#include "host/headless/headless_host.h"
#include "host/launch/run_program.h"

int main(int argc, char** argv) {
    pc::HeadlessHost headless;
    files::FileWriter writer;
    return pc::run_program(argc, argv, {"old", "Old", "An old program."}, [] { return 0; });
}
