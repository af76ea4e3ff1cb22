#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "pc/dos.h"
#include "pc/guest_memory.h"
#include "tests/support/headless_machine.h"

namespace {

using pc::far_ptr;

// The segments the tests write (1000h .. 5000h) are heap blocks of theirs.
class FarPointer : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        for (int i = 0; i < 5; ++i) ASSERT_FALSE(dos::farmalloc(0x10000).is_null());
    }
};

template <typename T>
void expect_offset_wraps() {
    far_ptr<T> p(0x2000, 0xFFFF);
    far_ptr<T> next = p + 1;
    EXPECT_EQ(next.segment(), 0x2000);
    EXPECT_EQ(next.offset(), 0x0000);
    ++p;
    EXPECT_EQ(p, next);
    p--;
    EXPECT_EQ(p.offset(), 0xFFFF);
    // p[1] reaches offset 0 of the same segment, not the next paragraph's bytes.
    *far_ptr<uint8_t>(0x2000, 0) = 0x5A;
    EXPECT_EQ(static_cast<uint8_t>(p[1]), 0x5A);
    EXPECT_EQ(&p[1], &*far_ptr<T>(0x2000, 0));
}

TEST_F(FarPointer, OffsetWrapsAtFFFFForEveryElementType) {
    expect_offset_wraps<uint8_t>();
    expect_offset_wraps<int8_t>();
    expect_offset_wraps<const uint8_t>();
}

TEST_F(FarPointer, SignedAndUnsignedViewsShareBytes) {
    far_ptr<uint8_t> u(0x3000, 10);
    far_ptr<int8_t> s = u;
    *u = 200;
    EXPECT_EQ(*s, -56);
    EXPECT_EQ(s.offset(), 10);
}

// Where a 16-bit program mixed or cast char and unsigned char far pointers,
// the byte views convert the same way: implicitly between signed and unsigned
// and towards const, dropping const only by an explicit cast; and they compare.
template <typename To, typename From>
constexpr bool implicit = std::is_convertible_v<far_ptr<From>, far_ptr<To>>;
template <typename To, typename From>
constexpr bool by_cast = std::is_constructible_v<far_ptr<To>, far_ptr<From>>;
static_assert(implicit<int8_t, uint8_t> && implicit<uint8_t, int8_t>);
static_assert(implicit<const int8_t, uint8_t> && implicit<const uint8_t, int8_t>);
static_assert(implicit<const uint8_t, uint8_t> && implicit<const int8_t, const uint8_t>);
static_assert(!implicit<uint8_t, const uint8_t> && !implicit<int8_t, const uint8_t>);
static_assert(by_cast<uint8_t, const uint8_t> && by_cast<int8_t, const uint8_t>);
static_assert(by_cast<uint8_t, const int8_t>);

TEST_F(FarPointer, ByteViewsConvertAndCompareAsCastsOfTheTime) {
    const far_ptr<uint8_t> u(0x3000, 0xFFFF);
    const far_ptr<int8_t> s = u;
    const far_ptr<const uint8_t> read_only = s;
    const far_ptr<uint8_t> cast_back(read_only);
    const auto signed_back = static_cast<far_ptr<int8_t>>(read_only);
    EXPECT_TRUE(u == s && s == u && read_only == s && cast_back == u && signed_back == s);
    EXPECT_TRUE(s != u + 1 && u - 1 != s);
    // The converted pointer keeps its segment: one step on wraps the offset alone.
    EXPECT_EQ(far_ptr<int8_t>(u) + 1, far_ptr<int8_t>(0x3000, 0));
    *cast_back = 0x80;
    EXPECT_EQ(*s, -128);
}

TEST_F(FarPointer, NullIsSegmentAndOffsetZero) {
    EXPECT_TRUE(far_ptr<uint8_t>().is_null());
    EXPECT_TRUE(far_ptr<uint8_t>(0, 1));  // only 0000:0000 is null
    EXPECT_TRUE(far_ptr<uint8_t>(0xA000, 0));
}

TEST_F(FarPointer, HighestAddressStaysInsideGuestMemory) {
    far_ptr<uint8_t> top(0xFFFF, 0xFFFF);
    *top = 7;  // 10FFEFh, inside the 1 MiB + 64 KiB of guest memory
    EXPECT_EQ(machine->memory().data()[0x10FFEF], 7);
}

TEST_F(FarPointer, BulkTransfersSplitWhereTheOffsetWraps) {
    uint8_t* ram = machine->memory().data();
    // A fill of 4 bytes from FFFEh covers FFFEh, FFFFh, 0000h, 0001h of segment 2000h.
    pc::far_fill(far_ptr<uint8_t>(0x2000, 0xFFFE), 0xAB, 4);
    EXPECT_EQ(ram[0x2FFFE], 0xAB);
    EXPECT_EQ(ram[0x2FFFF], 0xAB);
    EXPECT_EQ(ram[0x20000], 0xAB);
    EXPECT_EQ(ram[0x20001], 0xAB);
    EXPECT_EQ(ram[0x30000], 0x00);  // the next segment's block is untouched

    for (int i = 0; i < 6; ++i) ram[0x40000 + i] = static_cast<uint8_t>(i + 1);
    pc::far_copy(far_ptr<uint8_t>(0x5000, 0xFFFD), far_ptr<uint8_t>(0x4000, 0), 6);
    const uint8_t expected[] = {1, 2, 3};
    EXPECT_EQ(0, std::memcmp(ram + 0x5FFFD, expected, 3));
    EXPECT_EQ(ram[0x50000], 4);
    EXPECT_EQ(ram[0x50002], 6);
}

TEST_F(FarPointer, OverlappingCopyBehavesLikeAnAscendingByteLoop) {
    far_ptr<uint8_t> p(0x2000, 0);
    p[0] = 9;
    p[1] = 8;
    pc::far_copy(p + 2, p, 6);  // repeats the first two bytes, as a forward loop does
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], i % 2 == 0 ? 9 : 8) << i;
}

}  // namespace
