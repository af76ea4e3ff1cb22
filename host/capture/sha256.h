// SHA-256 (FIPS 180-4), for `expect frame`: small enough to keep here, so that
// checking a frame does not load a video library into every run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace host {

class Sha256 {
public:
    Sha256();
    void update(const uint8_t* bytes, size_t count);
    std::array<uint8_t, 32> finish();  // once; the object is spent after it

private:
    void block(const uint8_t* bytes);

    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t length_ = 0;  // bytes so far
};

}  // namespace host
