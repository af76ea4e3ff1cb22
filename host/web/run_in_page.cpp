#include "host/web/run_in_page.h"

#include <emscripten.h>

#include <string>

#include "host/launch/runner.h"
#include "host/web/web_host.h"
#include "pc/machine.h"

// clang-format off
EM_JS(void, page_ended, (int status), { window.wavePage.ended(status); });
// clang-format on

namespace {
host::WebHost* g_host = nullptr;
uint32_t g_hash_count = 0;  // asked for before the host exists
std::string g_hashes;       // kept when the program has ended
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
}

namespace host {

int run_in_page(const std::function<int()>& program) {
    // The launcher's runner, on this thread: the page has no threads (its waits
    // yield to the browser), no command line, no signals and no files.
    // Exceptions are not caught in this build (no mode is refused here, so the
    // machine never stops the program): an uncaught one aborts and the page says so.
    WebHost host;
    host.hash_frames(g_hash_count);
    g_host = &host;
    MachineRun machine_run;
    machine_run.host = &host;
    machine_run.program = program;
    const int status = run_machine(machine_run);
    g_hashes = host.frame_hashes();
    g_host = nullptr;
    page_ended(status);
    return status;
}

}  // namespace host
