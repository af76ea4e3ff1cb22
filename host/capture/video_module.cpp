/*
 * Finds the video module from the running executable's folder, loads it and asks its entry point
 * for a recorder. The search runs once in a process, at the first request, and its outcome is
 * kept: a failed load is not tried again, and later requests get the same reason.
 */
#include "host/capture/video_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace host {

namespace {

std::string executable_folder() {
    char path[4096];
    // readlink() adds no terminating zero, so the string takes its length from the result.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    const std::string exe(path, static_cast<size_t>(n));
    const size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string{} : exe.substr(0, slash);
}

struct Loaded {
    VideoModuleEntry entry = nullptr;
    std::string why;  // when it could not be loaded
};

Loaded load() {
    const std::string here = executable_folder();
    if (here.empty()) return {nullptr, "cannot find the program's own folder"};
    const std::vector<std::string> places = {
        here + "/" + kVideoModuleName,
        here + "/" WAVE_MODULE_FROM_BIN "/" + kVideoModuleName,
    };
    std::string tried;
    for (const std::string& place : places) {
        // Only a missing file leads on to the next place. One that exists but does not load ends
        // the search, so its own error is reported.
        if (::access(place.c_str(), F_OK) != 0) {
            tried += (tried.empty() ? "" : ", ") + place;
            continue;
        }
        // Never closed: its recorders' code must outlive them.
        void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) return {nullptr, std::string("cannot load ") + ::dlerror()};
        auto entry = reinterpret_cast<VideoModuleEntry>(::dlsym(module, kVideoModuleEntry));
        if (!entry) return {nullptr, place + " is not the video recorder of this program"};
        return {entry, {}};
    }
    return {nullptr, std::string("the video recorder ") + kVideoModuleName +
                         " is not installed (looked for " + tried + ")"};
}

}  // namespace

std::unique_ptr<Recorder> open_video_recorder(const std::string& path, RecordFormat format,
                                              VideoSize size, std::string& why) {
    static std::once_flag once;
    static Loaded loaded;
    // Threads that arrive during the first load wait here until `loaded` is filled.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.entry) {
        why = "cannot record " + path + ": " + loaded.why;
        return nullptr;
    }
    // The entry point hands over ownership of a bare pointer; when it is null, the module has set
    // `why`.
    return std::unique_ptr<Recorder>(loaded.entry(path, format, size, why));
}

}  // namespace host
