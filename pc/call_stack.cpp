/*
 * Records the current call stack as code addresses, innermost first, with the system unwinder on
 * x86-64 Linux. Elsewhere a stack holds just the address given, or nothing.
 */
#include "pc/call_stack.h"

#if defined(__x86_64__) && defined(__linux__)
#include <unwind.h>
#define WAVE_HAVE_UNWIND 1
#endif

namespace pc {

#ifdef WAVE_HAVE_UNWIND
namespace {

struct Walk {
    BlameStack* stack;
    uint64_t from;  // the first frame kept; 0: after `skip` frames
    uint32_t skip;
    bool started;
};

_Unwind_Reason_Code walk_frame(_Unwind_Context* context, void* arg) {
    auto* w = static_cast<Walk*>(arg);
    int before = 0;
    const uint64_t ip = _Unwind_GetIPInfo(context, &before);
    if (!w->started) {
        // Frames are dropped until `from` is met exactly, or until skip runs out: a skip of 2
        // drops two and keeps the third.
        if (w->from != 0 ? ip != w->from : w->skip-- > 0) return _URC_NO_REASON;
        w->started = true;
    }
    w->stack->pcs[w->stack->depth++] = ip;
    // Stopping at kBlameDepth keeps the next write inside pcs.
    return w->stack->depth == kBlameDepth ? _URC_END_OF_STACK : _URC_NO_REASON;
}

__attribute__((noinline)) BlameStack walk(uint64_t from, uint32_t skip) {
    BlameStack stack;
    Walk w{&stack, from, skip, false};
    _Unwind_Backtrace(walk_frame, &w);
    // The unwinder never met `from`: the address alone is kept.
    if (stack.depth == 0 && from != 0) stack.pcs[stack.depth++] = from;
    return stack;
}

}  // namespace

BlameStack call_stack_from(uint64_t ip) {
    return walk(ip, 0);
}

__attribute__((noinline)) BlameStack call_stack_above(uint32_t skip) {
    return walk(0, skip + 2);  // walk's frame and this one
}
#else
BlameStack call_stack_from(uint64_t ip) {
    BlameStack stack;
    stack.pcs[stack.depth++] = ip;
    return stack;
}

BlameStack call_stack_above(uint32_t) {
    return {};
}
#endif

}  // namespace pc
