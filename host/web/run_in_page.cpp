#include "host/web/run_in_page.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "host/launch/key_script.h"
#include "host/launch/runner.h"
#include "host/terminal/notes.h"
#include "host/web/page_layers.h"
#include "host/web/web_host.h"
#include "pc/machine.h"

// clang-format off
EM_JS(void, page_ended, (int status), { window.wavePage.ended(status); });
// clang-format on

namespace {
host::WebHost* g_host = nullptr;
host::PageLayers* g_layers = nullptr;
uint32_t g_hash_count = 0;  // asked for before the host exists
std::string g_hashes;       // kept when the program has ended
std::string g_keys;         // the key script the page was given; empty: none
std::string g_saved;        // the run's saved keys, kept when the program has ended
}  // namespace

// Called by the page.
extern "C" {
EMSCRIPTEN_KEEPALIVE void web_key_down(int scan, int extended, int ascii) {
    if (g_host != nullptr) g_host->key_down(scan, extended != 0, ascii);
}
EMSCRIPTEN_KEEPALIVE void web_key_up(int scan, int extended) {
    if (g_host != nullptr) g_host->key_up(scan, extended != 0);
}
// The newest frame's RGBA when it changed since the last call, else null.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_take_frame() {
    return g_host != nullptr && g_host->take_frame() ? g_host->rgba() : nullptr;
}
// The hashes of the first `count` frames the program presents (web_host.h).
EMSCRIPTEN_KEEPALIVE void web_hash_frames(int count) {
    g_hash_count = count > 0 ? static_cast<uint32_t>(count) : 0;
    if (g_host != nullptr) g_host->hash_frames(g_hash_count);
}
EMSCRIPTEN_KEEPALIVE const char* web_frame_hashes() {
    return g_host != nullptr ? g_host->frame_hashes().c_str() : g_hashes.c_str();
}
// The key script to play, before the program starts (UTF-8, NUL-ended).
EMSCRIPTEN_KEEPALIVE void web_set_keys(const char* text) {
    g_keys = text != nullptr ? text : "";
}
// The run's keys as a key script: so far while it runs, whole once it ended.
EMSCRIPTEN_KEEPALIVE const char* web_saved_keys() {
    if (g_layers != nullptr) g_saved = g_layers->saved_keys();
    return g_saved.c_str();
}
}

namespace host {

namespace {

// The page's script, or none: a script with a mistake is said on the
// status line, and the program runs without it.
std::optional<KeyScript> page_script() {
    if (g_keys.empty()) return std::nullopt;
    KeyScript script;
    KeyScriptError error;
    if (parse_key_script(g_keys, script, error)) {
        note("playing the key script of the page's address (" +
             std::to_string(script.duration_ns / 1'000'000'000u) + " s of machine time)");
        return script;
    }
    note("the key script is not played: " + error.text());
    return std::nullopt;
}

}  // namespace

int run_in_page(const std::function<int()>& program, const std::string& command) {
    // The launcher's runner, on this thread: the page has no threads (its waits
    // yield to the browser), no command line, no signals and no files.
    // Exceptions are not caught in this build (no mode is refused here, so the
    // machine never stops the program): an uncaught one aborts and the page says so.
    const std::optional<KeyScript> script = page_script();
    WebHost host;
    host.hash_frames(g_hash_count);
    PageLayers layers(host, script ? &*script : nullptr, command.empty() ? "program" : command);
    g_host = &host;
    g_layers = &layers;
    bool returned = false;
    MachineRun machine_run;
    machine_run.host = &layers.top();
    machine_run.program = [&] {
        const int status = program();
        returned = true;
        return status;
    };
    machine_run.finish = [&] { layers.finish(returned); };
    const int status = run_machine(machine_run);
    g_hashes = host.frame_hashes();
    g_saved = layers.saved_keys();
    g_layers = nullptr;
    g_host = nullptr;
    page_ended(status);
    return status;
}

}  // namespace host
