// AES-128 encryption of 64 MiB in 16-byte blocks with aes_enc_blk, against OpenSSL's EVP
// AES-128-ECB over the same data. Both sides use the same buffers, allocated and touched once
// before any timing, and each side is warmed up before the measured repetitions. Prints the
// medians and their ratio (OpenSSL's time over ours: above 1 means ours is faster).

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MedianReporter.h"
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

void BM_AesEncBlk(benchmark::State& state) {
    Data& d = data();
    aes_ctx ctx{};
    aes_enc_key(d.key, 16, &ctx);
    for (auto _ : state) {
        encryptOurs(d, ctx);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
}

void BM_OpenSslEcb(benchmark::State& state) {
    Data& d = data();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, d.key, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    for (auto _ : state) {
        encryptOpenSsl(d, ctx);
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
    EVP_CIPHER_CTX_free(ctx);
}

BENCHMARK(BM_AesEncBlk)->Unit(benchmark::kMillisecond)->Repetitions(7)->Iterations(3);
BENCHMARK(BM_OpenSslEcb)->Unit(benchmark::kMillisecond)->Repetitions(7)->Iterations(3);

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

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    warmUp();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.medians["BM_AesEncBlk"];
    const double openssl = reporter.medians["BM_OpenSslEcb"];
    if (ours > 0 && openssl > 0) {
        const double mib = static_cast<double>(kDataSize) / (1 << 20);
        std::printf("aes_enc_blk %.1f ms (%.0f MiB/s), OpenSSL AES-128-ECB %.1f ms (%.0f MiB/s)\n",
                    ours, mib / (ours / 1000), openssl, mib / (openssl / 1000));
        std::printf("ratio (OpenSSL time / ours, above 1 = ours faster): %.3f\n", openssl / ours);
    }
    benchmark::Shutdown();
    return 0;
}
