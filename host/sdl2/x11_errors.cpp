#include "host/sdl2/x11_errors.h"

#include <cstdio>
#include <cstring>

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include "host/terminal/raw_terminal.h"

namespace pc {

namespace {

[[noreturn]] void end_with(const char* line) {
    restore_terminal_now();
    std::fflush(stdout);
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    _exit(kExitDisplayLost);  // Xlib cannot go on; no destructor may touch the display
}

int on_io_error(Display*) {
    end_with("window: the connection to the X server was lost");
}

int on_error(Display* display, XErrorEvent* error) {
    char text[128] = {};
    XGetErrorText(display, error->error_code, text, sizeof text - 1);
    char line[256];
    std::snprintf(line, sizeof line, "window: the X server refused a request (%s, request %u)",
                  text, static_cast<unsigned>(error->request_code));
    end_with(line);
}

}  // namespace

void install_x11_error_handlers() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    XSetIOErrorHandler(on_io_error);
    XSetErrorHandler(on_error);
}

}  // namespace pc
