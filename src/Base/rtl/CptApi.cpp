/*
 * Routes hash and key requests by algorithm number to the SHA-1 and RC4 code. Hashing ends in
 * CptHashList, whose context lives on the stack, so calls share nothing. A key handle leads to a
 * CCptKey whose cipher state moves on with each byte, so a reader must process the bytes in the
 * order the writer did. CptKeyFold and CptKeyDerive work without handles and only turn key bytes
 * into a 20-byte key.
 */
#include "Base/rtl/CptApi.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"

namespace {

inline uint32_t Rotl(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// Gives out exactly size elements.
void SetSize(Array<uint8_t>& out, uint32_t size) {
    if (out.Count() > size)
        out.SetCount(size);
    else if (out.Count() < size)
        out.GrowCount(size, false);
}

}  // namespace

CCptKey::CCptKey(uint32_t keySize, const uint8_t* key) { CptRc4Init(&m_rc4, keySize, key); }

void CCptKey::Crypt(Array<uint8_t>& out, uint32_t size, const uint8_t* in) {
    // The resize comes before in is read, so in must stay valid while out changes its count.
    SetSize(out, size);
    // A size of 0 empties out and leaves the keystream position where it was.
    if (size) CptRc4Crypt(&m_rc4, out.Data(), size, in);
}

void CptHash(uint32_t algorithm, uint8_t* digest, uint32_t size, const void* data) {
    CptHashList(algorithm, digest, 1, &size, &data);
}

void CptHashList(uint32_t algorithm, uint8_t* digest, uint32_t count, const uint32_t* sizes,
                 const void* const* pointers) {
    ASSERTMSG(algorithm == CPT_HASH_SHA1, "Unknown hash algorithm");
    ASSERT(digest);
    ASSERT((sizes && pointers) || !count);
    CptShaContext context;
    CptShaInit(&context, digest);
    // With a count of 0 the loop is skipped and the digest is that of the empty message.
    for (uint32_t i = 0; i < count; ++i) CptShaUpdate(&context, digest, pointers[i], sizes[i]);
    CptShaFinal(&context, digest);
}

HHandle CptKeyCreate(uint32_t algorithm, uint32_t keySize, const uint8_t* key) {
    ASSERTMSG(algorithm == CPT_KEY_RC4, "Unknown key algorithm");
    // The constructor mixes the key bytes into the cipher state and keeps no pointer to them.
    CCptKey* object = new CCptKey(keySize, key);
    return HandleCreate(object, CPT_KEY_TYPE_NAME, HANDLE_KEY_CRYPTKEY, nullptr, nullptr);
}

void CptKeyCrypt(HHandle key, Array<uint8_t>& out, uint32_t size, const uint8_t* in) {
    CCptKey* object = HandleGetAs<CCptKey>(key, HANDLE_KEY_CRYPTKEY);
    ASSERT(object);
    object->Crypt(out, size, in);
}

void CptKeyFold(uint32_t keySize, const uint8_t* key, uint8_t* out) {
    ASSERT(keySize);
    ASSERT(key);
    ASSERT(out);
    uint8_t b[CPT_KEY_FOLD_SIZE];
    // A short key repeats to fill the block, and bytes past 20 are XORed in from the start again:
    // of 25 bytes, key[24] lands on b[4].
    for (uint32_t t = 0; t < CPT_KEY_FOLD_SIZE; ++t) b[t] = key[t % keySize];
    for (uint32_t t = CPT_KEY_FOLD_SIZE; t < keySize; ++t) b[t % CPT_KEY_FOLD_SIZE] ^= key[t];

    uint32_t w[5];
    for (uint32_t i = 0; i < 5; ++i) w[i] = ByteLoad32(b + 4 * i);

    uint32_t va = 0x67452301u, vb = 0xEFCDAB89u, vc = 0x98BADCFEu, vd = 0x10325476u,
             ve = 0xC3D2E1F0u;
    for (uint32_t t = 0; t < 5; ++t) {
        uint32_t temp = Rotl(va, 5) + ((vb & vc) | (~vb & vd)) + ve + 0x5A827999u + w[t];
        ve = vd;
        vd = vc;
        vc = Rotl(vb, 30);
        vb = va;
        va = temp;
    }
    // The key words are added here, where SHA-1 adds the starting state, so the result is not a
    // SHA-1 digest. The key has been read in full by now, so out may be the same buffer.
    const uint32_t result[5] = {w[0] + va, w[1] + vb, w[2] + vc, w[3] + vd, w[4] + ve};
    for (uint32_t i = 0; i < 5; ++i) {
        out[4 * i] = uint8_t(result[i]);
        out[4 * i + 1] = uint8_t(result[i] >> 8);
        out[4 * i + 2] = uint8_t(result[i] >> 16);
        out[4 * i + 3] = uint8_t(result[i] >> 24);
    }
}

void CptKeyDerive(uint32_t algorithm, uint32_t keySize, const uint8_t* key, Array<uint8_t>& out) {
    ASSERTMSG(algorithm == CPT_KEY_RC4, "Unknown key algorithm");
    SetSize(out, CPT_KEY_FOLD_SIZE);
    CptKeyFold(keySize, key, out.Data());
}
