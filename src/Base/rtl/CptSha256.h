#pragma once
// SHA-256 in steps, digest bytes in the standard (big-endian) order. Used to
// check the signature of a downloaded program.
//
//   CptSha256Context c;
//   CptSha256Init(&c);
//   CptSha256Update(&c, data, size);
//   uint8_t digest[CPT_SHA256_DIGEST_SIZE];
//   CptSha256Final(&c, digest);

#include <cstdint>

constexpr uint32_t CPT_SHA256_DIGEST_SIZE = 32;
constexpr uint32_t CPT_SHA256_BLOCK_SIZE = 64;

struct CptSha256Context {
    uint32_t state[8];
    uint64_t byteCount;
    uint8_t block[CPT_SHA256_BLOCK_SIZE];  // bytes not yet transformed
};

void CptSha256Init(CptSha256Context* context);
// Adds size bytes of data (data may be null only when size is 0).
void CptSha256Update(CptSha256Context* context, const void* data, uint32_t size);
// Pads the message and writes the digest; the context must be initialised again before reuse.
void CptSha256Final(CptSha256Context* context, uint8_t* digest);
// The digest of one buffer.
void CptSha256(const void* data, uint32_t size, uint8_t* digest);
