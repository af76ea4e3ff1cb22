// The SHA-256 that `expect frame` checks with: the standard's own vectors, and
// the lengths where the padding spills into a block of its own, fed whole and
// in pieces of every size.
#include "host/capture/sha256.h"

#include <gtest/gtest.h>

#include <string>

#include "host/capture/frame_digest.h"

namespace host {
namespace {

std::string hex_of(const std::string& message, size_t piece) {
    Sha256 sha;
    for (size_t at = 0; at < message.size(); at += piece)
        sha.update(reinterpret_cast<const uint8_t*>(message.data()) + at,
                   std::min(piece, message.size() - at));
    return digest_hex(sha.finish());
}

TEST(Sha256, GivesTheStandardsDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
        {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
        {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
        {std::string(120, 'x'), "13f05a0b594787f5ecd315edc96141bd3243203d1b7d4f0836f37308b276ba98"},
    };
    for (const Case& c : cases) {
        for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{960}, size_t{1} << 20})
            EXPECT_EQ(hex_of(c.message, piece), c.digest) << c.message.size() << " in " << piece;
    }
}

}  // namespace
}  // namespace host
