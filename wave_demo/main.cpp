// The wave demo on the emulated PC, in a window.
#include "host/sdl2/run_in_window.h"
#include "wave_demo/wave.h"

int main() { return pc::run_in_window([] { return static_cast<int>(wave::main()); }); }
