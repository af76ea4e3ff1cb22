// Each kind of watchpoint on the machine: what a write hits, what it says,
// and what passes unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/input_status.h"
#include "tests/support/headless_machine.h"

namespace {

class Watchpoints : public testing_support::HeadlessMachine {
protected:
    // The watchpoints of `texts`, set in the machine; each hit kept.
    void watch(const std::vector<std::string>& texts) {
        std::vector<pc::Watchpoint> list;
        for (const std::string& text : texts) {
            pc::Watchpoint w;
            std::string why;
            ASSERT_TRUE(pc::parse_watchpoint(text, w, why)) << text << ": " << why;
            list.push_back(w);
        }
        watches.set(list);
        watches.on_hit([this](const pc::WatchHit& h) { hits.push_back(h); });
        machine->set_watchpoints(&watches);
    }
    std::vector<std::string> said() const {
        std::vector<std::string> lines;
        for (const pc::WatchHit& h : hits) lines.push_back(h.what + ": " + h.was + " -> " + h.now);
        return lines;
    }
    static void set_colour(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
        dos::outp(0x3C8, index);
        dos::outp(0x3C9, r);
        dos::outp(0x3C9, g);
        dos::outp(0x3C9, b);
    }
    static void poke(uint16_t segment, uint16_t offset, uint8_t value) {
        pc::far_ptr<uint8_t>(segment, offset)[0] = value;
    }
    // A call into the machine: where memory is looked at.
    static void call() { (void)dos::inp(0x3C6); }

