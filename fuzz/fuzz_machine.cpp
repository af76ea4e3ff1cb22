/*
 * Keeps one headless machine for the whole process and checks that engine code run on it leaves
 * guest memory outside its destination alone. ensure_machine builds the machine, its screen
 * buffers and a scratch folder on the first call and returns at once afterwards. A Run snapshots
 * the owned ranges minus those the target may write, the target then runs, and finish compares
 * memory with the snapshot. A failed check prints to stderr and aborts. The snapshot outlives each
 * Run, so the next one copies again only what it must.
 */
#include "fuzz/fuzz_machine.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "gfx/video/video.h"
#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace fuzzing {

namespace {

struct Watched {
    GuestRange range;
    std::vector<uint8_t> before;
};

// The host is declared before the machine that is built on it, so the machine is destroyed first.
struct State {
    host::HeadlessHost host;
    std::unique_ptr<pc::Machine> machine;
    std::string file;
    std::vector<Watched> watched;  // the snapshot, kept from run to run
};

bool same_ranges(const std::vector<Watched>& watched, const std::vector<GuestRange>& ranges) {
    if (watched.size() != ranges.size()) return false;
    for (size_t i = 0; i < ranges.size(); ++i)
        if (watched[i].range.begin != ranges[i].begin || watched[i].range.end != ranges[i].end)
            return false;
    return true;
}

// Ranges are half-open, so two that merely touch, such as 0..10 and 10..20, do not overlap.
bool overlaps(const GuestRange& a, const GuestRange& b) {
    return a.begin < b.end && b.begin < a.end;
}

State& state() {
    static State s;
    return s;
}

[[noreturn]] void fail(const char* what, uint32_t address) {
    std::fprintf(stderr, "fuzz check failed: %s (guest address %05Xh)\n", what, address);
    std::abort();
}

// Guest bytes someone owns: segment 0, the live heap blocks, the video frame and
// everything above it. Bytes no allocation owns are the sanitizers' to watch.
std::vector<GuestRange> owned_ranges(pc::Machine& m) {
    // The BIOS data area is the machine's own: its timer counts the ticks there.
    std::vector<GuestRange> out{{0, 0x400}, {0x500, 0x10000}};
    // Asks the heap about offset 0 of nine segments, 0x1000 to 0x9000; a size of 0 adds no range.
    for (uint32_t segment = 0x1000; segment <= 0x9000; segment += 0x1000) {
        const pc::far_ptr<const uint8_t> block(static_cast<uint16_t>(segment), 0);
        if (const uint32_t size = m.heap().block_size(block))
            out.push_back({block.linear(), block.linear() + size});
    }
    // The text screen is the console's: a message printed lands there.
    const uint32_t text = pc::linear_address(0xB800, 0);
    out.push_back({pc::linear_address(pc::kVideoSegment, 0), text});
    out.push_back({text + 80 * 25 * 2, pc::kGuestMemorySize});
    return out;
}

// `ranges` without the parts inside any of `cut`.
std::vector<GuestRange> subtract(std::vector<GuestRange> ranges,
                                 const std::vector<GuestRange>& cut) {
    // Each cut is applied to what the previous ones left. Cutting 40..60 out of 0..100 leaves
    // 0..40 and 60..100; a range wholly inside a cut disappears.
    for (const GuestRange& c : cut) {
        std::vector<GuestRange> next;
        for (const GuestRange& r : ranges) {
            if (c.end <= r.begin || c.begin >= r.end) {
                next.push_back(r);
                continue;
            }
            if (r.begin < c.begin) next.push_back({r.begin, c.begin});
            if (c.end < r.end) next.push_back({c.end, r.end});
        }
        ranges = std::move(next);
    }
    return ranges;
}

}  // namespace

void ensure_machine() {
    State& s = state();
    if (s.machine) return;
    s.machine = std::make_unique<pc::Machine>(s.host);
    gfx::set_vga_mode();
    if (gfx::create_screen(2) != 0) fail("create_screen(2) failed", 0);
    // Multiplying by an odd number gives 256 neighbouring bytes 256 different values (7, 20, 33
    // and so on), so a pixel kept from the wrong place shows up in a comparison.
    for (uint32_t i = 0; i < 64640; ++i)
        gfx::virtualscreen[static_cast<uint16_t>(i)] = static_cast<uint8_t>(i * 13 + 7);
    for (uint32_t i = 0; i < 64000; ++i)
        gfx::tempscreen[static_cast<uint16_t>(i)] = static_cast<int8_t>(i * 5 + 1);

    const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : nullptr;
    const char* tmp = getenv("TMPDIR");
    std::string folder =
        std::string(shm ? shm : (tmp && *tmp ? tmp : "/tmp")) + "/wave-fuzz-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so folder holds the real name from here
    // on.
    if (mkdtemp(folder.data()) == nullptr) fail("cannot make a scratch folder", 0);
    s.file = folder + "/input.pcx";
    // The exit handler captures nothing, so the path must be static. It is constructed before the
    // handler is registered, hence destroyed only after the handler has run.
    static const std::string remove_at_exit = folder;
    std::atexit([] {
        std::remove((remove_at_exit + "/input.pcx").c_str());
        rmdir(remove_at_exit.c_str());
    });
}

