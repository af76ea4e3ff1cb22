// Ctrl+C (SIGINT) and SIGTERM as a request to stop, checked by the run at its
// next call into the host, so every file is finished on the way out.
#pragma once

namespace pc {

// Installs the handlers (once).
void catch_interrupts();
// The signal that asked the run to stop, or 0.
int interrupt_signal();

}  // namespace pc
