// The wave demo on the emulated PC: in a window, or with --headless without one.
#include <cstdio>
#include <string>

#include "host/launch/run_program.h"
#include "wave_demo/picture_option.h"
#include "wave_demo/wave.h"

int main(int argc, char** argv) {
    static std::string picture;
    static std::string name = "wave_demo";  // as started, as the launcher's notes say it
    if (argc > 0 && argv[0] != nullptr && *argv[0] != '\0') {
        name = argv[0];
        name = name.substr(name.find_last_of('/') + 1);
    }
    // The window's title says the keys, as the gallery's does.
    host::ProgramInfo info{"wave_demo", "Wave demo - + and - change the amplitude - Esc leaves",
                           "The wave demo: + and - change the amplitude, Esc ends."};
    info.options.push_back(
        {"--picture", "FILE", "wave FILE instead of the bundled classifi.pcx", &picture});
    return host::run_program(argc, argv, info, [] {
        if (!picture.empty()) {
            wave::picture = picture.c_str();
            if (const std::string note = wave::picture_note(name, picture); !note.empty()) {
                std::fputs(note.c_str(), stderr);
                wave::picture = nullptr;
            }
        }
        return static_cast<int>(wave::main());
    });
}
