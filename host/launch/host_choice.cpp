/*
 * Chooses the host from the options and the facts alone, asking the system nothing itself. A host
 * asked for by name is shown or refused, never swapped for another; Auto tries the window, then
 * the terminal.
 */
#include "host/launch/host_choice.h"

#include "host/launch/exit_status.h"

namespace host {

namespace {

constexpr const char* kNoKeys =
    "no keys can reach it: standard input is not a terminal and there is no controlling terminal";

// Why the terminal cannot show the program; empty when it can.
std::string terminal_unusable(const HostFacts& facts) {
    if (!facts.terminal_built) return "built without libchafa";
    if (!facts.stdout_terminal) return "standard output is not a terminal";
    if (!facts.keys_terminal) return kNoKeys;
    return {};
}

// The host named here is a filler: the non-zero status is what tells the caller that nothing
// starts.
HostDecision refuse(int status, std::string line) {
    return {HostKind::Window, status, std::move(line)};
}

// The window-only options given, refused where no window is shown.
HostDecision refuse_window_options(const ProgramOptions& o, HostKind host, const std::string& why) {
    // Needs at least one window-only option, and names the first.
    const std::string& first = o.window_only.front();
    const std::string where = host == HostKind::Headless ? "--headless shows no window"
                                                         : "mode 13h is drawn in the terminal";
    return refuse(kExitUsage, first + " is for the window, and " + where +
                                  (why.empty() ? std::string() : " (" + why + ")"));
}

}  // namespace

HostDecision decide_host(const ProgramOptions& o, const HostFacts& facts) {
    switch (o.host) {
        case HostKind::Headless:
            if (!o.window_only.empty()) return refuse_window_options(o, o.host, {});
            return {HostKind::Headless, 0, {}};
        case HostKind::Terminal:
            // An unusable terminal is reported before misplaced window options, so with both the
            // status is kExitNoDisplay, not kExitUsage.
            if (const std::string why = terminal_unusable(facts); !why.empty())
                return refuse(kExitNoDisplay, "cannot show mode 13h in the terminal: " + why);
            if (!o.window_only.empty()) return refuse_window_options(o, o.host, {});
            return {HostKind::Terminal, 0, {}};
        case HostKind::Window:
            if (!facts.no_window.empty())
                return refuse(kExitNoDisplay, "cannot show mode 13h: " + facts.no_window);
            return {HostKind::Window, 0, {}};
        case HostKind::Auto: break;
    }
    if (facts.no_window.empty()) return {HostKind::Window, 0, {}};
    if (const std::string why = terminal_unusable(facts); !why.empty()) {
        std::string line = "cannot show mode 13h: " + facts.no_window;
        // Of the terminal's faults only the lack of keys is added to the line; for the others the
        // window's reason stands alone.
        if (why == kNoKeys) line += "; nor in the terminal: " + why;
        return refuse(kExitNoDisplay, line);
    }
    // Auto has fallen back to the terminal, so the refusal also carries why there is no window.
    if (!o.window_only.empty())
        return refuse_window_options(o, HostKind::Terminal, facts.no_window);
    return {HostKind::Terminal, 0, facts.no_window + ": drawing mode 13h in the terminal"};
}

}  // namespace host
