// Decryption of one block with the equivalent inverse cipher: every inverse round has the
// shape of a forward round, because the decryption schedule carries InvMixColumns in its inner
// round keys.

#include "AesTables.h"
#include "AesWords.h"
#include "tradeagent-api/Aes.h"

// One inverse round from (a0..a3) into (b0..b3): row r of column c comes from column c - r
// (InvShiftRows); the four entries together are InvSubBytes and InvMixColumns.
#define KX_AES_DEC_ROUND(b, a, rk)                                                  \
    do {                                                                            \
        b##0 = T0[a##0 & 0xFF] ^ T1[(a##3 >> 8) & 0xFF] ^ T2[(a##2 >> 16) & 0xFF] ^ \
               T3[a##1 >> 24] ^ (rk)[0];                                            \
        b##1 = T0[a##1 & 0xFF] ^ T1[(a##0 >> 8) & 0xFF] ^ T2[(a##3 >> 16) & 0xFF] ^ \
               T3[a##2 >> 24] ^ (rk)[1];                                            \
        b##2 = T0[a##2 & 0xFF] ^ T1[(a##1 >> 8) & 0xFF] ^ T2[(a##0 >> 16) & 0xFF] ^ \
               T3[a##3 >> 24] ^ (rk)[2];                                            \
        b##3 = T0[a##3 & 0xFF] ^ T1[(a##2 >> 8) & 0xFF] ^ T2[(a##1 >> 16) & 0xFF] ^ \
               T3[a##0 >> 24] ^ (rk)[3];                                            \
    } while (0)

extern "C" int aes_dec_blk(const unsigned char* in, unsigned char* out, const aes_ctx* ctx) {
    using namespace kxl::aes;
    const uint32_t rounds = ctx->round_count;
    // The whitening key is round key n; a count of 16 or more would read it from beyond the
    // 64-word schedule, so such a context is refused like one of the wrong direction.
    if ((ctx->dir_flags & kDecryptFlag) == 0 || rounds >= 16) {
        return 0;
    }
    const uint32_t* T0 = kDecRound[0].data();
    const uint32_t* T1 = kDecRound[1].data();
    const uint32_t* T2 = kDecRound[2].data();
    const uint32_t* T3 = kDecRound[3].data();
    const uint32_t* rk = ctx->round_keys;
    const uint32_t* whiten = rk + 4 * rounds;

    uint32_t s0 = loadWord(in) ^ whiten[0];
    uint32_t s1 = loadWord(in + 4) ^ whiten[1];
    uint32_t s2 = loadWord(in + 8) ^ whiten[2];
    uint32_t s3 = loadWord(in + 12) ^ whiten[3];
    uint32_t t0, t1, t2, t3;

    // Thirteen inner rounds in one sequence, entered at the first for 14 rounds, the third for
    // 12 and the fifth for 10; the j-th round uses round key 14 - j whatever the entry.
    switch (rounds) {
        case 14:
            KX_AES_DEC_ROUND(t, s, rk + 52);
            KX_AES_DEC_ROUND(s, t, rk + 48);
            [[fallthrough]];
        case 12:
            KX_AES_DEC_ROUND(t, s, rk + 44);
            KX_AES_DEC_ROUND(s, t, rk + 40);
            [[fallthrough]];
        case 10:
            KX_AES_DEC_ROUND(t, s, rk + 36);
            KX_AES_DEC_ROUND(s, t, rk + 32);
            KX_AES_DEC_ROUND(t, s, rk + 28);
            KX_AES_DEC_ROUND(s, t, rk + 24);
            KX_AES_DEC_ROUND(t, s, rk + 20);
            KX_AES_DEC_ROUND(s, t, rk + 16);
            KX_AES_DEC_ROUND(t, s, rk + 12);
            KX_AES_DEC_ROUND(s, t, rk + 8);
            KX_AES_DEC_ROUND(t, s, rk + 4);
            break;
        default:
            // No schedule (a refused key length): the input XORed with round key n.
            storeWord(out, s0);
            storeWord(out + 4, s1);
            storeWord(out + 8, s2);
            storeWord(out + 12, s3);
            return 1;
    }

    // Last round with round key 0: InvSubBytes and InvShiftRows only.
    const uint32_t* L0 = kDecLast[0].data();
    const uint32_t* L1 = kDecLast[1].data();
    const uint32_t* L2 = kDecLast[2].data();
    const uint32_t* L3 = kDecLast[3].data();
    s0 = L0[t0 & 0xFF] ^ L1[(t3 >> 8) & 0xFF] ^ L2[(t2 >> 16) & 0xFF] ^ L3[t1 >> 24] ^ rk[0];
    s1 = L0[t1 & 0xFF] ^ L1[(t0 >> 8) & 0xFF] ^ L2[(t3 >> 16) & 0xFF] ^ L3[t2 >> 24] ^ rk[1];
    s2 = L0[t2 & 0xFF] ^ L1[(t1 >> 8) & 0xFF] ^ L2[(t0 >> 16) & 0xFF] ^ L3[t3 >> 24] ^ rk[2];
    s3 = L0[t3 & 0xFF] ^ L1[(t2 >> 8) & 0xFF] ^ L2[(t1 >> 16) & 0xFF] ^ L3[t0 >> 24] ^ rk[3];
    storeWord(out, s0);
    storeWord(out + 4, s1);
    storeWord(out + 8, s2);
    storeWord(out + 12, s3);
    return 1;
}

#undef KX_AES_DEC_ROUND
