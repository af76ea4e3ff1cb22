// The run-length decoder against the byte loop it replaces: random bodies of
// literals, runs (count 0 included), transparent colours and a count byte at
// the very end, cut into random pieces, read from host memory and from guest
// memory at odd offsets and across the wrap, into screen buffers that start at
// odd offsets or wrap, over a screen of random bytes so that a byte written
// where the picture does not reach shows; then bodies made to meet the word
// loop's edges (a step's last byte and its reading ahead, the end of the
// screen, stretches of bytes of 192 and more, hostile bytes).
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gfx/pcx/rle_decoder.h"
#include "tests/support/headless_machine.h"
#include "tests/support/whole_heap.h"

namespace {

using namespace gfx;
using detail::RleDecoder;

// The decoder as the byte loop on the far pointer.
class ReferenceDecoder {
public:
    ReferenceDecoder(far_ptr<int8_t> dest, int transparent)
        : dest_(dest), transparent_(transparent) {}
    void feed(const std::vector<uint8_t>& bytes) {
        size_t i = 0;
        if (pending_ >= 0 && !bytes.empty()) {
            put(bytes[0], static_cast<uint32_t>(pending_));
            pending_ = -1;
            i = 1;
        }
        while (i < bytes.size()) {
            const uint8_t b = bytes[i];
            if (b < 192) {
                put(b, 1);
                i += 1;
            } else if (i + 1 < bytes.size()) {
                put(bytes[i + 1], b - 192u);
                i += 2;
            } else {
                pending_ = b - 192;
                i += 1;
            }
        }
    }
    uint32_t pixels() const { return out_; }

private:
    void put(uint8_t color, uint32_t count) {
        for (uint32_t k = 0; k < count; ++k, ++out_) {
            if (out_ < 64000 && color != transparent_)
                dest_[static_cast<uint16_t>(out_)] = static_cast<int8_t>(color);
        }
    }
    far_ptr<int8_t> dest_;
    int transparent_;
    uint32_t out_ = 0;
    int pending_ = -1;
};

std::vector<uint8_t> random_body(std::mt19937& gen, uint32_t pixels, int transparent) {
    std::vector<uint8_t> body;
    uint32_t placed = 0;
    const uint32_t style = gen() % 4;  // mostly literals, mostly runs, mixed, single pixels
    while (placed < pixels) {
        if (style == 3 && gen() % 16 != 0) {
            // A pixel of any value as an encoder writes it: 192..255 as a
            // one-pixel run, so count and colour bytes of 192 and more come in
            // long stretches; now and then an empty run or a run of two.
            const auto v = static_cast<uint8_t>(gen() % 4 == 0 ? 192 + gen() % 64 : gen());
            if (gen() % 32 == 0) body.insert(body.end(), {192, static_cast<uint8_t>(gen())});
            if (gen() % 8 == 0) {
                body.insert(body.end(), {194, v});
                placed += 2;
                continue;
            }
            if (v >= 192) body.push_back(193);
            body.push_back(v);
            placed += 1;
            continue;
        }
        const uint32_t r = gen() % 100;
        const bool literal = style == 0 ? r < 85 : style == 1 ? r < 10 : r < 50;
        if (literal) {
            const uint32_t n = 1 + gen() % 20;
            for (uint32_t k = 0; k < n; ++k) body.push_back(static_cast<uint8_t>(gen() % 192));
            placed += n;
        } else {
            const uint32_t count = gen() % 64;
            const uint8_t color = transparent >= 0 && gen() % 4 == 0
                                      ? static_cast<uint8_t>(transparent)
                                      : static_cast<uint8_t>(gen());
            body.push_back(static_cast<uint8_t>(192 + count));
            body.push_back(color);
            placed += count;
        }
        if (transparent >= 0 && transparent < 192 && gen() % 8 == 0)
            body.push_back(static_cast<uint8_t>(transparent));
    }
    if (gen() % 3 == 0)
        body.push_back(static_cast<uint8_t>(192 + gen() % 64));  // a count byte with no colour
    return body;
}

class RleEquivalence : public testing_support::HeadlessMachine {
protected:
    void SetUp() override {
        HeadlessMachine::SetUp();
        testing_support::own_whole_heap();  // the test picks its own segments
    }
    static constexpr uint16_t kScreenSegment = 0x3000, kBodySegment = 0x5000;
    std::vector<uint8_t> screen_segment() {
        const uint8_t* p = machine->memory().data() + kScreenSegment * 16;
        return {p, p + 0x10000};
    }
    void randomise_screen(uint32_t seed) {
        std::mt19937 gen(seed);
        for (uint32_t i = 0; i < 0x10000; ++i)
            machine->memory().data()[kScreenSegment * 16 + i] = static_cast<uint8_t>(gen());
    }
};

TEST_F(RleEquivalence, MatchesTheByteLoopForAnyBodyPiecesAndBuffer) {
    std::mt19937 gen(41);
    const uint16_t dest_offsets[] = {0x0000, 0x0001, 0x05FF, 0x0600, 0x0601, 0x7FFF, 0xFFFF};
    const uint32_t sizes[] = {0, 1, 7, 100, 640, 20000, 63990, 64000, 64100, 70000};
    for (int trial = 0; trial < 280; ++trial) {
        const uint16_t dest_offset = dest_offsets[trial % 7];
        const uint32_t pixels = sizes[(trial / 7) % 10];
        const int transparent =
            trial % 3 == 0 ? static_cast<int>(gen() % 256) : RleDecoder::kOpaque;
        const std::vector<uint8_t> body = random_body(gen, pixels, transparent);
        const far_ptr<int8_t> dest(kScreenSegment, dest_offset);
        // Pieces: host memory, or guest memory at a random offset (wrapping
        // when the piece runs past FFFFh).
        std::vector<std::pair<size_t, size_t>> pieces;
        for (size_t at = 0; at < body.size();) {
            const size_t n =
                std::min<size_t>(body.size() - at, trial % 4 == 0 ? 0xFFFF : 1 + gen() % 30000);
            pieces.emplace_back(at, n);
            at += n;
        }
        const bool far_pieces = trial % 2 == 1;
        const uint32_t seed = gen();

        randomise_screen(seed);
        ReferenceDecoder reference(dest, transparent);
        for (auto [at, n] : pieces)
            reference.feed(std::vector<uint8_t>(body.begin() + at, body.begin() + at + n));
        const std::vector<uint8_t> expected = screen_segment();

        std::vector<uint16_t> piece_offsets;
        for (size_t k = 0; k < pieces.size(); ++k)
            piece_offsets.push_back(static_cast<uint16_t>(gen()));
        {
            randomise_screen(seed);
            RleDecoder decoder(dest, transparent);
            for (size_t k = 0; k < pieces.size(); ++k) {
                const auto [at, n] = pieces[k];
                if (far_pieces) {
                    const far_ptr<uint8_t> piece(kBodySegment, piece_offsets[k]);
                    dos::far_write(piece, body.data() + at, static_cast<uint32_t>(n));
                    decoder.feed(far_ptr<const int8_t>(piece), static_cast<uint16_t>(n));
                } else {
                    decoder.feed(body.data() + at, static_cast<uint32_t>(n));
                }
            }
            ASSERT_EQ(decoder.pixels(), reference.pixels()) << "trial " << trial;
            ASSERT_EQ(screen_segment(), expected)
                << "trial " << trial << std::hex << " screen at " << dest_offset << std::dec << ", "
                << body.size() << " body bytes in " << pieces.size() << " pieces, transparent "
                << transparent;
        }
    }
}

TEST_F(RleEquivalence, ABodyInsideTheScreenBufferIsReadAsItWasBeforeDecoding) {
    // write_imm on a body that the decoding overwrites: the pixels come from
    // the body as it stood, as they always have.
    std::mt19937 gen(43);
    for (int trial = 0; trial < 20; ++trial) {
        const std::vector<uint8_t> body =
            random_body(gen, 3000 + gen() % 20000, RleDecoder::kOpaque);
        const auto at = static_cast<uint16_t>(gen() % 30000);
        const far_ptr<uint8_t> piece(kScreenSegment, at);
        randomise_screen(trial);
        dos::far_write(piece, body.data(), static_cast<uint32_t>(body.size()));
        const std::vector<uint8_t> before = screen_segment();
        ReferenceDecoder reference(far_ptr<int8_t>(kScreenSegment, 0), RleDecoder::kOpaque);
        reference.feed(
            std::vector<uint8_t>(before.begin() + at, before.begin() + at + body.size()));
        const std::vector<uint8_t> expected = screen_segment();

        randomise_screen(trial);
        dos::far_write(piece, body.data(), static_cast<uint32_t>(body.size()));
        RleDecoder decoder(far_ptr<int8_t>(kScreenSegment, 0));
        decoder.feed(far_ptr<const int8_t>(piece), static_cast<uint16_t>(body.size()));
        ASSERT_EQ(screen_segment(), expected) << "trial " << trial;
    }
}

// Bytes, repeated.
std::vector<uint8_t> times(size_t n, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> out(n * bytes.size());
    for (size_t k = 0; k < out.size(); ++k) out[k] = bytes.begin()[k % bytes.size()];
    return out;
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// n literals of changing colours below 192.
std::vector<uint8_t> literals(size_t n) {
    std::vector<uint8_t> out(n);
    for (size_t k = 0; k < n; ++k) out[k] = static_cast<uint8_t>((k * 7 + 3) % 192);
    return out;
}

TEST_F(RleEquivalence, MatchesTheByteLoopAtTheWordLoopsEdges) {
    std::mt19937 gen(47);
    std::vector<uint8_t> hostile(70000);
    for (auto& b : hostile) b = static_cast<uint8_t>(gen());
    // One- and two-pixel runs, long runs, empty runs and literals, mixed.
    const std::vector<uint8_t> mixed =
        times(40, {0xC1, 0xC7, 5, 0xC2, 0xFF, 0xC0, 0xC0, 9, 0xC9, 0xC1, 0xC2, 0xC2, 17});
    struct Case {
        std::string name;
        std::function<std::vector<uint8_t>(uint32_t)> body;  // the n-th body of the case
        uint32_t bodies;
    };
    const Case cases[] = {
        // Every length, every token cut at every step phase: a count byte
        // last of a step or of the body, a body just short of a whole step.
        {"the mixed body cut to every length up to 300",
         [&](uint32_t k) { return std::vector<uint8_t>(mixed.begin(), mixed.begin() + k); }, 300},
        // A stretch of bytes of 192 and more decides which are counts and
        // which are colours; it starts at every place in a step.
        {"stretches of 1 to 9 count-like bytes at every phase",
         [](uint32_t k) {
             return literals(k % 70) + times(1 + k / 70, {0xC1}) + literals(80) +
                    times(1 + k / 70, {0xC3}) + literals(80);
         },
         630},
        {"empty runs with colours below and above 192",
         [](uint32_t k) {
             return literals(k) + times(60, {0xC0, 0x11, 0xC0, 0xC0, 0xC0, 0xFF});
         },
         70},
        {"two-pixel runs of colours 192 and more",
         [](uint32_t k) {
             return literals(k) + times(60, {0xC2, 0xC2, 0xC2, 0xFF, 0xC2, 3});
         },
         70},
        // Runs of three pixels or more: fewer than sixteen, or more, in 64 bytes.
        {"long runs between literals",
         [](uint32_t k) {
             std::vector<uint8_t> body;
             for (uint32_t r = 0; r < 200; ++r) {
                 const std::vector<uint8_t> before = literals((r * k) % 11);
                 body.insert(body.end(), before.begin(), before.end());
                 body.push_back(static_cast<uint8_t>(0xC3 + (r * 5 + k) % 61));
                 body.push_back(static_cast<uint8_t>(r * 3));
             }
             return body;
         },
         12},
        // The screen's end: a step begun just before it may place 32 runs of 63.
        {"runs of 63 that cross the end of the screen",
         [](uint32_t k) {
             return literals(63900 + k * 13) + times(80, {0xFF, 0xC9}) + literals(90);
         },
         9},
        {"a run that crosses the end of the screen and pixels past it",
         [](uint32_t k) {
             return literals(63990 + k) + times(3, {0xD0, 4}) + literals(200);
         },
         12},
        {"a run across a row",
         [](uint32_t) {
             return literals(318) + times(9, {0xC5, 0xEE});
         },
         1},
        {"every byte FFh", [](uint32_t k) { return times(1000 + k, {0xFF}); }, 4},
        {"every byte C0h", [](uint32_t k) { return times(3000 + k, {0xC0}); }, 2},
        {"random bytes",
         [&](uint32_t k) { return std::vector<uint8_t>(hostile.begin() + k, hostile.end()); }, 3},
    };
    const far_ptr<int8_t> dest(kScreenSegment, 0x05FF);  // one stretch of host memory, odd
    randomise_screen(53);
    const std::vector<uint8_t> canvas = screen_segment();
    uint8_t* const screen = machine->memory().data() + kScreenSegment * 16;
    for (const Case& c : cases) {
        for (uint32_t k = 0; k < c.bodies; ++k) {
            const std::vector<uint8_t> body = c.body(k);
            std::copy(canvas.begin(), canvas.end(), screen);
            ReferenceDecoder reference(dest, RleDecoder::kOpaque);
            reference.feed(body);
            const std::vector<uint8_t> expected = screen_segment();
            std::copy(canvas.begin(), canvas.end(), screen);
            RleDecoder decoder(dest);
            decoder.feed(body.data(), static_cast<uint32_t>(body.size()));
            ASSERT_EQ(decoder.pixels(), reference.pixels()) << c.name << ", body " << k;
            ASSERT_EQ(screen_segment(), expected) << c.name << ", body " << k;
        }
    }
}

}  // namespace
