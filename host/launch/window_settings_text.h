// The window's settings file as text: read line by line into settings, each
// line that cannot be taken told and skipped; and written back by changing the
// lines whose values changed and nothing else.
#pragma once

#include <string>
#include <vector>

#include "host/launch/window_settings.h"

namespace host {

// One line of the file as read: which key of [window] it sets, when it is one
// that was understood.
struct SettingsLine {
    std::string text;
    bool window_section = false;  // a line within [window]
    bool section_start = false;   // "[...]"
    std::string key;              // a known key whose value was taken
};

// Reads `text` into `s`; each line that cannot be taken is kept as it is in
// the lines returned and told in `faults` ("line 2: width must be ...").
std::vector<SettingsLine> parse_settings_text(const std::string& text, WindowSettings& s,
                                              std::vector<std::string>& faults);

// `old_text` with `settings` in it: the lines of known keys whose value
// changed rewritten in place (dropped when the key has no value now), new
// keys added at the end of the first [window] section (or a [window] section
// added), every other line as it was; `old_text` itself when nothing changed.
std::string merged_settings_text(const std::string& old_text, const WindowSettings& settings);

}  // namespace host
