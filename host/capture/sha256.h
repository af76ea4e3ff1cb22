// SHA-256 (FIPS 180-4) of our own, for the frame digests: the page has no
// FFmpeg, and a digest must be the same wherever a script is checked.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

class Sha256 {
public:
    Sha256();
    void update(const uint8_t* data, size_t size);
    // The digest; the object is spent after it.
    std::array<uint8_t, 32> final();

private:
    void block(const uint8_t* data);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> pending_{};
    size_t pending_size_ = 0;
    uint64_t total_bytes_ = 0;
};

}  // namespace host
