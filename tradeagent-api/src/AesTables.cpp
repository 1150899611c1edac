/*
 * Builds the AES lookup tables at compile time from field arithmetic alone. Multiplication gives
 * the inverse, the inverse gives the S-box, and inverting that gives the decryption S-box; column
 * builders then turn their bytes into words, which are rotated into four tables each. The
 * assertions stop the build if a checked entry is wrong.
 */
#include "AesTables.h"

namespace kxl::aes {
namespace {

// Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
constexpr uint8_t gmul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1) {
            product ^= a;
        }
        // Doubles a, folding an overflowing x^8 back in as 0x1B: gmul(0x80, 2) yields 0x1B.
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        b >>= 1;
    }
    return product;
}

// The multiplicative inverse: a^254, as a^255 = 1 for every a other than 0 (which maps to 0).
// Square and multiply keeps the table's compile-time evaluation short.
constexpr uint8_t ginv(uint8_t a) {
    uint8_t inverse = 1;
    uint8_t power = a;
    // 254 is binary 11111110, so the squares a^2 to a^128 are multiplied in and a itself is
    // skipped.
    for (int e = 254; e != 0; e >>= 1) {
        if (e & 1) {
            inverse = gmul(inverse, power);
        }
        power = gmul(power, power);
    }
    return inverse;
}
static_assert([] {
    for (int a = 1; a < 256; ++a) {
        if (gmul(static_cast<uint8_t>(a), ginv(static_cast<uint8_t>(a))) != 1) {
            return false;
        }
    }
    return ginv(0) == 0;
}());

constexpr uint8_t rotl8(uint8_t x, int n) {
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

// The S-box: the multiplicative inverse followed by the affine transformation of FIPS-197.
constexpr std::array<uint8_t, 256> makeSbox() {
    std::array<uint8_t, 256> sbox{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t b = ginv(static_cast<uint8_t>(x));
        sbox[x] = b ^ rotl8(b, 1) ^ rotl8(b, 2) ^ rotl8(b, 3) ^ rotl8(b, 4) ^ 0x63;
    }
    return sbox;
}

constexpr std::array<uint8_t, 256> kSbox = makeSbox();

constexpr std::array<uint8_t, 256> makeInvSbox() {
    std::array<uint8_t, 256> inv{};
    for (int x = 0; x < 256; ++x) {
        // The S-box is a permutation, so every slot gets filled; kSbox[0] = 0x63 sets inv[0x63] to
        // 0.
        inv[kSbox[x]] = static_cast<uint8_t>(x);
    }
    return inv;
}

constexpr std::array<uint8_t, 256> kInvSbox = makeInvSbox();

constexpr uint32_t word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint32_t{b0} | uint32_t{b1} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24;
}

constexpr uint32_t rotl32(uint32_t x, int n) {
    // Zero is handled apart because shifting a 32-bit word by 32 is undefined and would not
    // compile in a constant expression.
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

template <typename Column>
constexpr std::array<Table, 4> makeRotated(Column column) {
    std::array<Table, 4> tables{};
    for (int x = 0; x < 256; ++x) {
        const uint32_t entry = column(static_cast<uint8_t>(x));
        for (int k = 0; k < 4; ++k) {
            // Table k serves the byte in row k, so XORing four lookups yields a whole column;
            // entry 0xa56363c6 becomes 0x6363c6a5 in table 1.
            tables[k][x] = rotl32(entry, 8 * k);
        }
    }
    return tables;
}

constexpr uint32_t mixColumn(uint8_t s) {
    return word(gmul(s, 2), s, s, gmul(s, 3));
}

constexpr uint32_t invMixColumn(uint8_t x) {
    return word(gmul(x, 14), gmul(x, 9), gmul(x, 13), gmul(x, 11));
}

}  // namespace

// Declared extern in the header, so these constant definitions have external linkage.
constexpr std::array<Table, 4> kEncRound =
    makeRotated([](uint8_t x) { return mixColumn(kSbox[x]); });
constexpr std::array<Table, 4> kEncLast = makeRotated([](uint8_t x) { return uint32_t{kSbox[x]}; });
// Takes the raw byte without an S-box, since round keys need InvMixColumns only.
constexpr std::array<Table, 4> kInvMix = makeRotated(invMixColumn);
constexpr std::array<Table, 4> kDecRound =
    makeRotated([](uint8_t x) { return invMixColumn(kInvSbox[x]); });
constexpr std::array<Table, 4> kDecLast =
    makeRotated([](uint8_t x) { return uint32_t{kInvSbox[x]}; });

static_assert(kEncLast[0][0] == 0x63 && kEncLast[0][0x53] == 0xED);
static_assert(kEncRound[0][0] == 0xa56363c6);
static_assert(kDecRound[0][0] == 0x50a7f451 && kDecRound[0][3] == 0x965e273a);
static_assert(kDecLast[0][1] == 0x09 && kDecLast[3][2] == 0x6a000000);

}  // namespace kxl::aes
