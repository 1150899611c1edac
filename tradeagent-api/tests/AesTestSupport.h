#pragma once
// Helpers shared by the AES tests: hex conversion, seeded random bytes and OpenSSL references.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kxl::aestest {

using Bytes = std::vector<unsigned char>;

inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

inline std::string toHex(const unsigned char* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

inline std::string toHex(const Bytes& b) {
    return toHex(b.data(), b.size());
}

inline Bytes randomBytes(std::mt19937& rng, size_t n) {
    Bytes out(n);
    for (auto& b : out) {
        b = static_cast<unsigned char>(rng());
    }
    return out;
}

// OpenSSL's AES-ECB of whole blocks (no padding), encrypting or decrypting.
Bytes opensslEcb(const Bytes& key, const Bytes& data, bool encrypt);
// OpenSSL's AES-CBC with ciphertext stealing, variant CS2, for AES-128 (data >= 16 bytes).
Bytes opensslCbcCs2(const Bytes& key, const Bytes& iv, const Bytes& data);

}  // namespace kxl::aestest