// Returns a copy, so later guest writes do not alter it. The bytes are read linearly from p,
// without wrapping at a segment's end, and ensure_machine must have run first.
std::vector<uint8_t> guest_bytes(pc::far_ptr<const uint8_t> p, uint32_t bytes) {
    const uint8_t* from = state().machine->memory().data() + p.linear();
    return {from, from + bytes};
}

// Counts scan lines from the top of the frame, 8 to a text row: a cursor on row 2 gives 24. This
// relies on Run having put the cursor at the top left and emptied the captured output.
uint32_t printed_rows() {
    State& s = state();
    if (s.host.stdout_text().empty()) return 0;
    constexpr int kTextRows = 25;
    const int row = s.machine->video_text().cursor_row();
    if (row >= kTextRows - 1) return 200;  // it may have scrolled the whole frame
    return static_cast<uint32_t>(row + 1) * 8;
}

std::array<uint8_t, 768> registers() {
    std::array<uint8_t, 768> out{};
    const auto& entries = state().machine->dac().entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        out[i * 3] = entries[i].r;
        out[i * 3 + 1] = entries[i].g;
        out[i * 3 + 2] = entries[i].b;
    }
    return out;
}

const char* scratch_file(const uint8_t* data, size_t size) {
    State& s = state();
    std::FILE* f = std::fopen(s.file.c_str(), "wb");
    const bool written = f != nullptr && (size == 0 || std::fwrite(data, 1, size, f) == size);
    // fclose is checked as well because buffered bytes may reach the file only then, and it also
    // runs after a short write.
    if (f == nullptr || std::fclose(f) != 0 || !written) fail("cannot write the scratch file", 0);
    return s.file.c_str();
}

Run::Run(const std::vector<GuestRange>& may_write, const std::vector<GuestRange>& refreshed) {
    ensure_machine();
    State& s = state();
    pc::Machine& m = *s.machine;
    s.host.stdout_text().clear();
    m.video_text().set_cursor(0, 0);  // what the run prints starts at the top left
    s.host.diagnostics().clear();
    blocks_before_ = m.heap().blocks_in_use();
    const std::vector<GuestRange> ranges = subtract(owned_ranges(m), may_write);
    // An unchanged list of ranges lets the old copies stand, since finish aborts on any difference
    // it does not accept. Bytes the caller itself altered between runs must therefore be named in
    // refreshed, or they would be reported as stray writes.
    const bool keep = same_ranges(s.watched, ranges);
    if (!keep) s.watched.resize(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        Watched& w = s.watched[i];
        const bool stale = std::any_of(refreshed.begin(), refreshed.end(),
                                       [&](const GuestRange& r) { return overlaps(r, ranges[i]); });
        if (keep && !stale) continue;
        const uint8_t* from = m.memory().data() + ranges[i].begin;
        w.range = ranges[i];
        w.before.assign(from, from + (ranges[i].end - ranges[i].begin));
    }
}

void Run::finish() {
    State& s = state();
    pc::Machine& m = *s.machine;
    // Blocks are compared by number, so one the caller allocates before the Run has to stay
    // allocated until finish.
    if (m.heap().blocks_in_use() != blocks_before_) fail("a heap block was left allocated", 0);
    // The rows a message was printed on are the console's: taken as they are now.
    const uint32_t frame = pc::linear_address(pc::kVideoSegment, 0);
    const GuestRange printed{frame, frame + printed_rows() * 320};
    for (Watched& w : s.watched) {
        const uint8_t* now = m.memory().data() + w.range.begin;
        const uint32_t from = std::max(w.range.begin, printed.begin);
        const uint32_t to = std::min(w.range.end, printed.end);
        // Copying the printed rows into the snapshot accepts them for this comparison and for
        // later runs that keep it.
        if (from < to)
            std::memcpy(w.before.data() + (from - w.range.begin), now + (from - w.range.begin),
                        to - from);
        if (std::memcmp(now, w.before.data(), w.before.size()) == 0) continue;
        const auto at =
            std::mismatch(w.before.begin(), w.before.end(), now).first - w.before.begin();
        fail("a byte outside the destination changed", w.range.begin + static_cast<uint32_t>(at));
    }
}

}  // namespace fuzzing
