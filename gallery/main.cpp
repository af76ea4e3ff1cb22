// The gallery on the emulated PC: in a window, or with --headless without one.
#include "gallery/gallery.h"
#include "host/launch/run_program.h"

int main(int argc, char** argv) {
    const host::ProgramInfo info{
        "gallery", "Gallery",
        "The engine's effects, a scene each: Space or Right next, Left back, 1-8 jump, Esc ends."};
    return host::run_program(argc, argv, info, [] { return static_cast<int>(gallery::main()); });
}
