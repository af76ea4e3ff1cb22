// ALSA reports every step of a failed open (a computer with no sound card says
// "cannot find card '0'" and seven lines more) on standard error through its
// own error handler, around our one line. SDL loads the library at run time,
// so it is loaded here first, by the same name, and given a handler that keeps
// the first report instead of printing it: every note stays ours.
#pragma once

#include <string>

namespace host {

// Installs the quiet handler where the library is on this computer (else
// nothing is to be done). Call before SDL's audio starts; safe to call again.
void quiet_alsa_errors();

// What was reported so far forgotten: the next report is the first again.
void forget_alsa_errors();

// The first report ALSA made since quiet_alsa_errors() or forget_alsa_errors(),
// as one line (its file and line left out), or empty.
std::string first_alsa_error();

}  // namespace host
