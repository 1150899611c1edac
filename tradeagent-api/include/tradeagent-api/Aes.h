#pragma once
/* AES (FIPS-197) with 128-, 192- and 256-bit keys, and CBC buffer wrappers with ciphertext
 * stealing. Exported with C linkage under these names.
 *
 * Byte order: a key or a block b0..b15 is held as four words, word j being
 * b(4j) | b(4j+1) << 8 | b(4j+2) << 16 | b(4j+3) << 24 (column j of the FIPS-197 state), which
 * gives exactly the FIPS-197 byte order of keys, inputs and outputs.
 *
 * The block functions keep no state: any number of threads may use them at once with their own
 * contexts, or with one shared context that nobody sets up again meanwhile. The wrappers draw
 * their initialisation vectors from one generator shared by the process, guarded by a lock. */

#include <stdint.h>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

#ifdef __cplusplus
extern "C" {
#endif

/* The key schedule of one key, prepared for one direction. The caller owns it. */
typedef struct aes_ctx {
    uint32_t round_keys[64]; /* round key r in words 4r..4r+3 */
    uint32_t round_count;    /* 10, 12 or 14 after a successful set-up; 0 after a refused one */
    uint32_t dir_flags;      /* 16 + 1 for encryption (17), 16 + 2 for decryption (18) */
} aes_ctx;

/* Key set-up. Return 1, or 0 when key_len is not 16, 24 or 32; a refused context has round
 * count 0 and round key 0 holds the key bytes given (at most 16, zero-filled), so a block
 * operation with it XORs that round key only. Reads only the key_len bytes given. */
int aes_enc_key(const unsigned char* key, int key_len, aes_ctx* ctx);
int aes_dec_key(const unsigned char* key, int key_len, aes_ctx* ctx);

/* One 16-byte block. Return 1 after writing out, or 0 without touching out when the context
 * was not set up for that direction. The whole input is read before out is written, so in and
 * out may be the same or overlapping.
 * A round count other than 10, 12 or 14 (a refused key, or a context changed by hand) runs no
 * rounds: aes_enc_blk writes the input XORed with round key 0 and returns 1, whatever the
 * count; aes_dec_blk writes the input XORed with round key n for a count n below 16 and returns
 * 1, and refuses a count of 16 or more (returns 0, out untouched), whose round key would lie
 * beyond the 64-word schedule. */
int aes_enc_blk(const unsigned char* in, unsigned char* out, const aes_ctx* ctx);
int aes_dec_blk(const unsigned char* in, unsigned char* out, const aes_ctx* ctx);

/* CBC with a random IV that travels encrypted; the output is always len + 16 bytes.
 * aes_encbuf: out holds at least len + 16 bytes; stores len + 16 through out_len and returns 0.
 * aes_decbuf: len is at least 16; out holds at least len - 16 bytes; stores len - 16 and
 * returns 0.
 * Both return -1 and store 0 without writing out when len is out of range (negative, or
 * below 16 for decryption) or the context is of the wrong direction. */
int aes_encbuf(const unsigned char* in, int len, unsigned char* out, const aes_ctx* ctx,
               int* out_len);
int aes_decbuf(const unsigned char* in, int len, unsigned char* out, const aes_ctx* ctx,
               int* out_len);

/* aes_encbuf/aes_decbuf under the AES-128 key made from a key text (its first 16 bytes, or
 * the text padded with bytes 0x12 to 16). Return a malloc'ed buffer (len + 32 bytes for
 * encryption, len bytes for decryption) that the caller frees with free(), or null when the
 * input length is refused or memory runs out. */
unsigned char* aes_enc(const unsigned char* in, int len, const unsigned char* key, int key_len,
                       int* out_len);
unsigned char* aes_dec(const unsigned char* in, int len, const unsigned char* key, int key_len,
                       int* out_len);

/* CBC with a random IV that travels in plain, ciphertext stealing on the last two blocks.
 * Return the output length (len + 16, or len - 16 for decryption, where len is at least 16),
 * or -1 without writing out when len is out of range or the context is of the wrong
 * direction. */
int aes_encrypt_buf(const unsigned char* in, int len, unsigned char* out, const aes_ctx* ctx);
int aes_decrypt_buf(const unsigned char* in, int len, unsigned char* out, const aes_ctx* ctx);

#ifdef __cplusplus
}
#endif

#pragma GCC visibility pop
