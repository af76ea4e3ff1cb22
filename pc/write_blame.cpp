/*
 * Keeps guest memory read-only, catches the fault of each store into it, records the call stack
 * that stored, and lets the store take effect. on_fault carries out string instructions and plain
 * stores itself; for others it opens the page and has the processor step one instruction, after
 * which on_step finds the changed bytes and closes the page. The handlers get no argument of ours,
 * so they reach the one Tables through a global, which allows one blame at a time. Port and colour
 * writes cause no fault and are noted by direct calls.
 */
#include "pc/write_blame.h"

#if defined(__x86_64__) && defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define WAVE_BLAME_TRAPS 1
#endif

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#ifdef WAVE_BLAME_TRAPS
#include <cpuid.h>
#include <signal.h>
#include <ucontext.h>
#endif

#include "pc/blame_stacks.h"
#include "pc/call_stack.h"
#include "pc/plain_store.h"
#include "pc/string_store.h"

namespace pc {

namespace {
// The unit in which mprotect works on x86-64. The masks below need it to be a power of two.
constexpr uint32_t kPage = 4096;
constexpr int kMostPendingPages = 4;  // a store spans two; a rep or two more at most
}  // namespace

// Everything the handlers touch while a store is under way is reserved here, the page copies
// included, so they need no memory for it. `pending` above 0 means that a store is being stepped
// and its pages are open.
struct WriteBlame::Tables {
    uint8_t* memory = nullptr;
    uint32_t bytes = 0;
    BlameMark* marks = nullptr;  // one a byte of guest memory
    std::shared_ptr<BlameStacks> stacks = std::make_shared<BlameStacks>();
    BlameMark ports[0x10000] = {};
    BlameMark colours[256] = {};
    // The stack of the latest port write, which note_colour_write hands on to the colour register.
    uint32_t last_port_stack = 0;
    std::atomic<uint32_t> refresh{0};
    uint64_t traps = 0, string_moves = 0, plain_stores = 0;
    uint32_t ymm_upper_offset = 0;  // in the signal frame's XSAVE image; 0: not known
    // The store being stepped: its pages, unprotected, as they were before it.
    int pending = 0;
    uint32_t pages[kMostPendingPages] = {};  // offsets into guest memory, as `fault`
    uint8_t before[kMostPendingPages][kPage] = {};
    uint32_t fault = 0;
    // The writer of the store under way, taken at its first fault and kept for any further page it
    // touches.
    uint32_t stack = 0;
#ifdef WAVE_BLAME_TRAPS
    struct sigaction old_segv {};
    struct sigaction old_trap {};
#endif

