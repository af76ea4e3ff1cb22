/*
 * Carries out the recording key, the writing of state folders and the saving of the window's
 * place. Recordings and state folders get their names from the same numbered search; its empty
 * path means no name was free, and both callers turn that into a failure with a reason.
 * save_placement() loads the settings before it writes them, since the save takes a whole
 * WindowSettings.
 */
#include "host/launch/window_keys.h"

#include <cstdio>
#include <filesystem>

#include "host/capture/state_dump.h"
#include "host/terminal/notes.h"
#include "host/launch/window_settings.h"

namespace host {

namespace {

// The first free NAME-NNNN[.EXTENSION] in `folder` (the current one when empty).
std::string first_free(const std::string& folder, const char* name, const std::string& extension) {
    // With state-0001 and state-0003 present this returns state-0002: gaps are filled first.
    for (int n = 1; n <= 9999; ++n) {
        char file[48];
        std::snprintf(file, sizeof file, "%s-%04d%s%s", name, n, extension.empty() ? "" : ".",
                      extension.c_str());
        std::string path = folder.empty() ? std::string(file) : folder + "/" + file;
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return path;
    }
    return {};
}

}  // namespace

bool toggle_recording(RecordingHost& recorded, const std::string& folder, const std::string& format,
                      std::string* title_line) {
    std::string why, unused;
    // Lets the steps below set the title whether or not the caller asked for it.
    std::string& title = title_line ? *title_line : unused;
    if (recorded.recording()) {
        const std::string path = recorded.named();
        const bool saved = recorded.stop(why);
        note(saved ? "recording saved to " + path : why);
        title = saved ? std::filesystem::path(path).filename().string() + " saved"
                      : "recording not saved";
        return false;
    }
    const std::string path = first_free(folder, "recording", format);
    if (path.empty() || !recorded.start(path, why)) {
        note("recording not started: " + (path.empty() ? "no free recording name left" : why));
        title = "recording not started";
        return false;
    }
    // A successful start leaves the title line as it was; only a stop or a failure sets it.
    note("recording to " + path + " (F10 stops)");
    return true;
}

std::string write_state_folder(const pc::MachineSnapshot& state, const std::string& folder,
                               std::string& why) {
    const std::string path = first_free(folder, "state", {});
    if (path.empty()) {
        why = "no free state-NNNN name left";
        return {};
    }
    if (!write_machine_state(state, path, why)) return {};
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec).lexically_normal();
    // The state is already written here, so a path that cannot be made absolute is returned as it
    // is: an empty string would mean failure.
    return ec ? path : absolute.string();
}

void save_placement(const ProgramOptions& o, const WindowPlacement& p) {
    if (o.settings_path.empty()) return;
    std::string problem;
    WindowSettings kept{p.width, p.height, p.x, p.y, p.fullscreen, {}};
    // A field not copied from here goes to the save with its default, so a new user setting needs
    // its own line below.
    const WindowSettings before = load_window_settings(o.settings_path, problem);
    kept.renderer = before.renderer;  // the user's own choices, kept
    kept.record_format = before.record_format;
    kept.text_screen = before.text_screen;
    kept.audio = before.audio;
    if (!save_window_settings(o.settings_path, kept, problem)) note(problem);
}

}  // namespace host
