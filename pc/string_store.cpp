/*
 * Recognises a repeated movs or stos from its bytes and carries out all its repetitions in one
 * call. decode_string_store() works out the length, element size and destination range from the
 * registers alone. run_string_store() relies on that result, so rcx, rdi and the direction must be
 * the ones it was decoded with.
 */
#include "pc/string_store.h"

#include <cstring>

namespace pc {

bool decode_string_store(const uint8_t* ip, uint64_t rcx, uint64_t rdi, bool backward,
                         StringStore& out) {
    uint32_t i = 0;
    bool repeated = false;
    uint8_t operand = 4;
    for (; i < 4; ++i) {
        if (ip[i] == 0xF3 || ip[i] == 0xF2) {
            repeated = true;  // for movs and stos either repeats while rcx != 0
        } else if (ip[i] == 0x66) {
            operand = 2;
        } else {
            break;
        }
    }
    // REX counts only directly before the opcode, hence after the other prefixes; its W bit
    // overrides 66h.
    if ((ip[i] & 0xF0) == 0x40) {  // REX
        if (ip[i] & 0x08) operand = 8;
        ++i;
    }
    const uint8_t op = ip[i];
    if (!repeated || (op != 0xA4 && op != 0xA5 && op != 0xAA && op != 0xAB) || rcx == 0)
        return false;
    out.size = (op == 0xA4 || op == 0xAA) ? 1 : operand;
    out.moves = op == 0xA4 || op == 0xA5;
    out.length = i + 1;
    out.bytes = rcx * out.size;
    // Backward, rdi names the highest element: rdi 1000h, rcx 4 and size 2 give first = FFAh, 8
    // bytes up to 1001h.
    out.first = backward ? rdi - (rcx - 1) * out.size : rdi;
    return rcx < (uint64_t{1} << 40);  // nothing sane runs further
}

void run_string_store(const StringStore& s, uint64_t& rip, uint64_t& rcx, uint64_t& rsi,
                      uint64_t& rdi, uint64_t rax, bool backward) {
    // The registers hold the addresses the instruction writes and reads.
    auto* dst = reinterpret_cast<uint8_t*>(rdi);              // NOLINT(performance-no-int-to-ptr)
    const auto* src = reinterpret_cast<const uint8_t*>(rsi);  // NOLINT(performance-no-int-to-ptr)
    const int64_t step = backward ? -int64_t{s.size} : int64_t{s.size};
    if (s.moves) {
        // A forward copy onto overlapping memory can repeat a pattern: with dst one byte past src,
        // movsb spreads the first byte over the whole range, which one block copy would not do.
        const bool apart = dst + s.bytes <= src || src + s.bytes <= dst;
        if (apart && !backward) {
            std::memcpy(dst, src, s.bytes);
        } else {
            // Element by element, as the processor goes over an overlap.
            for (uint64_t k = 0; k < rcx; ++k, dst += step, src += step)
                std::memmove(dst, src, s.size);
        }
        rsi += static_cast<uint64_t>(step) * rcx;
    } else if (s.size == 1) {
        std::memset(dst - (backward ? s.bytes - 1 : 0), static_cast<uint8_t>(rax), s.bytes);
    } else {
        for (uint64_t k = 0; k < rcx; ++k, dst += step) std::memcpy(dst, &rax, s.size);
    }
    // rcx still holds the element count here, so it is cleared only after both pointers have
    // moved.
    rdi += static_cast<uint64_t>(step) * rcx;
    rcx = 0;
    rip += s.length;
}

}  // namespace pc
