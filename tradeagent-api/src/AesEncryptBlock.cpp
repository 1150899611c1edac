// Encryption of one block: table-driven rounds, written out one after the other.

#include "AesTables.h"
#include "AesWords.h"
#include "tradeagent-api/Aes.h"

// One full round from state (a0..a3) into (b0..b3) with the round key at rk: every output
// column is four table entries, one per input column, chosen by the byte that ShiftRows brings
// into that row (row r of column c comes from column c + r).
#define KX_AES_ENC_ROUND(b, a, rk)                                                  \
    do {                                                                            \
        b##0 = T0[a##0 & 0xFF] ^ T1[(a##1 >> 8) & 0xFF] ^ T2[(a##2 >> 16) & 0xFF] ^ \
               T3[a##3 >> 24] ^ (rk)[0];                                            \
        b##1 = T0[a##1 & 0xFF] ^ T1[(a##2 >> 8) & 0xFF] ^ T2[(a##3 >> 16) & 0xFF] ^ \
               T3[a##0 >> 24] ^ (rk)[1];                                            \
        b##2 = T0[a##2 & 0xFF] ^ T1[(a##3 >> 8) & 0xFF] ^ T2[(a##0 >> 16) & 0xFF] ^ \
               T3[a##1 >> 24] ^ (rk)[2];                                            \
        b##3 = T0[a##3 & 0xFF] ^ T1[(a##0 >> 8) & 0xFF] ^ T2[(a##1 >> 16) & 0xFF] ^ \
               T3[a##2 >> 24] ^ (rk)[3];                                            \
    } while (0)

extern "C" int aes_enc_blk(const unsigned char* in, unsigned char* out, const aes_ctx* ctx) {
    using namespace kxl::aes;
    if ((ctx->dir_flags & kEncryptFlag) == 0) {
        return 0;
    }
    const uint32_t* T0 = kEncRound[0].data();
    const uint32_t* T1 = kEncRound[1].data();
    const uint32_t* T2 = kEncRound[2].data();
    const uint32_t* T3 = kEncRound[3].data();
    const uint32_t* rk = ctx->round_keys;
    const uint32_t rounds = ctx->round_count;

    uint32_t s0 = loadWord(in) ^ rk[0];
    uint32_t s1 = loadWord(in + 4) ^ rk[1];
    uint32_t s2 = loadWord(in + 8) ^ rk[2];
    uint32_t s3 = loadWord(in + 12) ^ rk[3];
    uint32_t t0, t1, t2, t3;

    // Thirteen full rounds in one sequence: 14 rounds enter at the first, 12 at the third, 10
    // at the fifth. The j-th round of the sequence uses round key rounds - 14 + j, found below
    // the last round key.
    const uint32_t* last = rk + 4 * rounds;
    switch (rounds) {
        case 14:
            KX_AES_ENC_ROUND(t, s, last - 52);
            KX_AES_ENC_ROUND(s, t, last - 48);
            [[fallthrough]];
        case 12:
            KX_AES_ENC_ROUND(t, s, last - 44);
            KX_AES_ENC_ROUND(s, t, last - 40);
            [[fallthrough]];
        case 10:
            KX_AES_ENC_ROUND(t, s, last - 36);
            KX_AES_ENC_ROUND(s, t, last - 32);
            KX_AES_ENC_ROUND(t, s, last - 28);
            KX_AES_ENC_ROUND(s, t, last - 24);
            KX_AES_ENC_ROUND(t, s, last - 20);
            KX_AES_ENC_ROUND(s, t, last - 16);
            KX_AES_ENC_ROUND(t, s, last - 12);
            KX_AES_ENC_ROUND(s, t, last - 8);
            KX_AES_ENC_ROUND(t, s, last - 4);
            break;
        default:
            // No schedule (a refused key length): the input XORed with round key 0.
            storeWord(out, s0);
            storeWord(out + 4, s1);
            storeWord(out + 8, s2);
            storeWord(out + 12, s3);
            return 1;
    }

    // Last round: SubBytes and ShiftRows without MixColumns.
    const uint32_t* L0 = kEncLast[0].data();
    const uint32_t* L1 = kEncLast[1].data();
    const uint32_t* L2 = kEncLast[2].data();
    const uint32_t* L3 = kEncLast[3].data();
    s0 = L0[t0 & 0xFF] ^ L1[(t1 >> 8) & 0xFF] ^ L2[(t2 >> 16) & 0xFF] ^ L3[t3 >> 24] ^ last[0];
    s1 = L0[t1 & 0xFF] ^ L1[(t2 >> 8) & 0xFF] ^ L2[(t3 >> 16) & 0xFF] ^ L3[t0 >> 24] ^ last[1];
    s2 = L0[t2 & 0xFF] ^ L1[(t3 >> 8) & 0xFF] ^ L2[(t0 >> 16) & 0xFF] ^ L3[t1 >> 24] ^ last[2];
    s3 = L0[t3 & 0xFF] ^ L1[(t0 >> 8) & 0xFF] ^ L2[(t1 >> 16) & 0xFF] ^ L3[t2 >> 24] ^ last[3];
    storeWord(out, s0);
    storeWord(out + 4, s1);
    storeWord(out + 8, s2);
    storeWord(out + 12, s3);
    return 1;
}

#undef KX_AES_ENC_ROUND
