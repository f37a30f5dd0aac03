#pragma once
// SHA-1 in steps. The five state words live in the caller's 20-byte digest
// buffer throughout, each stored least significant byte first; the finished
// digest keeps that byte order, which every producer and consumer of our
// digests relies on.

#include <cstdint>

constexpr uint32_t CPT_SHA_DIGEST_SIZE = 20;
constexpr uint32_t CPT_SHA_BLOCK_SIZE = 64;

struct CptShaContext {
    uint32_t bitCountLo;
    uint32_t bitCountHi;
    uint8_t block[CPT_SHA_BLOCK_SIZE];  // bytes not yet transformed
};

// Resets the bit count and puts the initial state words into digest.
void CptShaInit(CptShaContext* context, uint8_t* digest);

// Adds size bytes of data (data may be null only when size is 0).
void CptShaUpdate(CptShaContext* context, uint8_t* digest, const void* data, uint32_t size);

// Pads the message and leaves the finished digest in digest.
void CptShaFinal(CptShaContext* context, uint8_t* digest);

// Runs the 80 rounds over one block of 16 message words (already big-endian
// decoded) on the five state words.
void CptShaTransform(uint32_t* state, const uint32_t* blockWords);
