// A blame run's attribution: each write through a far pointer, a copy, a fill,
// a file read and a port is named at the line that made it; bytes nobody wrote
// stay unnamed; and the program computes exactly what it computes without it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/blame/blame_text.h"
#include "host/blame/symbols.h"
#include "host/headless/headless_host.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/write_blame.h"

namespace {

using pc::far_ptr;

// The fixture's writers, each a routine of its own with its line known (and a
// frame of its own: a tail call would leave none to unwind).
#if defined(__clang__)
#define KEEPS_ITS_FRAME __attribute__((noinline, disable_tail_calls))
#else
#define KEEPS_ITS_FRAME __attribute__((noinline, optimize("no-optimize-sibling-calls")))
#endif

constexpr far_ptr<uint8_t> kAt(0x2000, 0x0100);

constexpr int kPointerLine = __LINE__ + 2;
KEEPS_ITS_FRAME void write_through_far_pointer() {
    kAt[3] = 0x5A;
}

constexpr int kSmallFillLine = __LINE__ + 2;
KEEPS_ITS_FRAME void fill_a_row() {
    dos::far_fill(kAt, 7, 320);
}

constexpr int kLargeFillLine = __LINE__ + 2;
KEEPS_ITS_FRAME void fill_a_screen() {
    dos::far_fill(kAt, 9, 64000);
}

constexpr int kSmallCopyLine = __LINE__ + 2;
KEEPS_ITS_FRAME void copy_a_row() {
    dos::far_copy(kAt, far_ptr<const uint8_t>(0x3000, 0), 320);
}

constexpr int kLargeCopyLine = __LINE__ + 2;
KEEPS_ITS_FRAME void copy_a_screen() {
    dos::far_copy(kAt, far_ptr<const uint8_t>(0x3000, 0), 64000);
}

constexpr int kHostMemsetLine = __LINE__ + 3;
KEEPS_ITS_FRAME void memset_host_pointer() {
    uint8_t* bytes = pc::Machine::current().memory().data() + kAt.linear();
    std::memset(bytes, 3, 5000);
}

constexpr int kPortLine = __LINE__ + 3;
KEEPS_ITS_FRAME void set_colour_five() {
    dos::outp(0x3C8, 5);
    for (int i = 0; i < 3; ++i) dos::outp(0x3C9, 40);
}

class Blame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pc::WriteBlame::supported()) GTEST_SKIP() << pc::WriteBlame::unsupported_why();
        machine =
            std::make_unique<pc::Machine>(host, pc::MachineOptions{.paced = false, .blame = true});
        // Something to copy, in one move (a byte loop would trap 64000 times).
        std::vector<uint8_t> source(64000);
        for (size_t i = 0; i < source.size(); ++i) source[i] = uint8_t(i * 7 + 1);
        pc::far_write(far_ptr<uint8_t>(0x3000, 0), source.data(), 64000);
    }
    void TearDown() override { machine.reset(); }

    const pc::WriteBlame& blame() const { return *machine->blame(); }
    std::string writer(pc::BlameMark mark, bool port = false) {
        return host::written_text(*blame().stacks(), mark, symbols, port);
    }
    std::string writer_of_byte(uint32_t linear) { return writer(blame().byte(linear)); }

    host::HeadlessHost host;
    std::unique_ptr<pc::Machine> machine;
    host::Symbols symbols;
};

std::string at_line(int line) {
    return "blame/blame_test.cpp:" + std::to_string(line) + ")";
}

TEST_F(Blame, EachWriteIsNamedAtItsLine) {
    const struct {
        const char* routine;
        void (*write)();
        int line;
        uint32_t first, bytes;  // from kAt
    } cases[] = {
        {"write_through_far_pointer", write_through_far_pointer, kPointerLine, 3, 1},
        {"fill_a_row", fill_a_row, kSmallFillLine, 0, 320},
        {"fill_a_screen", fill_a_screen, kLargeFillLine, 0, 64000},
        {"copy_a_row", copy_a_row, kSmallCopyLine, 0, 320},
        {"copy_a_screen", copy_a_screen, kLargeCopyLine, 0, 64000},
        {"memset_host_pointer", memset_host_pointer, kHostMemsetLine, 0, 5000},
    };
    for (const auto& c : cases) {
        c.write();
        for (const uint32_t i : {c.first, c.first + c.bytes / 2, c.first + c.bytes - 1}) {
            const std::string text = writer_of_byte(kAt.linear() + i);
            EXPECT_NE(text.find(std::string(c.routine) + "() (" + at_line(c.line)),
                      std::string::npos)
                << c.routine << " byte " << i << ": " << text;
        }
        // The byte past the write is not its.
        const std::string after = writer_of_byte(kAt.linear() + c.first + c.bytes);
        EXPECT_EQ(after.find(c.routine), std::string::npos) << c.routine << ": " << after;
    }
}

