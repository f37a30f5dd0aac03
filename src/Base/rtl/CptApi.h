#pragma once
// Hashing and key objects by algorithm number. Hashing knows algorithm 0
// (SHA-1); keys know algorithm 1 (RC4). Any other number is a program error.

#include "Base/rtl/Array.h"
#include "Base/rtl/CptRc4.h"
#include "Base/rtl/CptSha.h"
#include "Base/rtl/Handle.h"

#include <cstdint>

constexpr uint32_t CPT_HASH_SHA1 = 0;
constexpr uint32_t CPT_KEY_RC4 = 1;
constexpr uint32_t CPT_KEY_FOLD_SIZE = 20;

// Type name of key handles (access key HANDLE_KEY_CRYPTKEY).
constexpr const char CPT_KEY_TYPE_NAME[] = "HCryptKey";

// An RC4 key behind a handle; its state advances with every crypt call.
class CCptKey : public CRefObject {
public:
    CCptKey(uint32_t keySize, const uint8_t* key);
    // Writes size bytes of in XOR keystream into out (count set to size).
    virtual void Crypt(Array<uint8_t>& out, uint32_t size, const uint8_t* in);
    // The key's algorithm number.
    virtual uint32_t Algorithm() const { return CPT_KEY_RC4; }

    CptRc4State m_rc4;
};

// SHA-1 of one buffer into digest[20].
void CptHash(uint32_t algorithm, uint8_t* digest, uint32_t size, const void* data);

// SHA-1 of the concatenation of count buffers, in list order, without joining them.
void CptHashList(uint32_t algorithm, uint8_t* digest, uint32_t count, const uint32_t* sizes,
                 const void* const* pointers);

// A handle to a new key object set up from the key bytes; close it with HandleClose.
HHandle CptKeyCreate(uint32_t algorithm, uint32_t keySize, const uint8_t* key);

// Sets out's count to size and writes in XOR the key's keystream into it.
void CptKeyCrypt(HHandle key, Array<uint8_t>& out, uint32_t size, const uint8_t* in);

// Folds keySize key bytes (at least 1) into 20 bytes with five SHA-1 rounds.
void CptKeyFold(uint32_t keySize, const uint8_t* key, uint8_t* out);

// The folded 20-byte key in out.
void CptKeyDerive(uint32_t algorithm, uint32_t keySize, const uint8_t* key, Array<uint8_t>& out);
