/*
 * Sends one-line notes to a replaceable sink shared by the whole process, or to standard error
 * when none is set.
 */
#include "host/files/file_notes.h"

#include <cstdio>
#include <mutex>

namespace host::files {

namespace {

std::mutex g_lock;
NoteSink g_sink;

}  // namespace

void set_note_sink(NoteSink sink) {
    const std::lock_guard<std::mutex> hold(g_lock);
    g_sink = std::move(sink);
}

void say(const std::string& line) {
    NoteSink sink;
    {
        const std::lock_guard<std::mutex> hold(g_lock);
        // Copied under the lock but called outside it, so a sink may itself call say() or
        // set_note_sink() without deadlock.
        sink = g_sink;
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

}  // namespace host::files
