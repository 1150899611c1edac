/*
 * Produces the reference results for the AES tests with OpenSSL's EVP interface. Both public
 * functions pick a cipher and pass through one helper that processes the whole message without
 * padding. An OpenSSL failure there throws, so a test never compares against a half-made result.
 */
#include "AesTestSupport.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>

namespace kxl::aestest {
namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
// For fetched ciphers, which the caller owns. The EVP_aes_* ones are static and must not be freed,
// hence run takes a bare pointer.
struct CipherFree {
    void operator()(EVP_CIPHER* c) const { EVP_CIPHER_free(c); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;
using CipherPtr = std::unique_ptr<EVP_CIPHER, CipherFree>;

Bytes run(const EVP_CIPHER* cipher, const Bytes& key, const unsigned char* iv, const Bytes& data,
          bool encrypt, const OSSL_PARAM* params = nullptr) {
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv, encrypt ? 1 : 0, params) != 1) {
        throw std::runtime_error("OpenSSL cipher set-up failed");
    }
    // Without padding the output is as long as the input, and random data can be decrypted without
    // a padding check.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    Bytes out(data.size() + 32);
    int len = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &len, data.data(), static_cast<int>(data.size())) !=
            1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + len, &tail) != 1) {
        throw std::runtime_error("OpenSSL cipher failed");
    }
    out.resize(static_cast<size_t>(len + tail));
    return out;
}

const EVP_CIPHER* ecbFor(size_t keySize) {
    switch (keySize) {
        case 16:
            return EVP_aes_128_ecb();
        case 24:
            return EVP_aes_192_ecb();
        // Any other size lands here and 32 key bytes are read, so keys must be 16, 24 or 32 bytes.
        default:
            return EVP_aes_256_ecb();
    }
}

Bytes cbc(const Bytes& key, const unsigned char* iv, const Bytes& data) {
    return run(EVP_aes_128_cbc(), key, iv, data, true);
}

// CS2 from plain CBC as its definition reads: encrypt the zero-padded data with CBC, then,
// when the last block is partial, put the last block first and cut the one before it to the
// length of the tail.
Bytes cs2FromCbc(const Bytes& key, const Bytes& iv, const Bytes& data) {
    const size_t tail = data.size() % 16;
    Bytes padded = data;
    padded.resize((data.size() + 15) / 16 * 16, 0);
    Bytes c = cbc(key, iv.data(), padded);
    if (tail == 0) {
        return c;
    }
    // For 20 bytes, c has 32, last is 16, and the result is block 2 plus four bytes of block 1.
    // Partial data must exceed 16 bytes, or last - 16 would underflow.
    const size_t last = c.size() - 16;
    Bytes out(c.begin(), c.begin() + static_cast<long>(last - 16));
    out.insert(out.end(), c.begin() + static_cast<long>(last), c.end());
    out.insert(out.end(), c.begin() + static_cast<long>(last - 16),
               c.begin() + static_cast<long>(last - 16 + tail));
    return out;
}

}  // namespace

Bytes opensslEcb(const Bytes& key, const Bytes& data, bool encrypt) {
    return run(ecbFor(key.size()), key, nullptr, data, encrypt);
}

Bytes opensslCbcCs2(const Bytes& key, const Bytes& iv, const Bytes& data) {
    CipherPtr cts(EVP_CIPHER_fetch(nullptr, "AES-128-CBC-CTS", nullptr));
    if (!cts) {
        return cs2FromCbc(key, iv, data);
    }
    // The parameter stores a pointer to this array, which must therefore outlive the run call.
    char mode[] = "CS2";
    const OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_CIPHER_PARAM_CTS_MODE, mode, 0),
        OSSL_PARAM_construct_end()};
    return run(cts.get(), key, iv.data(), data, true, params);
}

}  // namespace kxl::aestest