    // The offset of a host address into guest memory; false outside it.
    bool offset_of(uintptr_t a, uint32_t& offset) const {
        const auto base = reinterpret_cast<uintptr_t>(memory);
        // The lower bound is tested first, as the subtraction would wrap for an address below the
        // base.
        if (a < base || a - base >= bytes) return false;
        offset = static_cast<uint32_t>(a - base);
        return true;
    }
    // Replaces the earlier writer. The offset isn't checked here: callers keep it below `bytes`.
    void mark(uint32_t offset, uint32_t id) {
        marks[offset] = {id, refresh.load(std::memory_order_relaxed)};
    }
};

namespace {

WriteBlame* g_running = nullptr;
WriteBlame::Tables* g_tables = nullptr;

#ifdef WAVE_BLAME_TRAPS

// Bits of the processor's flags register: the first raises a trap after one instruction, the
// second makes string instructions run downwards.
constexpr uint64_t kTrapFlag = 0x100;
constexpr uint64_t kDirectionFlag = 0x400;

// The pages of guest memory's bytes [first, end).
void protect(const WriteBlame::Tables& t, uint32_t first, uint32_t end, int how) {
    // Rounds outwards to whole pages: bytes 1FFEh up to 2002h take in the pages at 1000h and
    // 2000h.
    first &= ~uint32_t{kPage - 1};
    end = (end + uint32_t{kPage - 1}) & ~uint32_t{kPage - 1};
    mprotect(t.memory + first, end - first, how);
}

// Someone else's fault (or trap): the handler that was there before, or the
// default, which ends the process as it would have without us.
void pass_on(const struct sigaction& old, int signal, siginfo_t* info, void* context) {
    // Done before the call, so that a handler which installs itself again isn't undone afterwards.
    if (old.sa_flags & SA_RESETHAND) ::signal(signal, SIG_DFL);  // as the kernel would have
    // The flag says which of the two handler fields holds the pointer. SIG_IGN is treated like the
    // default, since ignoring a fault would only run the same instruction into it again.
    if (old.sa_flags & SA_SIGINFO) {
        if (old.sa_sigaction != nullptr) {
            old.sa_sigaction(signal, info, context);
            return;
        }
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
        old.sa_handler(signal);
        return;
    }
    ::signal(signal, SIG_DFL);  // returning re-runs the instruction, which now ends us
}

// In the order in which x86-64 instructions number the registers, which isn't that of gregs: entry
// 3 is RBX, entry 7 RDI.
constexpr int kGeneral[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                              REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                              REG_R12, REG_R13, REG_R14, REG_R15};
constexpr uint32_t kXsaveMagic = 0x46505853;  // the frame holds an XSAVE image
// Stands for the upper halves of 16 ymm registers, 16 bytes each, when the frame says they are at
// rest.
alignas(16) const uint8_t kZeroUpper[256] = {};

// The result points into the signal frame, so it is good only until the handler returns.
StoreRegisters registers_of(const ucontext_t& context, uint32_t ymm_upper_offset) {
    StoreRegisters r;
    for (int i = 0; i < 16; ++i)
        r.general[i] = static_cast<uint64_t>(context.uc_mcontext.gregs[kGeneral[i]]);
    r.fxsave = reinterpret_cast<const uint8_t*>(context.uc_mcontext.fpregs);
    uint32_t magic = 0, size = 0;
    std::memcpy(&magic, r.fxsave + 464, 4);
    std::memcpy(&size, r.fxsave + 468, 4);
    // The size is checked too, so that all 256 bytes lie inside the image. If any test fails,
    // ymm_upper stays as StoreRegisters sets it.
    if (magic == kXsaveMagic && ymm_upper_offset != 0 && size >= ymm_upper_offset + 256) {
        uint64_t present = 0;
        // The mask of the parts saved, at the start of the XSAVE header; bit 2 stands for the
        // upper halves. When it is clear they are zero and the image's bytes for them don't count.
        std::memcpy(&present, r.fxsave + 512, 8);
        r.ymm_upper = (present & 4) ? r.fxsave + ymm_upper_offset : kZeroUpper;  // else at rest: 0
    }
    return r;
}

// A plain store done here, through its pages opened for it; false when the
// instruction is none or writes past guest memory.
bool do_plain_store(WriteBlame::Tables& t, const uint8_t* instruction, ucontext_t& context,
                    uint32_t fault) {
    PlainStore store;
    uint32_t first = 0;
    // Nothing has been changed when this fails, so the caller can still step the instruction. The
    // sum is done in 64 bits so that it can't wrap. The faulting byte must lie in the decoded
    // store, which checks the decoding against what the processor did: 16 bytes at 1FF8h may fault
    // at 1FF8h or 2000h, but not at 2008h.
    if (!decode_plain_store(instruction, registers_of(context, t.ymm_upper_offset), store) ||
        !t.offset_of(store.address, first) || uint64_t{first} + store.bytes > t.bytes ||
        fault < first || fault >= first + store.bytes)
        return false;
    const uint32_t end = first + store.bytes;
    // Must come before the copy: SIGSEGV is blocked inside its own handler, so a fault here would
    // end the process.
    protect(t, first, end, PROT_READ | PROT_WRITE);
    std::memcpy(t.memory + first, store.value, store.bytes);
    for (uint32_t a = first; a < end; ++a) t.mark(a, t.stack);
    protect(t, first, end, PROT_READ);
    // Steps over the instruction, which would otherwise run again and fault on the closed page.
    context.uc_mcontext.gregs[REG_RIP] += store.length;
    ++t.plain_stores;
    return true;
}

void on_fault(int signal, siginfo_t* info, void* context) {
    WriteBlame::Tables* t = g_tables;
    uint32_t offset = 0;
    // SEGV_ACCERR means that the page is mapped but forbids the access; a store through a null
    // pointer normally has another code and is passed on. So is a fault that would need a fifth
    // page for one instruction.
    if (t == nullptr || info->si_code != SEGV_ACCERR ||
        !t->offset_of(reinterpret_cast<uintptr_t>(info->si_addr), offset) ||
        t->pending == kMostPendingPages) {
        if (t != nullptr) pass_on(t->old_segv, signal, info, context);
        return;
    }
    greg_t* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const auto reg = [regs](int r) { return static_cast<uint64_t>(regs[r]); };
    uint64_t rip = reg(REG_RIP);
    ++t->traps;
    // A further fault with a page already open is the same instruction run again, so it keeps the
    // writer found at the first.
    if (t->pending == 0) t->stack = t->stacks->intern(call_stack_from(rip));
    const bool backward = (reg(REG_EFL) & kDirectionFlag) != 0;
    StringStore store;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the instruction where the register points
    const auto* instruction = reinterpret_cast<const uint8_t*>(rip);
    if (t->pending == 0 &&
        decode_string_store(instruction, reg(REG_RCX), reg(REG_RDI), backward, store)) {
        // The whole instruction here: one fault, its bytes known exactly.
        const auto base = reinterpret_cast<uintptr_t>(t->memory);
        // Cut to guest memory, so that no page or mark outside it is touched. The larger of `to`
        // and `from` below gives an empty range where there is no overlap, not a negative one.
        const uint64_t from = std::max<uint64_t>(store.first, base);
        const uint64_t to = std::min<uint64_t>(store.first + store.bytes, base + t->bytes);
        const auto first = static_cast<uint32_t>(from - base);
        const auto end = static_cast<uint32_t>(std::max(to, from) - base);
        // Working copies, which run_string_store moves on. They go back into the frame with rip,
        // so that the program resumes with the registers as the instruction leaves them.
        uint64_t rcx = reg(REG_RCX), rsi = reg(REG_RSI), rdi = reg(REG_RDI);
        protect(*t, first, end, PROT_READ | PROT_WRITE);
        run_string_store(store, rip, rcx, rsi, rdi, reg(REG_RAX), backward);
        for (uint32_t a = first; a < end; ++a) t->mark(a, t->stack);
        protect(*t, first, end, PROT_READ);
        regs[REG_RIP] = static_cast<greg_t>(rip);
        regs[REG_RCX] = static_cast<greg_t>(rcx);
        regs[REG_RSI] = static_cast<greg_t>(rsi);
        regs[REG_RDI] = static_cast<greg_t>(rdi);
        ++t->string_moves;
        return;
    }
    if (t->pending == 0 &&
        do_plain_store(*t, instruction, *static_cast<ucontext_t*>(context), offset))
        return;
    // Any other store: its page opened and the one instruction stepped.
    const uint32_t page = offset & ~uint32_t{kPage - 1};
    // The copy must be taken before the page opens and the store changes it. A stepped store over
    // 1FFCh to 2003h comes here twice, first for page 1000h and then for 2000h, before it can
    // complete.
    std::memcpy(t->before[t->pending], t->memory + page, kPage);
    t->pages[t->pending++] = page;
    if (t->pending == 1) t->fault = offset;
    mprotect(t->memory + page, kPage, PROT_READ | PROT_WRITE);
    // Set in the saved flags, so it takes effect when the handler returns and the instruction runs
    // again.
    regs[REG_EFL] = static_cast<greg_t>(reg(REG_EFL) | kTrapFlag);
}

void on_step(int signal, siginfo_t* info, void* context) {
    WriteBlame::Tables* t = g_tables;
    // With no page open the trap isn't ours, for instance a breakpoint in the program.
    if (t == nullptr || t->pending == 0) {
        if (t != nullptr) pass_on(t->old_trap, signal, info, context);
        return;
    }
    greg_t& flags = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_EFL];
    // Left set, it would trap after every instruction from here on.
    flags = static_cast<greg_t>(static_cast<uint64_t>(flags) & ~kTrapFlag);
    // The bytes it changed; and the one it faulted on, written even when to
    // the value it held.
    for (int p = 0; p < t->pending; ++p) {
        const uint8_t* now = t->memory + t->pages[p];
        for (uint32_t i = 0; i < kPage; ++i)
            if (now[i] != t->before[p][i]) t->mark(t->pages[p] + i, t->stack);
        mprotect(t->memory + t->pages[p], kPage, PROT_READ);
    }
    t->mark(t->fault, t->stack);
    // From here the next fault counts as a new store, with its own call stack.
    t->pending = 0;
}

void install(WriteBlame::Tables& t) {
    // The unwinder finds its tables on first use: done here, not in a handler.
    call_stack_above(0);
    // Where a signal frame's XSAVE image keeps the ymm registers' upper halves.
    unsigned a = 0, b = 0, c = 0, d = 0;
    // CPUID leaf 0Dh, part 2, gives the size and the offset of the upper halves. Any size but 256
    // leaves the offset at 0, and registers_of then gives no upper halves.
    if (__get_cpuid_count(0x0D, 2, &a, &b, &c, &d) && a == 16 * 16) t.ymm_upper_offset = b;
    struct sigaction action {};
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = on_fault;
    sigaction(SIGSEGV, &action, &t.old_segv);
    action.sa_sigaction = on_step;
    sigaction(SIGTRAP, &action, &t.old_trap);
}

// The saved handlers go back as they were, flags and masks included.
void uninstall(WriteBlame::Tables& t) {
    sigaction(SIGSEGV, &t.old_segv, nullptr);
    sigaction(SIGTRAP, &t.old_trap, nullptr);
}

#endif  // WAVE_BLAME_TRAPS

}  // namespace

