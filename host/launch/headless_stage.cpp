/*
 * Sends the program's output to the console and its diagnostics to the notes, without passing
 * either to the headless host underneath.
 */
#include "host/launch/headless_stage.h"

#include <unistd.h>

#include "host/terminal/notes.h"
#include "host/terminal/console_output.h"

namespace host {

void HeadlessStage::PrintedOutput::write_stdout(std::string_view text) {
    write_console(text);
}

void HeadlessStage::PrintedOutput::write_diagnostic(std::string_view text) {
    note(text);
}

void HeadlessStage::finish_output() {
    if (isatty(STDOUT_FILENO) == 1) end_console_line();
}

}  // namespace host
