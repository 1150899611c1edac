// Key set-up for encryption and for decryption (the equivalent inverse cipher).

#include <cstring>

#include "AesTables.h"
#include "AesWords.h"
#include "tradeagent-api/Aes.h"

namespace kxl::aes {
namespace {

constexpr uint32_t kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};

uint32_t subWord(uint32_t w) {
    return kEncLast[0][byteOf(w, 0)] | kEncLast[1][byteOf(w, 1)] | kEncLast[2][byteOf(w, 2)] |
           kEncLast[3][byteOf(w, 3)];
}

// RotWord: byte 1 to byte 0, byte 2 to 1, byte 3 to 2, byte 0 to 3.
uint32_t rotWord(uint32_t w) {
    return (w >> 8) | (w << 24);
}

// Stores mode and round key 0, then expands the key. Round key 0 takes the key bytes given,
// at most 16 of them and zero-filled, so a short key is never read past its end. Returns the
// round count, or 0 for a refused length.
uint32_t expandKey(const unsigned char* key, int keyLen, aes_ctx* ctx, uint32_t mode) {
    ctx->dir_flags = mode;
    unsigned char first[16] = {};
    if (key != nullptr && keyLen > 0) {
        std::memcpy(first, key, keyLen < 16 ? static_cast<size_t>(keyLen) : 16);
    }
    for (int j = 0; j < 4; ++j) {
        ctx->round_keys[j] = loadWord(first + 4 * j);
    }
    uint32_t rounds = 0;
    switch (keyLen) {
        case 16:
            rounds = 10;
            break;
        case 24:
            rounds = 12;
            break;
        case 32:
            rounds = 14;
            break;
        default:
            ctx->round_count = 0;
            return 0;
    }
    const int nk = keyLen / 4;
    const int total = 4 * (static_cast<int>(rounds) + 1);
    uint32_t* w = ctx->round_keys;
    for (int i = 4; i < nk; ++i) {
        w[i] = loadWord(key + 4 * i);
    }
    for (int i = nk; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            temp = subWord(rotWord(temp)) ^ kRcon[i / nk - 1];
        } else if (nk == 8 && i % nk == 4) {
            temp = subWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    ctx->round_count = rounds;
    return rounds;
}

uint32_t invMixColumns(uint32_t w) {
    return kInvMix[0][byteOf(w, 0)] ^ kInvMix[1][byteOf(w, 1)] ^ kInvMix[2][byteOf(w, 2)] ^
           kInvMix[3][byteOf(w, 3)];
}

}  // namespace
}  // namespace kxl::aes

extern "C" int aes_enc_key(const unsigned char* key, int key_len, aes_ctx* ctx) {
    using namespace kxl::aes;
    return expandKey(key, key_len, ctx, kBlockSize + kEncryptFlag) != 0 ? 1 : 0;
}

extern "C" int aes_dec_key(const unsigned char* key, int key_len, aes_ctx* ctx) {
    using namespace kxl::aes;
    const uint32_t rounds = expandKey(key, key_len, ctx, kBlockSize + kDecryptFlag);
    if (rounds == 0) {
        return 0;
    }
    // Round keys 1 to Nr - 1 carry InvMixColumns; round keys 0 and Nr stay as expanded.
    for (uint32_t i = 4; i < 4 * rounds; ++i) {
        ctx->round_keys[i] = invMixColumns(ctx->round_keys[i]);
    }
    return 1;
}
