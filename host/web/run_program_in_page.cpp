// host::run_program in a web page, so a program's one main() builds for the
// page as it does for the window: the page has no command line, so the run is
// the one without options, and the page's own title and text stand for the
// program's ProgramInfo (its name is kept for the saved keys' replay).
#include "host/launch/run_program.h"
#include "host/web/run_in_page.h"

namespace host {

int run_program(int /*argc*/, char** /*argv*/, const ProgramInfo& info,
                const std::function<int()>& program) {
    return run_in_page(program, info.name);
}

}  // namespace host
