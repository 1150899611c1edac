// AES-128 encryption of 64 MiB in 16-byte blocks with aes_enc_blk, against OpenSSL's EVP
// AES-128-ECB over the same data. Both sides use the same buffers, allocated and touched once
// before any timing. The sides run interleaved round by round after a warm-up round; prints min,
// median and max of each and the ratio of the medians (OpenSSL's time over ours: above 1 means
// ours is faster).

#include <openssl/evp.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Rounds.h"
#include "tradeagent-api/Aes.h"

namespace {

constexpr size_t kDataSize = size_t{64} << 20;

struct Data {
    std::vector<unsigned char> in;
    std::vector<unsigned char> out;
    unsigned char key[16];
    Data() : in(kDataSize), out(kDataSize + 32) {
        std::mt19937 rng(42);
        for (auto& b : in) {
            b = static_cast<unsigned char>(rng());
        }
        for (auto& b : key) {
            b = static_cast<unsigned char>(rng());
        }
        std::memset(out.data(), 0, out.size());  // first touch before timing
    }
};

Data& data() {
    static Data instance;
    return instance;
}

void encryptOurs(Data& d, const aes_ctx& ctx) {
    const unsigned char* in = d.in.data();
    unsigned char* out = d.out.data();
    for (size_t i = 0; i < kDataSize; i += 16) {
        aes_enc_blk(in + i, out + i, &ctx);
    }
}

void encryptOpenSsl(Data& d, EVP_CIPHER_CTX* ctx) {
    int len = 0;
    EVP_EncryptUpdate(ctx, d.out.data(), &len, d.in.data(), static_cast<int>(kDataSize));
}

void warmUp() {
    Data& d = data();
    aes_ctx ours{};
    aes_enc_key(d.key, 16, &ours);
    encryptOurs(d, ours);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, d.key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    encryptOpenSsl(d, ctx);
    // Both sides must agree, or the comparison is meaningless.
    std::vector<unsigned char> reference(d.out.begin(), d.out.begin() + 4096);
    encryptOurs(d, ours);
    if (std::memcmp(reference.data(), d.out.data(), reference.size()) != 0) {
        std::fprintf(stderr, "aes_enc_blk and OpenSSL disagree\n");
        std::exit(1);
    }
    EVP_CIPHER_CTX_free(ctx);
}

}  // namespace

int main() {
    warmUp();
    Data& d = data();
    aes_ctx ours{};
    aes_enc_key(d.key, 16, &ours);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, d.key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    constexpr int kPasses = 3;  // over the 64 MiB, per side and round
    kxbench::Rounds rounds("time per 64 MiB", "ms", 1e3);
    rounds.add("aes_enc_blk", kxbench::Timed(kPasses, [&] { encryptOurs(d, ours); }));
    rounds.add("OpenSSL AES-128-ECB", kxbench::Timed(kPasses, [&] { encryptOpenSsl(d, ctx); }));
    rounds.run(7);
    EVP_CIPHER_CTX_free(ctx);
    rounds.print();
    const double mib = static_cast<double>(kDataSize) / (1 << 20);
    std::printf("  medians in MiB/s: aes_enc_blk %.0f, OpenSSL %.0f\n",
                mib / rounds.median("aes_enc_blk"), mib / rounds.median("OpenSSL AES-128-ECB"));
    rounds.printRatio("OpenSSL AES-128-ECB", "aes_enc_blk", "(above 1 = ours faster)");
    return 0;
}
