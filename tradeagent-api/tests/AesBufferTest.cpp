/*
 * Tests AES encryption of whole buffers, in two framings that each add 16 bytes, together with the
 * variants that allocate their result and the generator that supplies the IVs. Expected framings
 * are assembled from OpenSSL output, with the IV pinned so that the bytes are predictable. The IV
 * source and the generator's state belong to the process: a test that pins the source must put it
 * back, and a test that predicts the sequence must seed it before drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "AesIv.h"
#include "AesTestSupport.h"
#include "tradeagent-api/Aes.h"

namespace kxl::aestest {
namespace {

// fixedIv receives nothing but the output buffer, so the bytes to hand out reach it through this
// global. There is one slot: a second FixedIv overwrites the first one's value.
unsigned char gFixedIv[16];

void fixedIv(unsigned char iv[16]) {
    std::memcpy(iv, gFixedIv, 16);
}

// Makes every IV drawn in the test the given one, and restores the generator afterwards.
class FixedIv {
public:
    explicit FixedIv(const Bytes& iv) {
        // Copies exactly 16 bytes, so iv must hold at least that many; it need not outlive this
        // call. The copy comes before the source is installed, so no draw can see the old value.
        std::memcpy(gFixedIv, iv.data(), 16);
        aes::setIvSourceForTesting(fixedIv);
    }
    // Runs on early ASSERT returns too. It resets to the generator rather than to the previous
    // source, so these objects must not be nested.
    ~FixedIv() { aes::setIvSourceForTesting(nullptr); }
};

// Holds one key in the three forms the tests need: raw for OpenSSL, and expanded for each
// direction. Set-up results are not checked here, so the key must be 16, 24 or 32 bytes long.
struct Keys {
    Bytes key;
    aes_ctx enc{};
    aes_ctx dec{};
    explicit Keys(Bytes k) : key(std::move(k)) {
        aes_enc_key(key.data(), static_cast<int>(key.size()), &enc);
        aes_dec_key(key.data(), static_cast<int>(key.size()), &dec);
    }
    // Encrypts by OpenSSL, not by the code under test. Padding is off there, so a block length
    // that is not a multiple of 16 throws.
    Bytes e(const Bytes& block) const { return opensslEcb(key, block, true); }
};

// No bounds check: from + n must not exceed b.size().
Bytes slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + n));
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

Bytes xorBytes(const Bytes& a, const Bytes& b) {
    // The shorter operand sets the length, so a 5-byte input XORed with a 16-byte IV gives 5
    // bytes.
    Bytes out(std::min(a.size(), b.size()));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = a[i] ^ b[i];
    }
    return out;
}

TEST(AesBufferTest, BothFramingsRoundTripEveryLengthUpTo100) {
    std::mt19937 rng(7);
    for (const size_t keySize : {16u, 32u}) {
        const Keys k(randomBytes(rng, keySize));
        for (int n = 0; n <= 100; ++n) {
            SCOPED_TRACE(n);
            // Exactly sized heap buffers, so AddressSanitizer sees any overrun.
            const Bytes plain = randomBytes(rng, static_cast<size_t>(n));
            auto cipher = std::make_unique<unsigned char[]>(static_cast<size_t>(n) + 16);
            auto back = std::make_unique<unsigned char[]>(static_cast<size_t>(n));
            // A length no call can produce, so the checks below prove that outLen was really
            // written.
            int outLen = -5;
            ASSERT_EQ(aes_encbuf(plain.data(), n, cipher.get(), &k.enc, &outLen), 0);
            ASSERT_EQ(outLen, n + 16);
            ASSERT_EQ(aes_decbuf(cipher.get(), n + 16, back.get(), &k.dec, &outLen), 0);
            ASSERT_EQ(outLen, n);
            EXPECT_EQ(toHex(back.get(), static_cast<size_t>(n)), toHex(plain));

            // This pair returns the length itself, whereas aes_encbuf and aes_decbuf return 0 and
            // report the length through outLen.
            ASSERT_EQ(aes_encrypt_buf(plain.data(), n, cipher.get(), &k.enc), n + 16);
            ASSERT_EQ(aes_decrypt_buf(cipher.get(), n + 16, back.get(), &k.dec), n);
            EXPECT_EQ(toHex(back.get(), static_cast<size_t>(n)), toHex(plain));
        }
    }
}

TEST(AesBufferTest, EncryptBufIsCbcCs2AfterItsPlainIv) {
    std::mt19937 rng(11);
    const Keys k(randomBytes(rng, 16));
    // Starts at 16 because ciphertext stealing needs one full block; shorter inputs have a form of
    // their own, checked in the next test. The key stays at 16 bytes since the OpenSSL reference
    // is AES-128.
    for (int n = 16; n <= 100; ++n) {
        SCOPED_TRACE(n);
        const Bytes iv = randomBytes(rng, 16);
        const FixedIv fixed(iv);
        const Bytes plain = randomBytes(rng, static_cast<size_t>(n));
        Bytes out(static_cast<size_t>(n) + 16);
        ASSERT_EQ(aes_encrypt_buf(plain.data(), n, out.data(), &k.enc), n + 16);
        EXPECT_EQ(toHex(slice(out, 0, 16)), toHex(iv));
        EXPECT_EQ(toHex(slice(out, 16, static_cast<size_t>(n))),
                  toHex(opensslCbcCs2(k.key, iv, plain)));
    }
}

// The framings' short and block-aligned forms, built from single-block encryptions.
TEST(AesBufferTest, FramingOfShortAndAlignedInputs) {
    // One rule covers the aes_encbuf cases below: write the encrypted IV, then the data chained
    // from the plain IV with a partial tail merely XORed, and finally encrypt the last 16 bytes of
    // the result once more. With 20 bytes the result is 36 long, so that last step covers offsets
    // 20 to 35: twelve bytes of c1 and the four-byte tail.
    std::mt19937 rng(3);
    const Keys k(randomBytes(rng, 16));
    const Bytes iv = randomBytes(rng, 16);
    const FixedIv fixed(iv);
    const Bytes p = randomBytes(rng, 32);
    Bytes out(48);
    int outLen = 0;

    // Empty input: aes_encbuf gives the IV encrypted twice, aes_encrypt_buf once.
    aes_encbuf(nullptr, 0, out.data(), &k.enc, &outLen);
    EXPECT_EQ(toHex(slice(out, 0, 16)), toHex(k.e(k.e(iv))));
    EXPECT_EQ(aes_encrypt_buf(nullptr, 0, out.data(), &k.enc), 16);
    EXPECT_EQ(toHex(slice(out, 0, 16)), toHex(k.e(iv)));

    // 5 bytes: the IV encrypted, then its last 11 bytes and the masked input encrypted again.
    const Bytes p5 = slice(p, 0, 5);
    const Bytes eiv = k.e(iv);
    aes_encbuf(p5.data(), 5, out.data(), &k.enc, &outLen);
    EXPECT_EQ(
        toHex(slice(out, 0, 21)),
        toHex(concat({slice(eiv, 0, 5), k.e(concat({slice(eiv, 5, 11), xorBytes(p5, iv)}))})));
    aes_encrypt_buf(p5.data(), 5, out.data(), &k.enc);
    Bytes padded = p5;
    // The zero padding is what makes this form reversible. Decrypting the block gives IV bytes 5
    // to 15 unchanged, since 0 XOR iv is iv, and the first five IV bytes stand in clear before it,
    // so the whole IV can be rebuilt.
    padded.resize(16, 0);
    EXPECT_EQ(toHex(slice(out, 0, 21)),
              toHex(concat({slice(iv, 0, 5), k.e(xorBytes(padded, iv))})));

    // 32 bytes: aes_encrypt_buf is plain CBC; aes_encbuf encrypts the IV and the last block.
    const Bytes c1 = k.e(xorBytes(slice(p, 0, 16), iv));
    const Bytes c2 = k.e(xorBytes(slice(p, 16, 16), c1));
    aes_encrypt_buf(p.data(), 32, out.data(), &k.enc);
    EXPECT_EQ(toHex(out), toHex(concat({iv, c1, c2})));
    aes_encbuf(p.data(), 32, out.data(), &k.enc, &outLen);
    EXPECT_EQ(toHex(out), toHex(concat({k.e(iv), c1, k.e(c2)})));

    // 20 bytes: aes_encbuf re-encrypts the 16 bytes that end the data.
    const Bytes p20 = slice(p, 0, 20);
    aes_encbuf(p20.data(), 20, out.data(), &k.enc, &outLen);
    const Bytes tail = xorBytes(slice(p, 16, 4), c1);
    EXPECT_EQ(toHex(slice(out, 0, 36)),
              toHex(concat({k.e(iv), slice(c1, 0, 4), k.e(concat({slice(c1, 4, 12), tail}))})));
}

TEST(AesBufferTest, DecryptingFewerThan16BytesIsRefused) {
    std::mt19937 rng(5);
    const Keys k(randomBytes(rng, 16));
    const Bytes key = randomBytes(rng, 16);
    // Encrypting n bytes yields n + 16, so 16 is the shortest possible ciphertext, and 15 is the
    // nearest length to refuse.
    for (const int m : {-1, 0, 1, 15}) {
        SCOPED_TRACE(m);
        const Bytes input = randomBytes(rng, 16);
        unsigned char out[16];
        std::memset(out, 0x77, sizeof out);
        int outLen = -5;
        EXPECT_EQ(aes_decbuf(input.data(), m, out, &k.dec, &outLen), -1);
        EXPECT_EQ(outLen, 0);
        EXPECT_EQ(aes_decrypt_buf(input.data(), m, out, &k.dec), -1);
        EXPECT_EQ(toHex(out, 16), std::string(32, '7'));
        // Set back to -5 because aes_decbuf has already stored 0; otherwise the check could not
        // show that aes_dec clears the length itself.
        outLen = -5;
        EXPECT_EQ(aes_dec(input.data(), m, key.data(), 16, &outLen), nullptr);
        EXPECT_EQ(outLen, 0);
    }
    // A negative length does not encrypt either.
    unsigned char out[32];
    int outLen = -5;
    EXPECT_EQ(aes_encbuf(out, -1, out, &k.enc, &outLen), -1);
    EXPECT_EQ(outLen, 0);
    EXPECT_EQ(aes_encrypt_buf(out, -1, out, &k.enc), -1);
    EXPECT_EQ(aes_enc(out, -1, key.data(), 16, &outLen), nullptr);
}

TEST(AesBufferTest, ContextsOfTheWrongDirectionAreRefused) {
    std::mt19937 rng(9);
    const Keys k(randomBytes(rng, 16));
    const Bytes input = randomBytes(rng, 40);
    // 40 input bytes plus 16 of framing. The lengths are valid for all four calls, so the
    // direction is the one reason left to refuse.
    unsigned char out[56];
    std::memset(out, 0x33, sizeof out);
    int outLen = -5;
    EXPECT_EQ(aes_encbuf(input.data(), 40, out, &k.dec, &outLen), -1);
    EXPECT_EQ(outLen, 0);
    EXPECT_EQ(aes_decbuf(input.data(), 40, out, &k.enc, &outLen), -1);
    EXPECT_EQ(aes_encrypt_buf(input.data(), 40, out, &k.dec), -1);
    EXPECT_EQ(aes_decrypt_buf(input.data(), 40, out, &k.enc), -1);
    EXPECT_EQ(toHex(out, sizeof out), std::string(112, '3'));
}

TEST(AesBufferTest, KeyTextIsCutOrPaddedTo16Bytes) {
    const Bytes plain = fromHex("48656c6c6f2c20776f726c6421");
    const Bytes longKey = fromHex("0102030405060708090a0b0c0d0e0f1011121314");  // 20 bytes
    const Bytes shortKey = fromHex("0a0b0c0d0e");                               // 5 bytes
    Bytes shortPadded = shortKey;
    // The key is filled up with bytes of value 0x12, not zeros: five key bytes and eleven of
    // these.
    shortPadded.resize(16, 0x12);

    struct Case {
        const Bytes* encryptKey;
        Bytes decryptKey;
    };
    // Encrypts with the odd-length key and decrypts with the 16-byte key it should amount to.
    // Recovering the text proves the cut or the padding without looking at the schedule.
    for (const Case& c : {Case{&longKey, slice(longKey, 0, 16)}, Case{&shortKey, shortPadded}}) {
        int encLen = 0;
        // The returned buffer is the caller's to release with std::free; the smart pointer does so
        // even when an ASSERT leaves the test early.
        std::unique_ptr<unsigned char, decltype(&std::free)> cipher(
            aes_enc(plain.data(), static_cast<int>(plain.size()), c.encryptKey->data(),
                    static_cast<int>(c.encryptKey->size()), &encLen),
            &std::free);
        ASSERT_NE(cipher, nullptr);
        ASSERT_EQ(encLen, static_cast<int>(plain.size()) + 16);
        int decLen = 0;
        std::unique_ptr<unsigned char, decltype(&std::free)> back(
            aes_dec(cipher.get(), encLen, c.decryptKey.data(), 16, &decLen), &std::free);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(decLen, static_cast<int>(plain.size()));
        EXPECT_EQ(toHex(back.get(), plain.size()), toHex(plain));
    }
}

TEST(AesIvTest, SeededGeneratorCarriesLeftoverBytesOver) {
    // Multiply-with-carry, stepped once per four bytes, bytes handed out lowest first.
    uint32_t a = 12345;
    uint32_t b = 67890;
    Bytes expected;
    // Eight words of four bytes make 32 bytes, exactly two IVs.
    for (int word = 0; word < 8; ++word) {
        a = 36969 * (a & 0xFFFF) + (a >> 16);
        b = 18000 * (b & 0xFFFF) + (b >> 16);
        // The low half comes from b alone. In the first step b = 18000 * 2354 + 1 = 42372001,
        // whose low 16 bits are 0x8BA1, so the sequence starts with the bytes a1 8b.
        const uint32_t out = (a << 16) + b;
        for (int i = 0; i < 4; ++i) {
            expected.push_back(static_cast<unsigned char>(out >> (8 * i)));
        }
    }
    aes::seedIvForTesting(12345, 67890);
    Bytes drawn(32);
    aes::drawIv(drawn.data());
    aes::drawIv(drawn.data() + 16);
    EXPECT_EQ(toHex(drawn), toHex(expected));
    EXPECT_NE(toHex(slice(drawn, 0, 16)), toHex(slice(drawn, 16, 16)));
}

// The generator's state is shared by the process; concurrent callers used to race on it.
// Drawn from several threads, the IVs must be exactly those of one sequential run.
TEST(AesIvTest, ConcurrentCallersShareOneSequence) {
    constexpr int kThreads = 8;
    constexpr int kDrawsPerThread = 2000;
    std::vector<std::string> sequential;
    aes::seedIvForTesting(1, 2);
    for (int i = 0; i < kThreads * kDrawsPerThread; ++i) {
        unsigned char iv[16];
        aes::drawIv(iv);
        sequential.push_back(toHex(iv, 16));
    }

    // The same seeds rewind the generator, so the threads draw from the sequence just recorded.
    aes::seedIvForTesting(1, 2);
    // Sized before any thread starts and not resized later. Each thread appends to its own inner
    // list, so the lists need no lock.
    std::vector<std::vector<std::string>> perThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&perThread, t] {
            for (int i = 0; i < kDrawsPerThread; ++i) {
                unsigned char iv[16];
                aes::drawIv(iv);
                perThread[t].push_back(toHex(iv, 16));
            }
        });
    }
    for (auto& thread : threads) {
        // Joining has to come before perThread is read, and before the thread objects are
        // destroyed, which would end the process if they were still joinable.
        thread.join();
    }
    std::vector<std::string> concurrent;
    for (const auto& list : perThread) {
        concurrent.insert(concurrent.end(), list.begin(), list.end());
    }
    // Scheduling decides which thread gets which IV, so order means nothing and the sorted lists
    // are compared. A repeated, skipped or mixed-up draw would still show among the 16000 values.
    std::sort(sequential.begin(), sequential.end());
    std::sort(concurrent.begin(), concurrent.end());
    EXPECT_EQ(concurrent, sequential);
}

}  // namespace
}  // namespace kxl::aestest
