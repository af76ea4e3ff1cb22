// Our SHA-256 against the standard's own examples, fed whole and in pieces
// that straddle its 64-byte blocks, so the padding and the carry between
// updates are both checked.
#include "host/capture/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "host/capture/frame_digest.h"

namespace {

std::string hex_of(const std::array<uint8_t, 32>& digest) {
    return host::digest_hex(digest);
}

std::string digest_in_pieces(const std::string& text, size_t piece) {
    host::Sha256 sha;
    for (size_t at = 0; at < text.size(); at += piece) {
        const size_t n = std::min(piece, text.size() - at);
        sha.update(reinterpret_cast<const uint8_t*>(text.data() + at), n);
    }
    return hex_of(sha.final());
}

TEST(Sha256, GivesTheKnownDigestsWhateverTheUpdatesSizes) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: a second block of
                                                                      // padding
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{1000}}) {
            if (c.text.size() > 100'000 && piece < 63) continue;  // slow and no new path
            EXPECT_EQ(digest_in_pieces(c.text, piece), c.digest)
                << c.text.size() << " bytes in pieces of " << piece;
        }
    }
}

// The lengths about a block's end, where the length field moves into a block
// of padding of its own.
TEST(Sha256, PadsEveryLengthAboutABlocksEnd) {
    struct Case {
        size_t length;
        const char* digest;
    };
    const Case cases[] = {
        {55, "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {56, "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {63, "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {64, "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {65, "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {119, "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {120, "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    };
    for (const Case& c : cases) {
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{960}})
            EXPECT_EQ(digest_in_pieces(std::string(c.length, 'x'), piece), c.digest)
                << c.length << " bytes in pieces of " << piece;
    }
}

}  // namespace
