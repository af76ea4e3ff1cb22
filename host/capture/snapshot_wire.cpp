/*
 * Turns a machine snapshot into a flat run of bytes and back. Writer appends fields and Reader
 * takes them off again with no tags between them, so encode_snapshot and decode_snapshot must go
 * through the same fields in the same order and widths; a change to one needs the same change in
 * the other. Reader remembers its first failure, so the decoder can read on and ask once near the
 * end. A snapshot's palette history and blame data are not carried.
 */
#include "host/capture/snapshot_wire.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "pc/video_frame.h"

namespace host {

namespace {

constexpr uint32_t kMagic = 0x31534D57;  // "WMS1"
// Bounds that only the reader applies: a count or length over them refuses the stream before
// memory is set aside for it.
constexpr uint32_t kMaxHeapBlocks = 1u << 16;
constexpr uint32_t kMaxName = 4096;
constexpr uint32_t kMaxTrace = 4u << 20;
constexpr size_t kPixels = size_t(pc::kScreenWidth) * pc::kScreenHeight;
constexpr size_t kTextCells = 80 * 25 * 2;          // characters and attributes
constexpr size_t kTextPicture = size_t{720} * 400;  // the text screen drawn

class Writer {
public:
    void u8(uint8_t v) { out_.push_back(char(v)); }
    void u16(uint16_t v) { number(v, 2); }
    void u32(uint32_t v) { number(v, 4); }
    void u64(uint64_t v) { number(v, 8); }
    void bytes(const void* data, size_t size) { out_.append(static_cast<const char*>(data), size); }
    void text(const std::string& s) {
        u32(uint32_t(s.size()));
        bytes(s.data(), s.size());
    }
    void block(const std::vector<uint8_t>& b) {
        u32(uint32_t(b.size()));
        bytes(b.data(), b.size());
    }
    // One byte says whether a full 320 × 200 picture follows. A vector of another size is written
    // as absent, so it comes back empty.
    void pixels(const std::vector<uint8_t>& p) {
        u8(p.size() == kPixels ? 1 : 0);
        if (p.size() == kPixels) bytes(p.data(), p.size());
    }
    std::string take() { return std::move(out_); }

private:
    // Lowest byte first, whatever the host's own order: 0x1234 as a u16 goes out as 34, then 12.
    void number(uint64_t v, int size) {
        for (int i = 0; i < size; ++i) u8(uint8_t(v >> (8 * i)));
    }
    std::string out_;
};

// Once a read fails, ok_ stays false, at_ stays where it was and later numbers read as 0. A caller
// may therefore check once after several reads, but must not act on their values before that.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    bool at_end() const { return at_ == in_.size(); }
    uint8_t u8() { return uint8_t(number(1)); }
    uint16_t u16() { return uint16_t(number(2)); }
    uint32_t u32() { return uint32_t(number(4)); }
    uint64_t u64() { return number(8); }
    bool bytes(void* to, size_t size) {
        if (!take(size)) return false;
        std::copy_n(in_.data() + at_ - size, size, static_cast<char*>(to));
        return true;
    }
    bool text(std::string& s, uint32_t most) {
        const uint32_t size = u32();
        if (!ok_ || size > most) return ok_ = false;
        s.resize(size);
        return bytes(s.data(), size);
    }
    // A block of one of the sizes `sizes` allows (0 always).
    bool block(std::vector<uint8_t>& b, std::initializer_list<size_t> sizes) {
        // The length is matched before the resize, so a text_cells block is either 0 or 4000 bytes
        // and later code can tell by size alone whether it is there.
        const uint32_t size = u32();
        if (!ok_ || (size != 0 && std::find(sizes.begin(), sizes.end(), size) == sizes.end()))
            return ok_ = false;
        b.resize(size);
        return bytes(b.data(), size);
    }
    bool pixels(std::vector<uint8_t>& p) {
        const uint8_t present = u8();
        if (!ok_ || present > 1) return ok_ = false;
        if (!present) return true;
        p.resize(kPixels);
        return bytes(p.data(), kPixels);
    }

private:
    bool take(size_t size) {
        // at_ never exceeds the size, so this subtraction cannot wrap, as at_ + size could for a
        // huge size.
        if (!ok_ || in_.size() - at_ < size) return ok_ = false;
        at_ += size;
        return true;
    }
    uint64_t number(int size) {
        if (!take(size_t(size))) return 0;
        uint64_t v = 0;
        for (int i = 0; i < size; ++i)
            v |= uint64_t(uint8_t(in_[at_ - size_t(size) + size_t(i)])) << (8 * i);
        return v;
    }
    std::string_view in_;
    size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace

std::string encode_snapshot(const pc::MachineSnapshot& s) {
    Writer w;
    w.u32(kMagic);
    w.u64(s.time_ns);
    w.u64(s.refresh);
    w.u64(s.frames_presented);
    w.u8(uint8_t(s.mode));
    for (const pc::DacColor& c : s.dac) {
        w.u8(c.r);
        w.u8(c.g);
        w.u8(c.b);
    }
    w.u8(s.pixel_mask);
    for (size_t i = 0; i < 256; i += 8) {
        uint8_t bits = 0;
        // Eight flags to a byte, the lowest index in bit 0: changed[10] has i = 8 and b = 2, so it
        // is 0x04 in the second byte.
        for (size_t b = 0; b < 8; ++b) bits |= uint8_t(s.changed[i + b] ? 1u << b : 0u);
        w.u8(bits);
    }
    w.pixels(s.screen);
    w.block(s.text_cells);
    w.block(s.text_pixels);
    w.block(s.text_reduced);
    w.u32(uint32_t(s.heap.size()));
    for (const pc::HeapBlockView& b : s.heap) {
        w.u16(b.segment);
        w.u32(b.bytes);
        w.text(b.name);
        w.pixels(b.pixels);
    }
    w.text(s.trace);
    w.u8(s.keyboard_port);
    w.u64(s.keys_buffered);
    w.u16(uint16_t(s.mouse_x));
    w.u16(uint16_t(s.mouse_y));
    const pc::SoundState& sound = s.sound;
    w.u64(sound.time_ns);
    w.bytes(sound.fm_registers.data(), sound.fm_registers.size());
    w.u8(sound.fm_index);
    w.u8(sound.fm_status);
    for (const auto& timer : sound.fm_timers) {
        w.u8(timer.running ? 1 : 0);
        w.u64(timer.next_overflow_ns);
    }
    const pc::Pit::Programmed& speaker = sound.speaker_channel;
    w.u8(speaker.mode);
    w.u8(uint8_t((speaker.bcd ? 1 : 0) | (speaker.counting ? 2 : 0) | (speaker.gate ? 4 : 0)));
    w.u32(speaker.period);
    w.u32(speaker.next_period);
    w.u8(sound.port61);
    return w.take();
}

bool decode_snapshot(std::string_view bytes, pc::MachineSnapshot& out, std::string& why) {
    Reader r(bytes);
    // Filled aside and moved to `out` only once the checks have passed, so a refused stream leaves
    // the caller's snapshot as it was.
    pc::MachineSnapshot s;
    if (r.u32() != kMagic) {
        why = "not a machine state";
        return false;
    }
    s.time_ns = r.u64();
    s.refresh = r.u64();
    s.frames_presented = r.u64();
    const uint8_t mode = r.u8();
    if (mode != uint8_t(pc::VideoMode::Text) && mode != uint8_t(pc::VideoMode::Graphics)) {
        why = "a machine state with an unknown video mode";
        return false;
    }
    s.mode = pc::VideoMode(mode);
    for (pc::DacColor& c : s.dac) {
        // A DAC register has six bits a colour, so higher ones are dropped instead of refused: 255
        // reads as 63.
        c.r = uint8_t(r.u8() & 63);
        c.g = uint8_t(r.u8() & 63);
        c.b = uint8_t(r.u8() & 63);
    }
    s.pixel_mask = r.u8();
    for (size_t i = 0; i < 256; i += 8) {
        const uint8_t bits = r.u8();
        for (size_t b = 0; b < 8; ++b) s.changed[i + b] = (bits >> b) & 1u;
    }
    r.pixels(s.screen);
    r.block(s.text_cells, {kTextCells});
    r.block(s.text_pixels, {kTextPicture});
    r.block(s.text_reduced, {kPixels});
    const uint32_t blocks = r.u32();
    if (blocks > kMaxHeapBlocks) {
        why = "a machine state with too many heap blocks";
        return false;
    }
    // r.ok() ends the loop at the first bad block; otherwise a short stream with a large count
    // would go on adding empty blocks up to it.
    for (uint32_t i = 0; i < blocks && r.ok(); ++i) {
        pc::HeapBlockView b;
        b.segment = r.u16();
        b.bytes = r.u32();
        r.text(b.name, kMaxName);
        r.pixels(b.pixels);
        s.heap.push_back(std::move(b));
    }
    r.text(s.trace, kMaxTrace);
    s.keyboard_port = r.u8();
    s.keys_buffered = size_t(r.u64());
    // Mouse positions travel as uint16_t with their bits kept: -1 is written as FFFF, and the
    // int16_t cast brings it back.
    s.mouse_x = int16_t(r.u16());
    s.mouse_y = int16_t(r.u16());
    pc::SoundState& sound = s.sound;
    sound.time_ns = r.u64();
    r.bytes(sound.fm_registers.data(), sound.fm_registers.size());
    sound.fm_index = r.u8();
    sound.fm_status = r.u8();
    for (auto& timer : sound.fm_timers) {
        timer.running = r.u8() != 0;
        timer.next_overflow_ns = r.u64();
    }
    pc::Pit::Programmed& speaker = sound.speaker_channel;
    speaker.mode = r.u8();
    const uint8_t flags = r.u8();
    speaker.bcd = (flags & 1) != 0;
    speaker.counting = (flags & 2) != 0;
    speaker.gate = (flags & 4) != 0;
    speaker.period = r.u32();
    speaker.next_period = r.u32();
    sound.port61 = r.u8();
    // A length out of bounds is also told as cut short here; at_end() decides only when the reads
    // themselves succeeded.
    if (!r.ok() || !r.at_end()) {
        why = r.ok() ? "a machine state with bytes after its end" : "a machine state cut short";
        return false;
    }
    out = std::move(s);
    return true;
}

}  // namespace host