TEST_F(Blame, BytesNobodyWroteStayUnnamed) {
    write_through_far_pointer();
    EXPECT_EQ(blame().byte(kAt.linear() + 2).stack, 0u);
    EXPECT_EQ(blame().byte(kAt.linear() + 4).stack, 0u);
    EXPECT_EQ(writer_of_byte(0x9000), "not written since the program started");
    EXPECT_EQ(blame().byte(pc::kGuestMemorySize).stack, 0u);  // past the end: none
}

TEST_F(Blame, WritesCarryTheirRefresh) {
    dos::delay(100);  // 7 refreshes and a bit
    write_through_far_pointer();
    EXPECT_EQ(blame().byte(kAt.linear() + 3).refresh, 7u);
}

TEST_F(Blame, PortsAndColourRegistersNameTheCallerOfOutp) {
    set_colour_five();
    const std::string colour = writer(blame().colour(5), true);
    EXPECT_NE(colour.find("set_colour_five() (" + at_line(kPortLine)), std::string::npos) << colour;
    EXPECT_EQ(blame().colour(6).stack, 0u);
    EXPECT_NE(writer(blame().port(0x3C9), true).find("set_colour_five"), std::string::npos);
    EXPECT_EQ(blame().port(0x3C7).stack, 0u);
}

TEST_F(Blame, AFileReadIntoGuestMemoryGoesThrough) {
    // The system cannot write a protected page: the read goes through a buffer.
    char name[] = "/tmp/blame_test_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> bytes(40000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    close(fd);
    FILE* f = dos::fopen(name, "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(dos::fread(kAt, 1, 40000, f), 40000);
    dos::fclose(f);
    unlink(name);
    std::vector<uint8_t> read(bytes.size());
    pc::far_read(read.data(), far_ptr<const uint8_t>(kAt), 40000);
    EXPECT_EQ(read, bytes);
    EXPECT_NE(blame().byte(kAt.linear() + 39999).stack, 0u);
}

// The same moves with and without the blame leave the same bytes: the string
// instructions done for the processor go as it would go, overlaps included.
std::vector<uint8_t> after_moves(bool blamed) {
    host::HeadlessHost host;
    pc::Machine machine(host, pc::MachineOptions{.paced = false, .blame = blamed});
    uint8_t* m = machine.memory().data() + 0x20000;
    for (uint32_t i = 0; i < 0x30000; ++i) m[i] = uint8_t(i * 31 + (i >> 8));
    const struct {
        uint32_t to, from, bytes;
    } moves[] = {{0, 70000, 65000}, {1, 0, 9000},   {4003, 4000, 20000},  {30000, 30017, 50000},
                 {90001, 90000, 7}, {100, 5000, 1}, {20000, 10000, 12345}};
    for (const auto& mv : moves) {
        std::memmove(m + mv.to, m + mv.from, mv.bytes);
        std::memset(m + mv.from + 3, uint8_t(mv.bytes), mv.bytes / 3);
    }
    dos::far_copy(far_ptr<uint8_t>(0x2000, 0xFF00), far_ptr<const uint8_t>(0x2000, 0xFE00), 0x400);
    return {machine.memory().data(), machine.memory().data() + pc::kGuestMemorySize};
}

TEST_F(Blame, MovesLeaveWhatTheyLeaveWithout) {
    machine.reset();  // one machine at a time
    const std::vector<uint8_t> plain = after_moves(false);
    const std::vector<uint8_t> blamed = after_moves(true);
    EXPECT_TRUE(plain == blamed);
}

TEST_F(Blame, ACrashOutsideGuestMemoryStillCrashes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            volatile uint8_t* nowhere = nullptr;
            *nowhere = 1;
        },
        "");
}

}  // namespace
