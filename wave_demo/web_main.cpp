// The wave demo on the emulated PC, in a web page.
#include "host/web/run_in_page.h"
#include "wave_demo/wave.h"

int main() {
    return host::run_in_page([] { return static_cast<int>(wave::main()); });
}
