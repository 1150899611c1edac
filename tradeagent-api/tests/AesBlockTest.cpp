/*
 * Checks the single-block AES functions against the FIPS-197 examples and OpenSSL, then pins what
 * they do at the edges: overlapping buffers, contexts of the other direction, refused key lengths
 * and altered round counts. Every test expands its keys into local, zero-initialised contexts, so
 * the tests share nothing but the constant vectors and can run in any order. Results are compared
 * as hex text, which makes a failing block readable in the report.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "AesTestSupport.h"
#include "tradeagent-api/Aes.h"

namespace kxl::aestest {
namespace {

// Both fields are hex text, so the key's digit count also selects the AES variant: 32, 48 or 64
// digits for 16, 24 or 32 bytes.
struct FipsVector {
    const char* key;
    const char* cipher;
};

// FIPS-197 Appendix C: plaintext 00112233445566778899aabbccddeeff under three keys.
const FipsVector kFipsVectors[] = {
    {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "8ea2b7ca516745bfeafc49904b496089"},
};
const char kFipsPlain[] = "00112233445566778899aabbccddeeff";

TEST(AesBlockTest, FipsAppendixCVectorsBothDirections) {
    for (const auto& v : kFipsVectors) {
        SCOPED_TRACE(v.key);
        const Bytes key = fromHex(v.key);
        const Bytes plain = fromHex(kFipsPlain);
        aes_ctx enc{};
        aes_ctx dec{};
        ASSERT_EQ(aes_enc_key(key.data(), static_cast<int>(key.size()), &enc), 1);
        ASSERT_EQ(aes_dec_key(key.data(), static_cast<int>(key.size()), &dec), 1);
        // The expected counts are 16 / 4 + 6 = 10, 24 / 4 + 6 = 12 and 32 / 4 + 6 = 14 rounds.
        EXPECT_EQ(enc.round_count, key.size() / 4 + 6);
        EXPECT_EQ(enc.dir_flags, 17u);
        EXPECT_EQ(dec.dir_flags, 18u);

        unsigned char out[16];
        ASSERT_EQ(aes_enc_blk(plain.data(), out, &enc), 1);
        EXPECT_EQ(toHex(out, 16), v.cipher);

        const Bytes cipher = fromHex(v.cipher);
        const aes_ctx before = dec;
        ASSERT_EQ(aes_dec_blk(cipher.data(), out, &dec), 1);
        EXPECT_EQ(toHex(out, 16), kFipsPlain);
        EXPECT_EQ(std::memcmp(&before, &dec, sizeof dec), 0);  // the context is only read
    }
}

TEST(AesBlockTest, AgreesWithOpenSslEcbOnRandomKeysAndBlocks) {
    // The fixed seed repeats the same engine sequence on each run, so a failing key comes up
    // again.
    std::mt19937 rng(20261214);
    for (const size_t keySize : {16u, 24u, 32u}) {
        for (int round = 0; round < 50; ++round) {
            const Bytes key = randomBytes(rng, keySize);
            // Eight blocks per key. ECB treats blocks independently, so eight single-block calls
            // must equal one OpenSSL call over the 128 bytes.
            const Bytes data = randomBytes(rng, 16 * 8);
            aes_ctx enc{};
            aes_ctx dec{};
            ASSERT_EQ(aes_enc_key(key.data(), static_cast<int>(keySize), &enc), 1);
            ASSERT_EQ(aes_dec_key(key.data(), static_cast<int>(keySize), &dec), 1);
            Bytes ours(data.size());
            for (size_t i = 0; i < data.size(); i += 16) {
                aes_enc_blk(data.data() + i, ours.data() + i, &enc);
            }
            ASSERT_EQ(toHex(ours), toHex(opensslEcb(key, data, true))) << "key " << toHex(key);
            Bytes back(data.size());
            // The random data is now taken as ciphertext. Any 16-byte block is a valid AES
            // ciphertext, so decryption is checked without relying on the encryption above.
            const Bytes theirs = opensslEcb(key, data, false);
            for (size_t i = 0; i < data.size(); i += 16) {
                aes_dec_blk(data.data() + i, back.data() + i, &dec);
            }
            ASSERT_EQ(toHex(back), toHex(theirs)) << "key " << toHex(key);
        }
    }
}

TEST(AesBlockTest, InPlaceAndOverlappingBuffersGiveTheSameResult) {
    const Bytes key = fromHex(kFipsVectors[2].key);
    aes_ctx enc{};
    aes_ctx dec{};
    aes_enc_key(key.data(), 32, &enc);
    aes_dec_key(key.data(), 32, &dec);
    const Bytes plain = fromHex(kFipsPlain);
    const Bytes cipher = fromHex(kFipsVectors[2].cipher);
    // Covers every offset at which input and output share at least one byte, with 0 being in
    // place. The input starts at buf + 16, so the output lies between buf + 1 (shift -15) and buf
    // + 46 (shift 15), inside the 48 bytes.
    for (int shift = -15; shift <= 15; ++shift) {
        SCOPED_TRACE(shift);
        unsigned char buf[48] = {};
        unsigned char* in = buf + 16;
        std::memcpy(in, plain.data(), 16);
        ASSERT_EQ(aes_enc_blk(in, in + shift, &enc), 1);
        EXPECT_EQ(toHex(in + shift, 16), toHex(cipher));
        // The encryption may have written over part of the input, so the whole block is laid down
        // again before decrypting.
        std::memcpy(in, cipher.data(), 16);
        ASSERT_EQ(aes_dec_blk(in, in + shift, &dec), 1);
        EXPECT_EQ(toHex(in + shift, 16), kFipsPlain);
    }
}

TEST(AesBlockTest, WrongDirectionLeavesTheOutputUntouched) {
    for (const auto& v : kFipsVectors) {
        const Bytes key = fromHex(v.key);
        aes_ctx enc{};
        aes_ctx dec{};
        aes_enc_key(key.data(), static_cast<int>(key.size()), &enc);
        aes_dec_key(key.data(), static_cast<int>(key.size()), &dec);
        unsigned char out[16];
        // A recognisable fill: 16 untouched bytes of 0xAA print as 32 letters 'a'. Both refused
        // calls share the buffer, so one comparison at the end covers them.
        std::memset(out, 0xAA, sizeof out);
        const Bytes block = fromHex(kFipsPlain);
        EXPECT_EQ(aes_enc_blk(block.data(), out, &dec), 0);
        EXPECT_EQ(aes_dec_blk(block.data(), out, &enc), 0);
        EXPECT_EQ(toHex(out, 16), std::string(32, 'a'));
    }
}

TEST(AesBlockTest, DecryptionTestsOnlyItsOwnFlag) {
    const Bytes key = fromHex(kFipsVectors[0].key);
    const Bytes cipher = fromHex(kFipsVectors[0].cipher);
    // Bit value 2 is common to the three values and is enough by itself; extra bits, even all 32,
    // must not cause a refusal. The field is overwritten after key set-up because set-up writes 18
    // there.
    for (const uint32_t flags : {2u, 18u, 0xFFFFFFFFu}) {
        aes_ctx dec{};
        aes_dec_key(key.data(), 16, &dec);
        dec.dir_flags = flags;
        unsigned char out[16];
        ASSERT_EQ(aes_dec_blk(cipher.data(), out, &dec), 1) << flags;
        EXPECT_EQ(toHex(out, 16), kFipsPlain);
    }
}

TEST(AesBlockTest, RefusedKeyLengthLeavesRoundKeyZeroOnly) {
    const Bytes key = fromHex("000102030405060708090a0b0c0d0e0f10111213");  // 20 bytes
    const Bytes block = fromHex(kFipsPlain);
    aes_ctx enc{};
    // Set-up reports failure with 0 but still stores the first 16 key bytes and the direction. The
    // block call below therefore returns 1, and a caller learns of the bad length from set-up's
    // result, not from the block call.
    EXPECT_EQ(aes_enc_key(key.data(), 20, &enc), 0);
    EXPECT_EQ(enc.round_count, 0u);
    EXPECT_EQ(enc.dir_flags, 17u);
    unsigned char out[16];
    ASSERT_EQ(aes_enc_blk(block.data(), out, &enc), 1);
    unsigned char expected[16];
    for (int i = 0; i < 16; ++i) {
        // With no rounds the cipher is one XOR with round key 0: byte 1 is 0x11 ^ 0x01 = 0x10,
        // byte 2 is 0x22 ^ 0x02 = 0x20.
        expected[i] = block[i] ^ key[i];
    }
    EXPECT_EQ(toHex(out, 16), toHex(expected, 16));

    aes_ctx dec{};
    EXPECT_EQ(aes_dec_key(key.data(), 20, &dec), 0);
    EXPECT_EQ(dec.round_count, 0u);
    EXPECT_EQ(dec.dir_flags, 18u);
    ASSERT_EQ(aes_dec_blk(block.data(), out, &dec), 1);
    // XOR with the same 16 bytes is the same in both directions, so the encryption's expected
    // block serves here too.
    EXPECT_EQ(toHex(out, 16), toHex(expected, 16));
}

// A short key used to be read as 16 bytes whatever its length; under AddressSanitizer the
// heap copies below make any read past the key's end fail the test.
TEST(AesBlockTest, ShortKeyIsReadOnlyAsFarAsItsLength) {
    for (const int length : {0, 1, 5, 15}) {
        SCOPED_TRACE(length);
        auto key = std::make_unique<unsigned char[]>(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) {
            // Distinct non-zero values make a lost or misplaced key byte visible.
            key[static_cast<size_t>(i)] = static_cast<unsigned char>(0xA0 + i);
        }
        unsigned char expected[16] = {};
        // For length 5 the first round key must be a0 a1 a2 a3 a4 followed by eleven zero bytes,
        // in memory order.
        std::memcpy(expected, key.get(), static_cast<size_t>(length));
        aes_ctx dec{};
        aes_ctx enc{};
        EXPECT_EQ(aes_dec_key(key.get(), length, &dec), 0);
        EXPECT_EQ(aes_enc_key(key.get(), length, &enc), 0);
        EXPECT_EQ(std::memcmp(dec.round_keys, expected, 16), 0);
        EXPECT_EQ(std::memcmp(enc.round_keys, expected, 16), 0);
    }
    // A negative length with a null key must be refused without reading through the pointer.
    aes_ctx dec{};
    EXPECT_EQ(aes_dec_key(nullptr, -1, &dec), 0);
}

// A round count of 16 or more would make decryption whiten with words beyond the schedule.
TEST(AesBlockTest, DecryptionRefusesARoundCountBeyondTheSchedule) {
    aes_ctx dec{};
    // The temporary from fromHex lives until the end of this statement, long enough because the
    // call finishes within it.
    aes_dec_key(fromHex(kFipsVectors[0].key).data(), 16, &dec);
    const Bytes block = fromHex(kFipsPlain);
    unsigned char out[16];
    std::memset(out, 0x55, sizeof out);
    // 16 is the smallest refused count: whitening would start at word 4 * 16 = 64. The largest
    // value also catches a bounds check whose 32-bit arithmetic wraps, as 0xFFFFFFFF + 1 gives 0.
    for (const uint32_t rounds : {16u, 100u, 0xFFFFFFFFu}) {
        dec.round_count = rounds;
        EXPECT_EQ(aes_dec_blk(block.data(), out, &dec), 0) << rounds;
    }
    EXPECT_EQ(toHex(out, 16), std::string(32, '5'));
    dec.round_count = 15;  // still inside the schedule: no rounds, whitening with words 60-63
    EXPECT_EQ(aes_dec_blk(block.data(), out, &dec), 1);
}

// Encryption never reads beyond round key 0 without a known count, so any other count, however
// large, only whitens the block with round key 0 (what the header promises).
TEST(AesBlockTest, EncryptionWithAnUnknownRoundCountWhitensWithRoundKeyZero) {
    const Bytes key = fromHex(kFipsVectors[0].key);
    const Bytes block = fromHex(kFipsPlain);
    unsigned char expected[16];
    for (int i = 0; i < 16; ++i) {
        expected[i] = block[i] ^ key[i];
    }
    // 11 and 15 sit right beside the real counts 10 and 14. Unlike decryption, encryption returns
    // 1 for 16 and above as well.
    for (const uint32_t rounds : {0u, 11u, 15u, 16u, 100u, 0xFFFFFFFFu}) {
        aes_ctx enc{};
        // Set-up succeeds here and fills a complete schedule, so the whitening-only result comes
        // from the overwritten count alone.
        aes_enc_key(key.data(), 16, &enc);
        enc.round_count = rounds;
        unsigned char out[16];
        ASSERT_EQ(aes_enc_blk(block.data(), out, &enc), 1) << rounds;
        EXPECT_EQ(toHex(out, 16), toHex(expected, 16)) << rounds;
    }
}

}  // namespace
}  // namespace kxl::aestest
