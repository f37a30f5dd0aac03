#pragma once
// The RC4 stream cipher: key scheduling and the keystream XOR. Encryption and
// decryption are the same operation; the state carries over between calls.

#include <cstdint>

struct CptRc4State {
    uint32_t i;
    uint32_t j;
    uint8_t s[256];
};

// Sets up the permutation from the key (keySize and key must be non-zero).
void CptRc4Init(CptRc4State* state, uint32_t keySize, const uint8_t* key);

// out[k] = in[k] XOR keystream for size bytes; out may equal in.
void CptRc4Crypt(CptRc4State* state, uint8_t* out, uint32_t size, const uint8_t* in);
