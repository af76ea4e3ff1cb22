/*
 * Records the latest SIGINT or SIGTERM in a flag for the run to poll; the handler only stores a
 * sig_atomic_t, which a handler may do.
 */
#include "host/launch/interrupts.h"

#include <csignal>

namespace pc {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void note_signal(int number) {
    g_signal = number;
}

}  // namespace

void catch_interrupts() {
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int interrupt_signal() {
    return g_signal;
}

}  // namespace pc
