/*
 * Computes SHA-1 over data that arrives in pieces. CptShaInit comes first, then any number of
 * CptShaUpdate calls, then one CptShaFinal, all with the same context and the same digest buffer,
 * because the running state is kept in digest and not in the context. The context holds the
 * message length and the unfinished block, and the length also tells how full that block is. Full
 * blocks go through CptShaTransform.
 */
#include "Base/rtl/CptSha.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"

#include <cstring>

namespace {

// n must lie in 1 to 31, since a shift by 32 is undefined.
inline uint32_t Rotl(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// Message words are read highest byte first, unlike the state words in digest, so this must not be
// swapped with ByteLoad32.
inline uint32_t LoadBe(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void LoadState(const uint8_t* digest, uint32_t* state) {
    for (uint32_t i = 0; i < 5; ++i) state[i] = ByteLoad32(digest + 4 * i);
}

inline void StoreState(uint8_t* digest, const uint32_t* state) {
    for (uint32_t i = 0; i < 5; ++i) ByteStore32(digest + 4 * i, state[i]);
}

// Decodes the buffered block into big-endian words and transforms it.
inline void TransformBlock(const uint8_t* block, uint32_t* state) {
    uint32_t words[16];
    for (uint32_t i = 0; i < 16; ++i) words[i] = LoadBe(block + 4 * i);
    CptShaTransform(state, words);
}

}  // namespace

void CptShaInit(CptShaContext* context, uint8_t* digest) {
    ASSERT(context);
    ASSERT(digest);
    context->bitCountLo = 0;
    context->bitCountHi = 0;
    static const uint32_t kInit[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                      0xC3D2E1F0u};
    StoreState(digest, kInit);
}

void CptShaUpdate(CptShaContext* context, uint8_t* digest, const void* data, uint32_t size) {
    ASSERT(context);
    ASSERT(digest);
    ASSERT(data || !size);
    if (!size) return;

    // The fill of the buffer follows from the bit count: after 100 bytes the count is 800, and 800
    // / 8 modulo 64 gives 36.
    uint32_t used = (context->bitCountLo >> 3) & 63;
    // The shift drops the top three bits of size, which are added to the high word below. A size
    // of 0x20000000 adds 0 here and 1 there. A sum smaller than the old count means the low word
    // wrapped.
    uint32_t lo = context->bitCountLo + (size << 3);
    if (lo < context->bitCountLo) ++context->bitCountHi;
    context->bitCountLo = lo;
    context->bitCountHi += size >> 29;

    uint32_t state[5];
    LoadState(digest, state);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // Every block goes through the context's buffer so the caller's data is
    // never modified.
    while (size) {
        uint32_t take = CPT_SHA_BLOCK_SIZE - used;
        if (take > size) take = size;
        std::memcpy(context->block + used, src, take);
        used += take;
        src += take;
        size -= take;
        if (used == CPT_SHA_BLOCK_SIZE) {
            TransformBlock(context->block, state);
            used = 0;
        }
    }
    StoreState(digest, state);
}

void CptShaFinal(CptShaContext* context, uint8_t* digest) {
    ASSERT(context);
    ASSERT(digest);
    uint32_t state[5];
    LoadState(digest, state);

    uint32_t used = (context->bitCountLo >> 3) & 63;
    context->block[used++] = 0x80;
    // The bit count needs 8 bytes at the end of a block. A 55-byte tail leaves exactly 8 after the
    // marker; a 56-byte tail leaves 7, so this block is zero-filled and the count goes into
    // another one.
    if (CPT_SHA_BLOCK_SIZE - used < 8) {
        std::memset(context->block + used, 0, CPT_SHA_BLOCK_SIZE - used);
        TransformBlock(context->block, state);
        used = 0;
    }
    std::memset(context->block + used, 0, 56 - used);
    uint32_t words[16];
    for (uint32_t i = 0; i < 14; ++i) words[i] = LoadBe(context->block + 4 * i);
    // The count goes in as ready words, high half first, so it skips the byte decoding the other
    // 14 words need.
    words[14] = context->bitCountHi;
    words[15] = context->bitCountLo;
    CptShaTransform(state, words);
    StoreState(digest, state);
}

// The rounds are written out; the message schedule runs in a ring of 16 words.
#define SHA_W(t) \
    (w[(t)&15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))
#define SHA_F1(b, c, d) (((b) & (c)) | (~(b) & (d)))
#define SHA_F2(b, c, d) ((b) ^ (c) ^ (d))
#define SHA_F3(b, c, d) (((b) & (c)) | ((b) & (d)) | ((c) & (d)))
// Only e and b change in a step. The usual shifting of the five variables is done by the callers,
// which rotate the argument names.
#define SHA_STEP(f, k, a, b, c, d, e, x)                    \
    do {                                                    \
        (e) += Rotl((a), 5) + f((b), (c), (d)) + (k) + (x); \
        (b) = Rotl((b), 30);                                \
    } while (0)
#define SHA_R0(a, b, c, d, e, t) SHA_STEP(SHA_F1, 0x5A827999u, a, b, c, d, e, w[t])
// SHA_W overwrites its ring slot, so it may be evaluated just once per round, which holds because
// SHA_STEP uses x once. Index t + 13 modulo 16 is the word three rounds back.
#define SHA_R1(a, b, c, d, e, t) SHA_STEP(SHA_F1, 0x5A827999u, a, b, c, d, e, SHA_W(t))
#define SHA_R2(a, b, c, d, e, t) SHA_STEP(SHA_F2, 0x6ED9EBA1u, a, b, c, d, e, SHA_W(t))
#define SHA_R3(a, b, c, d, e, t) SHA_STEP(SHA_F3, 0x8F1BBCDCu, a, b, c, d, e, SHA_W(t))
#define SHA_R4(a, b, c, d, e, t) SHA_STEP(SHA_F2, 0xCA62C1D6u, a, b, c, d, e, SHA_W(t))
// After five steps each name is back in its first role, so these groups can follow one another
// directly.
#define SHA_FIVE(R, t)         \
    R(a, b, c, d, e, (t) + 0); \
    R(e, a, b, c, d, (t) + 1); \
    R(d, e, a, b, c, (t) + 2); \
    R(c, d, e, a, b, (t) + 3); \
    R(b, c, d, e, a, (t) + 4)

void CptShaTransform(uint32_t* state, const uint32_t* blockWords) {
    ASSERT(state);
    ASSERT(blockWords);
    uint32_t w[16];
    // The ring is overwritten from round 16 on, so it works on a copy and the caller's words stay
    // unchanged.
    std::memcpy(w, blockWords, sizeof(w));
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

    SHA_FIVE(SHA_R0, 0);
    SHA_FIVE(SHA_R0, 5);
    SHA_FIVE(SHA_R0, 10);
    // Round 15 is the last to use a message word as it stands; 16 to 19 keep the same function but
    // take scheduled words, so this group of five is written out.
    SHA_R0(a, b, c, d, e, 15);
    SHA_R1(e, a, b, c, d, 16);
    SHA_R1(d, e, a, b, c, 17);
    SHA_R1(c, d, e, a, b, 18);
    SHA_R1(b, c, d, e, a, 19);
    SHA_FIVE(SHA_R2, 20);
    SHA_FIVE(SHA_R2, 25);
    SHA_FIVE(SHA_R2, 30);
    SHA_FIVE(SHA_R2, 35);
    SHA_FIVE(SHA_R3, 40);
    SHA_FIVE(SHA_R3, 45);
    SHA_FIVE(SHA_R3, 50);
    SHA_FIVE(SHA_R3, 55);
    SHA_FIVE(SHA_R4, 60);
    SHA_FIVE(SHA_R4, 65);
    SHA_FIVE(SHA_R4, 70);
    SHA_FIVE(SHA_R4, 75);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