    pc::Watchpoints watches;
    std::vector<pc::WatchHit> hits;
};

TEST_F(Watchpoints, ColourRegistersAreHitAsTheirBlueIsStored) {
    const struct {
        const char* watch;
        std::vector<std::string> said;
    } cases[] = {
        {"dac 2..3", {"colour register 2: 0 0 0 -> 9 9 9", "colour register 3: 0 0 0 -> 63 0 0"}},
        {"dac 3", {"colour register 3: 0 0 0 -> 63 0 0"}},
        {"dac 0..255 changes",
         {"colour register 2: 0 0 0 -> 9 9 9", "colour register 3: 0 0 0 -> 63 0 0"}},
        {"dac 0..255 = 63 0 0", {"colour register 3: 0 0 0 -> 63 0 0"}},
        {"dac 200..255", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        machine.reset();  // a fresh machine a case
        SetUp();
        hits.clear();
        watch({c.watch});
        set_colour(1, 0, 0, 0);  // as it was: no change
        set_colour(2, 9, 9, 9);
        set_colour(3, 255, 0, 0);  // the top bits dropped, as the DAC does
        dos::outp(0x3C8, 4);
        dos::outp(0x3C9, 1);  // an entry left incomplete is no write
        EXPECT_EQ(said(), c.said);
    }
}

TEST_F(Watchpoints, PortsAreHitAtEveryWriteOrAsAsked) {
    const struct {
        const char* watch;
        std::vector<std::string> said;
    } cases[] = {
        {"port 3C8", {"port 3C8h: (none yet) -> 05", "port 3C8h: 05 -> 05", "port 3C8h: 05 -> 07"}},
        {"port 3C8 changes", {"port 3C8h: (none yet) -> 05", "port 3C8h: 05 -> 07"}},
        {"port 3C8 = 7", {"port 3C8h: 05 -> 07"}},
        {"port 3C7", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        machine.reset();  // a fresh machine a case
        SetUp();
        hits.clear();
        watch({c.watch});
        dos::outp(0x3C8, 5);
        dos::outp(0x3C8, 5);
        const uint16_t ports[] = {0x3C9, 0x3C8};
        const uint8_t values[] = {1, 7};
        dos::outp_sequence(ports, values, 2);  // each write of a sequence is one
        EXPECT_EQ(said(), c.said);
    }
}

TEST_F(Watchpoints, MemoryIsComparedAtTheNextCallIntoTheMachine) {
    const struct {
        const char* watch;
        std::vector<std::string> said;
    } cases[] = {
        {"write A000:0010+4", {"A000:0011: 00 -> 07", "A000:0013: 00 -> 09"}},
        {"write A000:0013+1", {"A000:0013: 00 -> 09"}},
        {"write A000:0014+100", {}},
        {"write A000:0010+4 = 9", {"A000:0013: 00 -> 09"}},
        // (16, 0) and (17, 0) lie in the rectangle, (1, 1) = offset 321 does not.
        {"rect A000 16,0 2x2", {"A000:0011: 00 -> 07"}},
        {"rect A000 0,1 2x1", {"A000:0141: 00 -> 05"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.watch);
        machine.reset();  // a fresh machine a case
        SetUp();
        hits.clear();
        watch({c.watch});
        call();                 // the copy is taken
        poke(0xA000, 0x10, 0);  // the same value: nothing to see
        poke(0xA000, 0x11, 7);
        EXPECT_TRUE(hits.empty()) << "memory is looked at only at a call";
        call();
        poke(0xA000, 0x13, 9);
        poke(0xA000, 0x141, 5);
        call();
        EXPECT_EQ(said(), c.said);
    }
}

TEST_F(Watchpoints, ABlockIsFollowedByItsNameWhereverTheHeapPutsIt) {
    watch({"block virtualscreen 0010+16"});
    call();  // no block of the name yet: nothing watched
    const pc::far_ptr<uint8_t> other = dos::farmalloc(100);
    pc::far_ptr<uint8_t> first = dos::farmalloc(1000);
    machine->heap().name(first, "virtualscreen");
    first[0x12] = 3;  // before the first look: taken as the copy
    call();
    EXPECT_TRUE(hits.empty());
    first[0x12] = 4;
    first[0x40] = 4;  // outside the watched bytes
    call();
    ASSERT_EQ(said(), std::vector<std::string>{"virtualscreen+0012 (18, 0): 03 -> 04"});
    EXPECT_EQ(hits[0].watch, 0u);

    // Freed and made again elsewhere: the new block's bytes are the copy.
    dos::farfree(first);
    dos::farfree(other);
    (void)dos::farmalloc(100);
    (void)dos::farmalloc(100);
    const pc::far_ptr<uint8_t> second = dos::farmalloc(1000);
    machine->heap().name(second, "virtualscreen");
    second[0x12] = 8;
    call();
    second[0x13] = 1;
    call();
    EXPECT_EQ(said().back(), "virtualscreen+0013 (19, 0): 00 -> 01");
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(Watchpoints, ASegmentIsReadOnlyAsFarAsItsBlockGoes) {
    // The rest of a heap segment belongs to no one: the sanitizer build would
    // report a read of it. The watched bytes end where the block does.
    const pc::far_ptr<uint8_t> block = dos::farmalloc(100);
    char where[32];
    std::snprintf(where, sizeof where, "write %04X:0000+65536", block.segment());
    watch({where});
    call();
    block[99] = 1;
    call();
    ASSERT_EQ(hits.size(), 1u);
    dos::farfree(block);
    call();  // free: nothing of it is read
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(Watchpoints, AHitSaysTheMachineTimeAndRefreshOfTheWrite) {
    watch({"dac 0", "port 3C8"});
    dos::delay(100);  // 7 refreshes and some
    set_colour(0, 1, 2, 3);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].what, "port 3C8h");
    EXPECT_EQ(hits[1].watch, 0u) << "the list's first";
    EXPECT_EQ(hits[1].time_ns, 100'000'000u);
    EXPECT_EQ(hits[1].refresh, 100'000'000u / pc::RetraceTiming::kFrameNs);
    EXPECT_EQ(hits[1].line(watches.list()[0]),
              "colour register 0 written, 0 0 0 -> 1 2 3, at refresh 7 (0.100 s): dac 0");
}

TEST_F(Watchpoints, NoneSetOrAnEmptyListSeesNothing) {
    watch({});
    machine->set_watchpoints(nullptr);
    set_colour(0, 1, 2, 3);
    poke(0xA000, 0, 1);
    call();
    machine->set_watchpoints(&watches);
    set_colour(0, 4, 5, 6);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(machine->dac().entry(0).b, 6);
}

}  // namespace
