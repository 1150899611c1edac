// AES-CBC over byte buffers of any length, with a random IV and ciphertext stealing, so that
// the output is always exactly 16 bytes longer than the input.
//
// Two framings: aes_encbuf/aes_decbuf send the IV encrypted and steal by re-encrypting the
// 16 bytes that straddle the end; aes_encrypt_buf/aes_decrypt_buf send the IV in plain and
// steal by swapping the last two blocks (CBC-CS2).

#include <cstdlib>
#include <cstring>

#include "AesIv.h"
#include "AesWords.h"
#include "tradeagent-api/Aes.h"

namespace {

using Block = unsigned char[16];

void xorInto(unsigned char* dst, const unsigned char* a, const unsigned char* b, int n) {
    for (int i = 0; i < n; ++i) {
        dst[i] = a[i] ^ b[i];
    }
}

// memcpy that accepts a null pointer with a count of 0 (an empty input).
void copyBytes(unsigned char* dst, const unsigned char* src, int n) {
    if (n > 0) {
        std::memcpy(dst, src, static_cast<size_t>(n));
    }
}

void encryptInPlace(unsigned char* block, const aes_ctx* ctx) {
    aes_enc_blk(block, block, ctx);
}

void decryptInPlace(unsigned char* block, const aes_ctx* ctx) {
    aes_dec_blk(block, block, ctx);
}

bool canEncrypt(int len, const aes_ctx* ctx) {
    using namespace kxl::aes;
    return len >= 0 && (ctx->dir_flags & kEncryptFlag) != 0;
}

// A ciphertext holds at least the 16 bytes of the IV block; anything shorter is refused.
bool canDecrypt(int len, const aes_ctx* ctx) {
    using namespace kxl::aes;
    return len >= 16 && (ctx->dir_flags & kDecryptFlag) != 0 && ctx->round_count < 16;
}

void storeLength(int* outLen, int value) {
    if (outLen != nullptr) {
        *outLen = value;
    }
}

// The 16-byte AES-128 key made from a key text: its first 16 bytes, or the text followed by
// bytes 0x12.
void keyFromText(const unsigned char* key, int keyLen, unsigned char out[16]) {
    std::memset(out, 0x12, 16);
    if (key != nullptr && keyLen > 0) {
        std::memcpy(out, key, keyLen < 16 ? static_cast<size_t>(keyLen) : 16);
    }
}

}  // namespace

extern "C" int aes_encbuf(const unsigned char* in, int len, unsigned char* out, const aes_ctx* ctx,
                          int* out_len) {
    using namespace kxl::aes;
    if (!canEncrypt(len, ctx)) {
        storeLength(out_len, 0);
        return -1;
    }
    const int n = len;
    Block iv;
    drawIv(iv);
    unsigned char x[32];
    if (n < 16) {
        std::memcpy(x, iv, 16);
        xorInto(x + 16, in, iv, n);
        encryptInPlace(x, ctx);
        encryptInPlace(x + n, ctx);
        std::memcpy(out, x, static_cast<size_t>(n) + 16);
        storeLength(out_len, n + 16);
        return 0;
    }

    std::memcpy(out, iv, 16);
    encryptInPlace(out, ctx);
    unsigned char* dst = out + 16;
    Block chain;
    std::memcpy(chain, iv, 16);
    int pos = 0;
    for (;;) {
        xorInto(chain, in + pos, chain, 16);
        encryptInPlace(chain, ctx);
        pos += 16;
        const int rest = n - pos;
        if (rest >= 16) {
            std::memcpy(dst, chain, 16);
            dst += 16;
            continue;
        }
        // Finish: the last full block, the tail XORed with it, and the 16 bytes that end the
        // data encrypted once more.
        std::memcpy(x, chain, 16);
        xorInto(x + 16, in + pos, chain, rest);
        encryptInPlace(x + rest, ctx);
        std::memcpy(dst, x, static_cast<size_t>(rest) + 16);
        break;
    }
    storeLength(out_len, n + 16);
    return 0;
}

extern "C" int aes_decbuf(const unsigned char* in, int len, unsigned char* out, const aes_ctx* ctx,
                          int* out_len) {
    if (!canDecrypt(len, ctx)) {
        storeLength(out_len, 0);
        return -1;
    }
    const int m = len;
    const int n = m - 16;
    unsigned char x[32];
    if (m < 32) {
        std::memcpy(x, in, static_cast<size_t>(m));
        decryptInPlace(x + n, ctx);
        decryptInPlace(x, ctx);  // the IV
        xorInto(out, x, x + 16, n);
        storeLength(out_len, n);
        return 0;
    }

    Block chain;
    aes_dec_blk(in, chain, ctx);  // the IV
    int pos = 16;
    unsigned char* dst = out;
    for (;;) {
        const unsigned char* block = in + pos;
        const int rest = m - pos - 16;
        if (rest >= 16) {
            Block plain;
            aes_dec_blk(block, plain, ctx);
            xorInto(dst, plain, chain, 16);
            std::memcpy(chain, block, 16);
            dst += 16;
            pos += 16;
            continue;
        }
        std::memcpy(x, block, 16);
        std::memcpy(x + 16, block + 16, static_cast<size_t>(rest));
        decryptInPlace(x + rest, ctx);
        xorInto(x + 16, x + 16, x, rest);
        decryptInPlace(x, ctx);
        xorInto(x, x, chain, 16);
        std::memcpy(dst, x, static_cast<size_t>(rest) + 16);
        break;
    }
    storeLength(out_len, n);
    return 0;
}

