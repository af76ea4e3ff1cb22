// The gallery on the emulated PC, in a web page (web/gallery.html).
#include "gallery/gallery.h"
#include "host/web/run_in_page.h"

int main() {
    return host::run_in_page([] { return static_cast<int>(gallery::main()); });
}
