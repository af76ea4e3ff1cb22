// The state of one refresh (refresh_state_host.h), as the step back and
// --goto take it, and carried between processes (snapshot_wire.h): the
// machine at the last frame presented in that refresh, or as it stands when
// the program showed nothing then; every byte of it back from the wire, and a
// short or hostile stream refused.
#include "host/capture/refresh_state_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/capture/snapshot_wire.h"
#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/input_status.h"
#include "pc/machine.h"

namespace host {
namespace {

constexpr uint64_t kF = pc::RetraceTiming::kFrameNs;

// Presents a frame numbered into its first pixel and a buffer at refreshes
// 0..9, then waits without showing anything until refresh 30 and writes a
// colour register meanwhile.
void program(HeadlessHost& headless) {
    dos::REGS regs;
    regs.ax = 0x0013;
    dos::int86(0x10, regs);
    const pc::far_ptr<uint8_t> buffer = dos::farmalloc(64000);
    dos::name_block(buffer, "virtualscreen");
    for (uint8_t frame = 0; frame < 10; ++frame) {
        dos::video_frame()[0] = frame;
        buffer[1] = uint8_t(frame * 3);
        dos::outp(0x3C8, 5);
        for (int c = 0; c < 3; ++c) dos::outp(0x3C9, uint8_t(frame + c));
        pc::Machine::current().present();
        headless.virtual_clock().advance(kF);
    }
    headless.virtual_clock().advance(10 * kF);
    dos::video_frame()[0] = 99;  // drawn, never shown
    headless.virtual_clock().advance(10 * kF);
}

pc::MachineSnapshot state_of(uint64_t refresh) {
    HeadlessHost headless;
    RefreshStateHost kept(headless, refresh);
    std::optional<pc::MachineSnapshot> state;
    {
        pc::Machine machine(kept);
        program(headless);
        state = kept.state();
    }
    EXPECT_TRUE(state.has_value());
    return state.value_or(pc::MachineSnapshot{});
}

TEST(RefreshState, IsTheMachineAtTheLastFrameOfThatRefreshElseAsItStands) {
    for (uint64_t refresh : {0u, 4u, 9u}) {
        const pc::MachineSnapshot s = state_of(refresh);
        EXPECT_EQ(s.refresh, refresh);
        ASSERT_EQ(s.screen.size(), 64000u);
        EXPECT_EQ(s.screen[0], refresh) << "the frame presented in refresh " << refresh;
        EXPECT_EQ(s.dac[5].r, refresh);
        if (refresh > 0) {  // the first frame has none before it
            EXPECT_TRUE(s.changed[5]) << "register 5 changed since the frame before";
            EXPECT_FALSE(s.changed[6]);
        }
        EXPECT_EQ(s.frames_presented, refresh + 1);
    }
    // Refresh 25 showed nothing: the machine as the run's end found it.
    const pc::MachineSnapshot late = state_of(25);
    EXPECT_EQ(late.screen[0], 99);
    EXPECT_EQ(late.frames_presented, 10u);
}

TEST(RefreshState, CrossesTheWireWholeAndAShortOrHostileStreamIsRefused) {
    pc::MachineSnapshot s = state_of(7);
    s.trace = "refresh 7 out 3C9 06\n";
    s.mouse_x = -3;
    s.keys_buffered = 2;
    s.sound.fm_registers[0xB0] = 0x31;
    s.sound.fm_timers[1] = {true, 123'456'789};
    s.sound.speaker_channel.period = 1193;
    s.sound.speaker_channel.gate = false;
    s.sound.port61 = 3;
    const std::string bytes = encode_snapshot(s);
    pc::MachineSnapshot back;
    std::string why;
    ASSERT_TRUE(decode_snapshot(bytes, back, why)) << why;
    EXPECT_EQ(back.time_ns, s.time_ns);
    EXPECT_EQ(back.refresh, 7u);
    EXPECT_EQ(back.frames_presented, s.frames_presented);
    EXPECT_EQ(back.mode, s.mode);
    EXPECT_EQ(back.changed, s.changed);
    EXPECT_TRUE(back.screen == s.screen);
    for (size_t i = 0; i < 256; ++i) EXPECT_EQ(back.dac[i].g, s.dac[i].g) << i;
    ASSERT_EQ(back.heap.size(), s.heap.size());
    for (size_t i = 0; i < s.heap.size(); ++i) {
        EXPECT_EQ(back.heap[i].segment, s.heap[i].segment);
        EXPECT_EQ(back.heap[i].bytes, s.heap[i].bytes);
        EXPECT_EQ(back.heap[i].name, s.heap[i].name);
        EXPECT_TRUE(back.heap[i].pixels == s.heap[i].pixels) << i;
    }
    EXPECT_EQ(back.trace, s.trace);
    EXPECT_EQ(back.text_cells, s.text_cells);
    EXPECT_EQ(back.text_cells.size(), 4000u) << "the text screen, in graphics mode too";
    EXPECT_EQ(back.mouse_x, -3);
    EXPECT_EQ(back.keys_buffered, 2u);
    EXPECT_EQ(back.sound.fm_registers, s.sound.fm_registers);
    EXPECT_TRUE(back.sound.fm_timers[1].running);
    EXPECT_EQ(back.sound.fm_timers[1].next_overflow_ns, 123'456'789u);
    EXPECT_EQ(back.sound.speaker_channel.period, 1193u);
    EXPECT_FALSE(back.sound.speaker_channel.gate);
    EXPECT_TRUE(back.sound.speaker_channel.counting == s.sound.speaker_channel.counting);
    EXPECT_EQ(back.sound.port61, 3);
    EXPECT_EQ(back.sound.time_ns, s.sound.time_ns);
    EXPECT_EQ(encode_snapshot(back), bytes);

    // Cut anywhere, or with a byte more, it is not a state.
    for (size_t cut = 0; cut < bytes.size(); cut += cut < 2000 ? 1 : 997) {
        EXPECT_FALSE(decode_snapshot(std::string_view(bytes).substr(0, cut), back, why)) << cut;
    }
    EXPECT_FALSE(decode_snapshot(bytes + "x", back, why));
    EXPECT_EQ(why, "a machine state with bytes after its end");
    // A length that claims more than there is, or more than a machine holds.
    std::string hostile = bytes;
    const size_t text_blocks =
        4 + s.text_cells.size() + 4 + s.text_pixels.size() + 4 + s.text_reduced.size();
    const size_t heap_count = 4 + 8 + 8 + 8 + 1 + 768 + 1 + 32 + 1 + 64000 + text_blocks;
    hostile[heap_count + 3] = '\x7F';
    EXPECT_FALSE(decode_snapshot(hostile, back, why));
    EXPECT_EQ(why, "a machine state with too many heap blocks");
    // A text screen of a size no machine has.
    std::string odd = bytes;
    odd[4 + 8 + 8 + 8 + 1 + 768 + 1 + 32 + 1 + 64000] = '\x11';
    EXPECT_FALSE(decode_snapshot(odd, back, why));
    EXPECT_FALSE(decode_snapshot("WMS2", back, why));
    EXPECT_EQ(why, "not a machine state");
}

}  // namespace
}  // namespace host
