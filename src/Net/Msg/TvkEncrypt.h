#pragma once
// Credential protection on top of the RC4 stream: RSA-OAEP (SHA-1)
// encryption of texts under the server's public key, the SHA-1 login
// digests, and the cryptographic random pool.

#include <cstdint>

constexpr uint32_t TVK_MODULUS_BYTES = 256;
constexpr uint32_t TVK_DIGEST_BYTES = 20;

// The server's public key: modulus and exponent as little-endian bytes.
struct TvkPublicKey {
    uint8_t modulus[TVK_MODULUS_BYTES];
    uint8_t exponent[3];
};

// Replaces the program's public key; null restores the built-in one.
void TvkSetPublicKey(const TvkPublicKey* key);
const TvkPublicKey* TvkGetPublicKey();

// Encrypts the UTF-8 form of "%s:%s" (first, second); returns the
// ciphertext length (256), the ciphertext (big-endian) in out.
uint32_t TvkEncryptCredentials(uint32_t outCapacity, uint8_t* out, const char16_t* first,
                               const char16_t* second);
// EME-OAEP encoding (SHA-1, MGF1 with SHA-1, empty label) of m into em[k].
void TvkOaepEncode(uint32_t k, const uint8_t* m, uint32_t mLen, uint8_t* em);
// MGF1 with SHA-1: out[i] ^= mask byte i for length bytes.
void TvkMgf1Xor(const uint8_t* seed, uint32_t seedLength, uint8_t* out, uint32_t length);

// SHA-1 over the password (at most 100 characters) and the lower-cased
// account name (at most 63 characters), UTF-16 without terminators.
void GcCredentialDigest(const char16_t* account, const char16_t* password, uint8_t* out);
// SHA-1 over a and b (little-endian) and the 20 digest bytes.
void GcChallengeDigest(uint32_t a, uint32_t b, const uint8_t* digest, uint8_t* out);
// 1 when the password has at least 7 characters.
uint32_t GcPasswordIsValid(const char16_t* password);

// Fills buffer with size random bytes; buffer's previous content is mixed in.
void CryptRandPool(uint32_t size, uint8_t* buffer);
void CryptRandU32(uint32_t* out);
