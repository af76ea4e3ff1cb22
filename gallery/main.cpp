// The gallery on the emulated PC, in a window.
#include "gallery/gallery.h"
#include "host/sdl2/run_in_window.h"

int main() {
    return pc::run_in_window([] { return static_cast<int>(gallery::main()); }, "Gallery");
}
