#pragma once
// Byte-order helpers shared by the AES functions: a column word holds bytes 4j..4j+3 of a
// block with the first byte in the lowest bits.

#include <cstdint>

namespace kxl::aes {

constexpr uint32_t kEncryptFlag = 1;
constexpr uint32_t kDecryptFlag = 2;
constexpr uint32_t kBlockSize = 16;

inline uint32_t loadWord(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void storeWord(unsigned char* p, uint32_t w) {
    p[0] = static_cast<unsigned char>(w);
    p[1] = static_cast<unsigned char>(w >> 8);
    p[2] = static_cast<unsigned char>(w >> 16);
    p[3] = static_cast<unsigned char>(w >> 24);
}

inline uint32_t byteOf(uint32_t w, int k) {
    return (w >> (8 * k)) & 0xFF;
}

}  // namespace kxl::aes
