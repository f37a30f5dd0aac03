#pragma once
// RSA signature check (PKCS #1 v1.5 with SHA-256), for a public key and a
// signature as OpenSSL writes them: big-endian bytes, the signature as long
// as the modulus.
//
//   uint8_t digest[CPT_SHA256_DIGEST_SIZE];
//   CptSha256(data, size, digest);
//   if (!CptRsaVerifySha256(&key, signature, 256, digest)) refuse();

#include <cstdint>

constexpr uint32_t CPT_RSA_MAX_MODULUS_BYTES = 512;

struct CptRsaPublicKey {
    uint8_t modulus[CPT_RSA_MAX_MODULUS_BYTES];  // big-endian, modulusSize bytes used
    uint32_t modulusSize;                        // bytes; the top byte is not 0
    uint32_t exponent;
};

// True when signature (signatureSize bytes) is the key's PKCS #1 v1.5
// signature of the SHA-256 digest (32 bytes). Every malformed key or
// signature is a false result.
bool CptRsaVerifySha256(const CptRsaPublicKey* key, const uint8_t* signature,
                        uint32_t signatureSize, const uint8_t* digest);
