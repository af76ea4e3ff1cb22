// The chime in a window: a scale on the speaker, a chord on the FM card, each
// drawn as it plays. Esc leaves.
#include "chime.h"
#include "host/launch/run_program.h"

int main(int argc, char** argv) {
    return host::run_program(
        argc, argv, {"chime", "Chime", "A scale on the speaker and a chord on the FM card"},
        [] { return chime::run(); });
}
