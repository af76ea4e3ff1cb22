// Every form of store the blame does for the processor (pc/plain_store.h),
// and two it leaves to the single step, written to guest memory under the
// blame: each leaves the bytes it leaves on host memory, and exactly the
// bytes it wrote are marked, also where it wrote the value they held.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/headless/headless_host.h"
#include "pc/machine.h"
#include "pc/write_blame.h"

#if defined(__x86_64__)

namespace {

alignas(32) const uint8_t kPattern[32] = {
    0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x0F,
    0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78, 0x87, 0x96, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF2, 0x03};

void high_byte(uint8_t* at) {
    asm volatile("movb %%ah, (%0)" ::"r"(at), "a"(0xBEEFu) : "memory");
}
void immediate16(uint8_t* at) {
    asm volatile("movw $0x1234, 2(%0)" ::"r"(at) : "memory");
}
void indexed32(uint8_t* at) {
    asm volatile("movl %1, -4(%0,%2,4)" ::"r"(at), "r"(0xCAFEF00Du), "r"(uint64_t{3}) : "memory");
}
void extended64(uint8_t* at) {
    register uint64_t value asm("r9") = 0x0123456789ABCDEFu;
    asm volatile("movq %1, 8(%0)" ::"r"(at), "r"(value) : "memory");
}
void immediate64(uint8_t* at) {
    asm volatile("movq $-2, 0x100(%0)" ::"r"(at) : "memory");
}
void sse_extended(uint8_t* at) {
    asm volatile("movdqu (%1), %%xmm9\n\tmovups %%xmm9, 1(%0)" ::"r"(at), "r"(kPattern)
                 : "memory", "xmm9");
}
void sse_scalar(uint8_t* at) {
    asm volatile("movdqu (%1), %%xmm2\n\tmovss %%xmm2, 5(%0)" ::"r"(at), "r"(kPattern)
                 : "memory", "xmm2");
}
void same_value(uint8_t* at) {  // the byte it holds already: marked all the same
    asm volatile("movb $0, 7(%0)" ::"r"(at) : "memory");
}
__attribute__((target("avx"))) void avx128(uint8_t* at) {
    asm volatile("vmovdqu (%1), %%xmm3\n\tvmovups %%xmm3, 3(%0)" ::"r"(at), "r"(kPattern)
                 : "memory", "xmm3");
}
__attribute__((target("avx"))) void avx256(uint8_t* at) {
    asm volatile("vmovdqu (%1), %%ymm12\n\tvmovdqu %%ymm12, 4089(%0)\n\tvzeroupper" ::"r"(at),
                 "r"(kPattern)
                 : "memory", "xmm12");
}
void non_temporal(uint8_t* at) {  // not one of ours: stepped
    asm volatile("movnti %1, 16(%0)" ::"r"(at), "r"(0x5555AAAAu) : "memory");
}
void locked_add(uint8_t* at) {  // a read-modify-write: stepped
    asm volatile("lock addl $0x01010101, 20(%0)" ::"r"(at) : "memory");
}

struct Form {
    const char* name;
    void (*store)(uint8_t*);
    uint32_t first, bytes;  // what it writes, from the pointer
    bool ours;              // done by the blame, not stepped
    bool avx = false;
};

const Form kForms[] = {
    {"mov %ah", high_byte, 0, 1, true},
    {"mov imm16", immediate16, 2, 2, true},
    {"mov r32 indexed", indexed32, 8, 4, true},
    {"mov %r9", extended64, 8, 8, true},
    {"mov imm32 to 64 bits", immediate64, 0x100, 8, true},
    {"movups %xmm9", sse_extended, 1, 16, true},
    {"movss", sse_scalar, 5, 4, true},
    {"mov of the same value", same_value, 7, 1, true},
    {"vmovups %xmm3", avx128, 3, 16, true, true},
    {"vmovdqu %ymm12 over a page's end", avx256, 4089, 32, true, true},
    {"movnti", non_temporal, 16, 4, false},
    {"lock add", locked_add, 20, 4, false},
};

TEST(BlameStoreForms, EachLeavesItsBytesAndMarksExactlyThem) {
    if (!pc::WriteBlame::supported()) GTEST_SKIP() << pc::WriteBlame::unsupported_why();
    constexpr uint32_t kAt = 0x30000;  // page-aligned: 4089 + 32 crosses into the next page
    constexpr uint32_t kAround = 8192;
    for (const Form& f : kForms) {
        if (f.avx && !__builtin_cpu_supports("avx")) continue;
        std::vector<uint8_t> expected(kAround, 0);
        f.store(expected.data());

        host::HeadlessHost host;
        pc::Machine machine(host, pc::MachineOptions{.paced = false, .blame = true});
        const pc::WriteBlame& blame = *machine.blame();
        const uint64_t ours_before = blame.plain_stores();
        f.store(machine.memory().data() + kAt);
        EXPECT_EQ(0, std::memcmp(machine.memory().data() + kAt, expected.data(), kAround))
            << f.name;
        EXPECT_EQ(blame.plain_stores() - ours_before, f.ours ? 1u : 0u) << f.name;
        for (uint32_t i = 0; i < kAround; ++i) {
            const bool written = i >= f.first && i < f.first + f.bytes;
            // A stepped store is marked where it changed a byte, and where it faulted.
            const bool marked = blame.byte(kAt + i).stack != 0;
            if (f.ours || expected[i] != 0 || i == f.first) {
                EXPECT_EQ(marked, written) << f.name << " byte " << i;
            } else {
                EXPECT_FALSE(marked && !written) << f.name << " byte " << i;
            }
        }
    }
}

}  // namespace

#endif
