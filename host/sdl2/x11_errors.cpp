/*
 * Routes Xlib's two process-wide error callbacks into one function that must not return, each
 * first turning its failure into a single line of text.
 */
#include "host/sdl2/x11_errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <X11/Xlib.h>

namespace host {

namespace {

void (*g_lost)(const char*) = nullptr;

[[noreturn]] void end_with(const char* line) {
    g_lost(line);
    std::abort();  // `lost` does not return
}

int on_io_error(Display*) {
    end_with("the connection to the X server was lost");
}

int on_error(Display* display, XErrorEvent* error) {
    // Zeroed, and passed with a length one short, so the text stays terminated.
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    char line[256];
    std::snprintf(line, sizeof line, "the X server refused a request (%s, request %u)", text,
                  static_cast<unsigned>(error->request_code));
    end_with(line);
}

}  // namespace

void install_x11_error_handlers(void (*lost)(const char* line)) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (lost == nullptr || driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    // Set before the handlers are installed, because they call it without a null check.
    g_lost = lost;
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
}

}  // namespace host
