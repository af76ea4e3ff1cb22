// The wave demo on the emulated PC: in a window, or with --headless without one.
#include <string>

#include "host/launch/run_program.h"
#include "host/terminal/notes.h"
#include "wave_demo/picture_option.h"
#include "wave_demo/wave.h"

int main(int argc, char** argv) {
    static std::string picture;
    host::ProgramInfo info{"wave_demo", "Wave demo",
                           "The wave demo: + and - change the amplitude, Esc ends."};
    info.options.push_back(
        {"--picture", "FILE", "wave FILE instead of the bundled classifi.pcx", &picture});
    return host::run_program(argc, argv, info, [] {
        if (!picture.empty()) {
            wave::picture = picture.c_str();
            if (const std::string problem = wave::picture_problem(picture); !problem.empty()) {
                host::note("--picture " + host::shown(picture, 200) + ": " + problem +
                           "; the wave runs on a black picture, as without one");
                wave::picture = nullptr;
            }
        }
        return static_cast<int>(wave::main());
    });
}