bool WriteBlame::supported() {
#ifdef WAVE_BLAME_TRAPS
    return true;
#else
    return false;
#endif
}

const char* WriteBlame::unsupported_why() {
#if defined(__SANITIZE_ADDRESS__)
    return "--blame is not available in the AddressSanitizer build: its poisoned guest bytes "
           "would trap the blame's own page comparisons";
#else
    return "--blame needs x86-64 Linux: its stores are caught by the processor's page "
           "protection and single step";
#endif
}

WriteBlame::WriteBlame(uint8_t* memory, uint32_t bytes) : tables_(std::make_unique<Tables>()) {
    Tables& t = *tables_;
    t.memory = memory;
    t.bytes = bytes;
    // Fresh anonymous pages read as zero, which is the mark for "not written", and take up memory
    // only once touched. At 8 bytes a mark, a megabyte of guest memory reserves 8 MB.
    void* marks = mmap(nullptr, sizeof(BlameMark) * bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (marks == MAP_FAILED) throw std::bad_alloc();
    t.marks = static_cast<BlameMark*>(marks);
#ifdef WAVE_BLAME_TRAPS
    // The order matters: the handlers need the tables, and the protection needs the handlers, or
    // the first store would end the process.
    g_tables = &t;
    g_running = this;
    install(t);
    mprotect(memory, bytes, PROT_READ);
#endif
}

WriteBlame::~WriteBlame() {
    Tables& t = *tables_;
#ifdef WAVE_BLAME_TRAPS
    // Opened before the handlers go, since a store in between would fault with no one to let it
    // through. The marks are unmapped last, when no handler can write to them any more.
    mprotect(t.memory, t.bytes, PROT_READ | PROT_WRITE);
    uninstall(t);
#endif
    if (g_tables == &t) {
        g_tables = nullptr;
        g_running = nullptr;
    }
    munmap(t.marks, sizeof(BlameMark) * t.bytes);
}

void WriteBlame::set_refresh(uint32_t refresh) {
    tables_->refresh.store(refresh, std::memory_order_relaxed);
}

void WriteBlame::note_port_write(uint16_t port) {
    Tables& t = *tables_;
#ifdef WAVE_BLAME_TRAPS
    // Without traps no stack is taken and the id stays 0, which reads as not written.
    t.last_port_stack = t.stacks->intern(call_stack_above(0));
#endif
    t.ports[port] = {t.last_port_stack, t.refresh.load(std::memory_order_relaxed)};
}

// Walks no stack of its own, so note_port_write must have been called for the same write first.
void WriteBlame::note_colour_write(uint8_t index) {
    tables_->colours[index] = {tables_->last_port_stack,
                               tables_->refresh.load(std::memory_order_relaxed)};
}

void WriteBlame::note_all_colours_written() {
    Tables& t = *tables_;
#ifdef WAVE_BLAME_TRAPS
    // Walks the stack itself, once for all 256 registers, and leaves last_port_stack as it was.
    const uint32_t id = t.stacks->intern(call_stack_above(0));
#else
    const uint32_t id = 0;
#endif
    for (BlameMark& m : t.colours) m = {id, t.refresh.load(std::memory_order_relaxed)};
}

// Past the end gives an empty mark. The lookups below need no such test, as their index types
// can't exceed their tables.
BlameMark WriteBlame::byte(uint32_t linear) const {
    return linear < tables_->bytes ? tables_->marks[linear] : BlameMark{};
}
BlameMark WriteBlame::port(uint16_t port) const {
    return tables_->ports[port];
}
BlameMark WriteBlame::colour(uint8_t index) const {
    return tables_->colours[index];
}
std::shared_ptr<const BlameStacks> WriteBlame::stacks() const {
    return tables_->stacks;
}
const BlameStack& WriteBlame::stack(uint32_t id) const {
    return tables_->stacks->at(id);
}
uint64_t WriteBlame::traps() const {
    // Counts faults, not stores: one stepped across two pages adds two.
    return tables_->traps;
}
uint64_t WriteBlame::string_moves() const {
    return tables_->string_moves;
}
uint64_t WriteBlame::plain_stores() const {
    return tables_->plain_stores;
}

// Also null in a build without traps, even while a WriteBlame exists, since only the trapping
// constructor sets it.
WriteBlame* running_blame() {
    return g_running;
}

}  // namespace pc
