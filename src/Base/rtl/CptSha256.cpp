/*
 * Computes SHA-256 over data given in pieces or, through CptSha256, in one buffer. The context
 * carries everything between calls: the eight state words, the byte count and the block being
 * filled. CptSha256Update gathers bytes until 64 are there and passes them to pTransform.
 * CptSha256Final sends its padding through the same CptSha256Update, so the last blocks take the
 * ordinary path, and this changes the context.
 */
#include "Base/rtl/CptSha256.h"

#include <cstring>

#include "Base/rtl/EdAssert.h"

namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t pRotr(uint32_t x, uint32_t n) { return (x >> n) | (x << (32 - n)); }

void pTransform(uint32_t* state, const uint8_t* block) {
    uint32_t w[64];
    for (uint32_t i = 0; i < 16; ++i)
        w[i] = (uint32_t(block[4 * i]) << 24) | (uint32_t(block[4 * i + 1]) << 16) |
               (uint32_t(block[4 * i + 2]) << 8) | uint32_t(block[4 * i + 3]);
    // Each further word depends on those 2, 7, 15 and 16 places back, so the loop must run
    // upwards.
    for (uint32_t i = 16; i < 64; ++i) {
        uint32_t s0 = pRotr(w[i - 15], 7) ^ pRotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = pRotr(w[i - 2], 17) ^ pRotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    // The eight variables move down one place per round. The assignments run from h to a so that
    // each value is copied before it is overwritten, and t1 and t2 are taken first because they
    // need the old values.
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t t1 = h + (pRotr(e, 6) ^ pRotr(e, 11) ^ pRotr(e, 25)) + ((e & f) ^ (~e & g)) +
                      kRound[i] + w[i];
        uint32_t t2 = (pRotr(a, 2) ^ pRotr(a, 13) ^ pRotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The block's result is added to the state it started from, which chains each block to those
    // before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

}  // namespace

void CptSha256Init(CptSha256Context* context) {
    ASSERT(context);
    static const uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    memcpy(context->state, kInit, sizeof(kInit));
    context->byteCount = 0;
}

void CptSha256Update(CptSha256Context* context, const void* data, uint32_t size) {
    ASSERT(context);
    ASSERT(data || !size);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    // The fill must be taken before the count grows. After 100 bytes it is 36, so the next 28
    // bytes complete the block.
    uint32_t used = uint32_t(context->byteCount % CPT_SHA256_BLOCK_SIZE);
    context->byteCount += size;
    while (size) {
        uint32_t take = CPT_SHA256_BLOCK_SIZE - used;
        if (take > size) take = size;
        memcpy(context->block + used, src, take);
        used += take;
        src += take;
        size -= take;
        // A block is transformed as soon as it is full, so between calls the buffer holds at most
        // 63 bytes.
        if (used == CPT_SHA256_BLOCK_SIZE) {
            pTransform(context->state, context->block);
            used = 0;
        }
    }
}

void CptSha256Final(CptSha256Context* context, uint8_t* digest) {
    ASSERT(context);
    ASSERT(digest);
    // The message length must be saved first, because the update below also counts the padding.
    uint64_t bits = context->byteCount * 8;
    uint32_t used = uint32_t(context->byteCount % CPT_SHA256_BLOCK_SIZE);
    // The first byte is the end marker and the rest are zero. The longest padding is 64 bytes plus
    // 8 for the length, which fits in the 128.
    uint8_t pad[2 * CPT_SHA256_BLOCK_SIZE] = {0x80};
    // Pad to 56 bytes past a block boundary, then the bit count big-endian.
    uint32_t padLen = (used < 56 ? 56 - used : 120 - used);
    // With 55 bytes in the block padLen is 1 and the length ends that block. With 56 it is 64, and
    // the length ends the next one: 56 + 64 + 8 = 128.
    for (uint32_t i = 0; i < 8; ++i) pad[padLen + i] = uint8_t(bits >> (56 - 8 * i));
    // This ends exactly on a block boundary, so every byte has been transformed when the state is
    // read out.
    CptSha256Update(context, pad, padLen + 8);
    for (uint32_t i = 0; i < 8; ++i) {
        digest[4 * i] = uint8_t(context->state[i] >> 24);
        digest[4 * i + 1] = uint8_t(context->state[i] >> 16);
        digest[4 * i + 2] = uint8_t(context->state[i] >> 8);
        digest[4 * i + 3] = uint8_t(context->state[i]);
    }
}

void CptSha256(const void* data, uint32_t size, uint8_t* digest) {
    CptSha256Context c;
    CptSha256Init(&c);
    CptSha256Update(&c, data, size);
    CptSha256Final(&c, digest);
}
