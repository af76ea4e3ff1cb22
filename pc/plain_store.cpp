/*
 * Decodes one x86-64 store and works out its address, length and bytes from saved registers,
 * without writing to the target. decode_plain_store() takes the prefixes, then follows either the
 * VEX or the legacy encoding; memory_operand() resolves the address on both paths, and the value
 * comes from a general register, a vector register or the immediate. Whatever is not recognized
 * returns false and leaves `out` untouched.
 */
#include "pc/plain_store.h"

#include <cstring>

namespace pc {

namespace {

constexpr uint32_t kXmmOffset = 160;  // of xmm0 in the FXSAVE image

// ModRM and what follows it: the memory operand's address, and the bytes the
// operand takes. Only a base and index register form (no RIP-relative).
struct Operand {
    uint8_t reg = 0;  // the ModRM reg field, with its extension
    uint64_t address = 0;
    uint8_t length = 0;
};

// `p` points at the ModRM byte, and out.length covers it, the SIB byte and the displacement, but
// no immediate. For [rsp+8], the bytes 44h 24h 08h give mod 1, no index, base rsp and length 3.
// Sums wrap at 64 bits, so sign-extended negative displacements subtract.
bool memory_operand(const uint8_t* p, bool rex_r, bool rex_x, bool rex_b, const uint64_t* general,
                    Operand& out) {
    const uint8_t modrm = p[0];
    const uint8_t mod = modrm >> 6, rm = modrm & 7;
    out.reg = static_cast<uint8_t>(((modrm >> 3) & 7) | (rex_r ? 8 : 0));
    if (mod == 3) return false;  // a register: no store
    uint32_t at = 1;
    uint64_t address = 0;
    // Tested before REX.B is added, so r12 as a base needs a SIB byte just as rsp does.
    if (rm == 4) {
        const uint8_t sib = p[at++];
        const uint8_t scale = sib >> 6;
        const uint8_t index = static_cast<uint8_t>(((sib >> 3) & 7) | (rex_x ? 8 : 0));
        const uint8_t base = static_cast<uint8_t>((sib & 7) | (rex_b ? 8 : 0));
        // Index 4 means no index; with REX.X it is 12, and r12 is a valid one.
        if (index != 4) address += general[index] << scale;
        // Base 5 with mod 0 means no base register but a 32-bit displacement, whatever REX.B says.
        if ((sib & 7) == 5 && mod == 0) {
            int32_t disp;
            std::memcpy(&disp, p + at, 4);
            at += 4;
            address += static_cast<uint64_t>(int64_t{disp});
        } else {
            address += general[base];
        }
    } else if (rm == 5 && mod == 0) {
        return false;  // RIP-relative: never guest memory
    } else {
        address += general[rm | (rex_b ? 8 : 0)];
    }
    if (mod == 1) {
        address += static_cast<uint64_t>(int64_t{static_cast<int8_t>(p[at])});
        at += 1;
    } else if (mod == 2) {
        int32_t disp;
        std::memcpy(&disp, p + at, 4);
        address += static_cast<uint64_t>(int64_t{disp});
        at += 4;
    }
    out.address = address;
    out.length = static_cast<uint8_t>(at);
    return true;
}

void xmm_value(const StoreRegisters& regs, uint8_t n, uint8_t bytes, uint8_t* out) {
    std::memcpy(out, regs.fxsave + kXmmOffset + 16u * n, bytes < 16 ? bytes : 16);
    if (bytes == 32) std::memcpy(out + 16, regs.ymm_upper + 16u * n, 16);
}

}  // namespace

bool decode_plain_store(const uint8_t* ip, const StoreRegisters& regs, PlainStore& out) {
    uint32_t at = 0;
    bool operand16 = false, rep = false, repne = false;
    for (;; ++at) {
        // Up to three prefixes are taken; a fourth ends the attempt.
        if (at == 4) return false;
        const uint8_t b = ip[at];
        if (b == 0x66) {
            operand16 = true;
        } else if (b == 0xF3) {
            rep = true;
        } else if (b == 0xF2) {
            repne = true;
        } else {
            break;  // a segment override, a lock or an address size: not ours
        }
    }
    Operand op;
    const uint8_t first = ip[at];
    if (first == 0xC5 || first == 0xC4) {
        // VEX: vmovups, vmovaps, vmovdqu, vmovdqa, vmovntdq to memory.
        if (operand16 || rep || repne) return false;
        bool r, x = false, b = false;
        uint8_t map = 1, pp, l;
        if (first == 0xC5) {
            // VEX stores R, X and B inverted, so a clear bit selects registers 8 to 15. In C5h FCh
            // 11h 07h, FCh gives r = 0, l = 1 and pp = 0: ymm0 stored at [rdi].
            r = !(ip[at + 1] & 0x80);
            l = (ip[at + 1] >> 2) & 1;
            pp = ip[at + 1] & 3;
            at += 2;
        } else {
            r = !(ip[at + 1] & 0x80);
            x = !(ip[at + 1] & 0x40);
            b = !(ip[at + 1] & 0x20);
            map = ip[at + 1] & 0x1F;
            l = (ip[at + 2] >> 2) & 1;
            pp = ip[at + 2] & 3;
            at += 3;
        }
        const uint8_t opcode = ip[at++];
        // pp stands for the legacy prefix: 0 none, 1 66h, 2 F3h, 3 F2h. Opcode 11h with pp 2 or 3
        // would be a scalar move, which is not taken here.
        const bool full =
            map == 1 && (((opcode == 0x11 || opcode == 0x29) && pp <= 1) ||
                         (opcode == 0x7F && (pp == 1 || pp == 2)) || (opcode == 0xE7 && pp == 1));
        if (!full || !memory_operand(ip + at, r, x, b, regs.general, op)) return false;
        if (l && regs.ymm_upper == nullptr) return false;
        out.bytes = l ? 32 : 16;
        xmm_value(regs, op.reg, out.bytes, out.value);
    } else {
        bool rex = false, w = false, r = false, x = false, b = false;
        if ((first & 0xF0) == 0x40) {
            // The presence of the prefix counts even with its four low bits clear, as it changes
            // which byte registers 4 to 7 name.
            rex = true;
            w = first & 8;
            r = first & 4;
            x = first & 2;
            b = first & 1;
            ++at;
        }
        const uint8_t opcode = ip[at++];
        if (opcode == 0x88 || opcode == 0x89) {  // mov r/m, r
            if (rep || repne || !memory_operand(ip + at, r, x, b, regs.general, op)) return false;
            // REX.W wins over 66h for the size of the store.
            out.bytes = opcode == 0x88 ? 1 : w ? 8 : operand16 ? 2 : 4;
            uint64_t value = regs.general[op.reg];
            // 88h 27h stores ah, bits 8 to 15 of rax; with 40h in front, the same bytes store spl.
            if (opcode == 0x88 && !rex && op.reg >= 4)
                value = regs.general[op.reg - 4] >> 8;  // ah..bh
            std::memcpy(out.value, &value, out.bytes);
        } else if (opcode == 0xC6 || opcode == 0xC7) {  // mov r/m, imm
            if (rep || repne || !memory_operand(ip + at, r, x, b, regs.general, op)) return false;
            // The reg field extends the opcode here, and only 0 is a mov.
            if ((op.reg & 7) != 0) return false;
            out.bytes = opcode == 0xC6 ? 1 : w ? 8 : operand16 ? 2 : 4;
            const uint8_t immediate = opcode == 0xC6 ? 1 : operand16 ? 2 : 4;
            int64_t value = 0;
            if (immediate == 1) {  // sign-extended, as the processor does
                const uint8_t v = ip[at + op.length];
                value = v < 0x80 ? int64_t{v} : int64_t{v} - 256;
            }
            if (immediate == 2) {
                int16_t v;
                std::memcpy(&v, ip + at + op.length, 2);
                value = v;
            }
            // A store of 8 bytes takes the sign extension too: the immediate FFFFFFFFh fills all
            // eight with FFh.
            if (immediate == 4) {
                int32_t v;
                std::memcpy(&v, ip + at + op.length, 4);
                value = v;
            }
            std::memcpy(out.value, &value, out.bytes);
            // The immediate follows the displacement and belongs to the instruction's length: C6h
            // 07h 41h is 1 opcode byte plus 2.
            op.length = static_cast<uint8_t>(op.length + immediate);
        } else if (opcode == 0x0F && !w) {
            // SSE: movups, movaps, movdqu, movdqa, movntdq, movss, movsd to memory.
            const uint8_t sse = ip[at++];
            uint8_t bytes = 0;
            if (sse == 0x11) bytes = rep ? 4 : repne ? 8 : 16;
            if (sse == 0x29 && !rep && !repne) bytes = 16;
            // Exactly one of 66h (movdqa) and F3h (movdqu) must be there; with neither, the opcode
            // stores an MMX register.
            if (sse == 0x7F && (operand16 != rep) && !repne) bytes = 16;
            if (sse == 0xE7 && operand16 && !rep && !repne) bytes = 16;
            if (bytes == 0 || !memory_operand(ip + at, r, x, b, regs.general, op)) return false;
            out.bytes = bytes;
            xmm_value(regs, op.reg, bytes, out.value);
        } else {
            return false;
        }
    }
    out.address = op.address;
    // `at` now counts the bytes before ModRM, op.length those from it on.
    out.length = static_cast<uint8_t>(at + op.length);
    return true;
}

}  // namespace pc
