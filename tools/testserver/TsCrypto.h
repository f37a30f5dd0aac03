#pragma once
// The test peers' own cryptography: RC4, the connection key mixing and
// modular exponentiation on little-endian byte strings. Written for the
// peers alone from the protocol's description; it must never call into the
// client's cipher, hash or big-number code (see tools/README.md).

#include <cstddef>
#include <cstdint>
#include <vector>

struct TsRc4 {
    uint8_t box[256];
    uint8_t x = 0;
    uint8_t y = 0;
};

// Plain RC4 key schedule over key[0..size).
void TsRc4Key(TsRc4& rc4, const uint8_t* key, uint32_t size);
// XORs size bytes of keystream into data, in place.
void TsRc4Run(TsRc4& rc4, uint8_t* data, uint32_t size);

// The 20-byte RC4 key a message connection derives from its key material
// (at most 20 bytes, zero-padded): five SHA-1 style steps over the material
// as little-endian words, the results added back onto the words.
void TsConnKeyMix(const uint8_t* material, uint32_t size, uint8_t out[20]);

// base^exponent mod modulus on little-endian byte strings; the result has
// as many bytes as the modulus (high zero bytes kept). The modulus must be
// odd and above 1; the base must not have more bytes than the modulus.
// False when those conditions fail.
bool TsModExp(const std::vector<uint8_t>& base, const std::vector<uint8_t>& exponent,
              const std::vector<uint8_t>& modulus, std::vector<uint8_t>& result);

// Standard SHA-1 of data, the digest in the usual (big-endian) byte order.
std::vector<uint8_t> TsSha1(const uint8_t* data, size_t size);

// RSA decryption with a private exponent (both little-endian, as TsModExp
// takes them) of a ciphertext in the usual big-endian byte order, then the
// OAEP padding (SHA-1, empty label) removed. False on any padding fault.
bool TsRsaOaepDecrypt(const uint8_t* cipher, size_t size, const std::vector<uint8_t>& modulus,
                      const std::vector<uint8_t>& privateExponent, std::vector<uint8_t>* text);
