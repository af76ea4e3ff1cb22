// The gallery on a fresh headless machine, run in the folder of its pictures,
// with every presented frame handed to a callback together with the scene it
// belongs to (read from the window title the scene sets) and its number within
// that scene.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "gallery/gallery.h"
#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace gallery_testing {

// The scene a title names (0..7), or -1.
inline int scene_of(const std::string& title) {
    int n = 0, of = 0;
    if (std::sscanf(title.c_str(), "Gallery - %d/%d", &n, &of) != 2) return -1;
    return n - 1;
}

class GalleryRun {
public:
    // Return false to press Esc (the gallery then ends at its next look at the keys).
    using OnFrame =
        std::function<bool(const host::CapturedFrame&, int scene, uint64_t number_in_scene)>;

    // With `mouse` the machine has a mouse (the driver answers its reset).
    GalleryRun(const std::string& folder, OnFrame on_frame, bool mouse = false,
               pc::MachineOptions options = {})
        : folder_(folder), on_frame_(std::move(on_frame)) {
        host_.set_mouse(mouse);
        machine_ = std::make_unique<pc::Machine>(host_, options);
        host_.on_present([this](const host::CapturedFrame& f, uint64_t) {
            const int scene = scene_of(host_.title());
            if (scene != scene_) {
                scene_ = scene;
                in_scene_ = 0;
            }
            if (!stopping_ && !on_frame_(f, scene, in_scene_)) {
                stopping_ = true;
                host_.press_esc();
            }
            ++in_scene_;
            if (++presented_ > kRunaway && !stopping_) {
                stopping_ = true;
                host_.press_esc();
            }
        });
    }
    ~GalleryRun() { machine_.reset(); }

    host::HeadlessHost& host() { return host_; }
    pc::Machine& machine() { return *machine_; }
    bool ran_away() const { return presented_ > kRunaway; }

    // Runs the program in the pictures' folder; its exit status.
    int16_t run() {
        char previous[4096];
        if (::getcwd(previous, sizeof previous) == nullptr) return -100;
        if (::chdir(folder_.c_str()) != 0) return -101;
        const int16_t status = gallery::main();
        if (::chdir(previous) != 0) return -102;
        return status;
    }

private:
    static constexpr uint64_t kRunaway = 200000;
    std::string folder_;
    OnFrame on_frame_;
    host::HeadlessHost host_;
    std::unique_ptr<pc::Machine> machine_;
    int scene_ = -1;
    uint64_t in_scene_ = 0;
    uint64_t presented_ = 0;
    bool stopping_ = false;
};

}  // namespace gallery_testing