extern "C" unsigned char* aes_enc(const unsigned char* in, int len, const unsigned char* key,
                                  int key_len, int* out_len) {
    storeLength(out_len, 0);
    if (len < 0) {
        return nullptr;
    }
    unsigned char keyBytes[16];
    keyFromText(key, key_len, keyBytes);
    aes_ctx ctx{};
    if (aes_enc_key(keyBytes, 16, &ctx) == 0) {
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(len) + 32));
    if (out == nullptr) {
        return nullptr;
    }
    aes_encbuf(in, len, out, &ctx, out_len);
    return out;
}

extern "C" unsigned char* aes_dec(const unsigned char* in, int len, const unsigned char* key,
                                  int key_len, int* out_len) {
    storeLength(out_len, 0);
    if (len < 16) {
        return nullptr;
    }
    unsigned char keyBytes[16];
    keyFromText(key, key_len, keyBytes);
    aes_ctx ctx{};
    if (aes_dec_key(keyBytes, 16, &ctx) == 0) {
        return nullptr;
    }
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(len)));
    if (out == nullptr) {
        return nullptr;
    }
    aes_decbuf(in, len, out, &ctx, out_len);
    return out;
}

extern "C" int aes_encrypt_buf(const unsigned char* in, int len, unsigned char* out,
                               const aes_ctx* ctx) {
    using namespace kxl::aes;
    if (!canEncrypt(len, ctx)) {
        return -1;
    }
    const int n = len;
    Block iv;
    drawIv(iv);
    if (n <= 16) {
        Block block = {};
        copyBytes(block, in, n);
        xorInto(block, block, iv, 16);
        copyBytes(out, iv, n);
        aes_enc_blk(block, out + n, ctx);
        return n + 16;
    }

    std::memcpy(out, iv, 16);
    unsigned char* dst = out + 16;
    Block chain;
    std::memcpy(chain, iv, 16);
    int pos = 0;
    for (;;) {
        xorInto(chain, in + pos, chain, 16);
        encryptInPlace(chain, ctx);
        pos += 16;
        const int rest = n - pos;
        if (rest == 0 || rest >= 16) {
            std::memcpy(dst, chain, 16);
            dst += 16;
            if (rest == 0) {
                break;
            }
            continue;
        }
        // Ciphertext stealing: the zero-padded tail chained on the last full block goes
        // first, then as many bytes of that block as the tail is long.
        Block last = {};
        std::memcpy(last, in + pos, static_cast<size_t>(rest));
        xorInto(last, last, chain, 16);
        aes_enc_blk(last, dst, ctx);
        std::memcpy(dst + 16, chain, static_cast<size_t>(rest));
        break;
    }
    return n + 16;
}

extern "C" int aes_decrypt_buf(const unsigned char* in, int len, unsigned char* out,
                               const aes_ctx* ctx) {
    if (!canDecrypt(len, ctx)) {
        return -1;
    }
    const int m = len;
    const int n = m - 16;
    if (m <= 32) {
        Block y;
        aes_dec_blk(in + n, y, ctx);
        xorInto(out, in, y, n);
        return n;
    }

    const unsigned char* chain = in;  // the IV, then each ciphertext block in turn
    int pos = 16;
    unsigned char* dst = out;
    for (;;) {
        const unsigned char* block = in + pos;
        const int rest = m - pos - 16;
        Block x;
        aes_dec_blk(block, x, ctx);
        if (rest == 0 || rest >= 16) {
            xorInto(dst, x, chain, 16);
            chain = block;
            dst += 16;
            pos += 16;
            if (rest == 0) {
                break;
            }
            continue;
        }
        // The previous ciphertext block is the stolen bytes followed by the end of x.
        Block rebuilt;
        std::memcpy(rebuilt, block + 16, static_cast<size_t>(rest));
        std::memcpy(rebuilt + rest, x + rest, 16 - static_cast<size_t>(rest));
        Block tail;
        xorInto(tail, x, rebuilt, rest);
        decryptInPlace(rebuilt, ctx);
        xorInto(dst, rebuilt, chain, 16);
        std::memcpy(dst + 16, tail, static_cast<size_t>(rest));
        break;
    }
    return n;
}
