#include "host/sdl2/quiet_alsa.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {

namespace {

// The handler's shape as the library calls it: where, the error, then printf's.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                              const char* format, ...);
using SetHandler = int (*)(ErrorHandler);

std::mutex first_lock;
std::string first;  // guarded by first_lock

void keep_first(const char*, int, const char* function, int, const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The list of devices is read with its variables still unset ('$CARD'):
    // the open that fails after it says what is missing.
    if (std::strchr(text, '$') != nullptr) return;
    const std::lock_guard<std::mutex> hold(first_lock);
    if (first.empty()) first = std::string(function != nullptr ? function : "alsa") + ": " + text;
}

}  // namespace

void quiet_alsa_errors() {
    static const bool done = [] {
        // Kept loaded for the process: SDL's own load then finds this copy.
        void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return true;
        auto* set = reinterpret_cast<SetHandler>(::dlsym(library, "snd_lib_error_set_handler"));
        if (set != nullptr) set(keep_first);
        return true;
    }();
    (void)done;
}

void forget_alsa_errors() {
    const std::lock_guard<std::mutex> hold(first_lock);
    first.clear();
}

std::string first_alsa_error() {
    const std::lock_guard<std::mutex> hold(first_lock);
    return first;
}

}  // namespace host
