// RSA-OAEP encryption of credential texts and the SHA-1 login digests.

#include "Net/Msg/TvkEncrypt.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/BigNum.h"
#include "Base/rtl/CptApi.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"

namespace {

constexpr uint32_t kHashBytes = 20;

// SHA-1 of the empty string, standard byte order.
constexpr uint8_t kEmptyLabelHash[kHashBytes] = {0xDA, 0x39, 0xA3, 0xEE, 0x5E, 0x6B, 0x4B,
                                                 0x0D, 0x32, 0x55, 0xBF, 0xEF, 0x95, 0x60,
                                                 0x18, 0x90, 0xAF, 0xD8, 0x07, 0x09};

const TvkPublicKey kDefaultKey = {
    {
#include "Net/Msg/TvkModulus.inc"
    },
    {0x01, 0x00, 0x01},
};

// Lives in a function-local static, so the built-in key is copied in on the first call from any
// caller. TvkSetPublicKey overwrites this one object, so a pointer from TvkGetPublicKey stays
// valid and shows the later key.
TvkPublicKey& pKey() {
    static TvkPublicKey s_key = kDefaultKey;
    return s_key;
}

// SHA-1 in the standard byte order (our digests keep each word little-endian).
void pSha1(const uint8_t* const* parts, const uint32_t* sizes, uint32_t count, uint8_t* out) {
    uint8_t d[kHashBytes];
    CptHashList(CPT_HASH_SHA1, d, count, sizes, reinterpret_cast<const void* const*>(parts));
    // Reverses the bytes inside each 32-bit word: out[0] comes from d[3], out[3] from d[0], out[4]
    // from d[7]. OAEP needs this order to agree with kEmptyLabelHash and with the decrypting side.
    for (uint32_t w = 0; w < 5; ++w)
        for (uint32_t b = 0; b < 4; ++b) out[4 * w + b] = d[4 * w + 3 - b];
}

}  // namespace

void TvkSetPublicKey(const TvkPublicKey* key) { pKey() = key ? *key : kDefaultKey; }

const TvkPublicKey* TvkGetPublicKey() { return &pKey(); }

void TvkMgf1Xor(const uint8_t* seed, uint32_t seedLength, uint8_t* out, uint32_t length) {
    uint32_t done = 0;
    // Each round hashes the seed followed by a big-endian counter and yields 20 mask bytes. For
    // 235 bytes, twelve rounds run and the last five bytes of the twelfth hash go unused.
    for (uint32_t counter = 0; done < length; ++counter) {
        const uint8_t c[4] = {uint8_t(counter >> 24), uint8_t(counter >> 16), uint8_t(counter >> 8),
                              uint8_t(counter)};
        const uint8_t* parts[2] = {seed, c};
        const uint32_t sizes[2] = {seedLength, 4};
        uint8_t h[kHashBytes];
        pSha1(parts, sizes, 2, h);
        for (uint32_t i = 0; i < kHashBytes && done < length; ++i) out[done++] ^= h[i];
        // The mask and the masked block together give the text.
        MemWipe(h, sizeof(h));
    }
}

void TvkOaepEncode(uint32_t k, const uint8_t* m, uint32_t mLen, uint8_t* em) {
    // With k = 256 the limit is 214 bytes: one lead byte, the 20-byte seed, the 20-byte label hash
    // and the 0x01 separator take the other 42.
    ASSERTMSG(mLen + 2 * kHashBytes + 2 <= k, "TvkEncrypt: text too long for the key");
    // The zeros supply the lead byte, which keeps the encoded number below the modulus, and the
    // padding between label hash and separator.
    MemZero(em, k);
    uint8_t* seed = em + 1;
    uint8_t* db = em + 1 + kHashBytes;
    const uint32_t dbLen = k - kHashBytes - 1;
    MemCopy(db, kEmptyLabelHash, kHashBytes);
    // The separator sits right before the text, which ends the block. With k = 256 and mLen = 10,
    // db has 235 bytes, the separator is at 224 and the text at 225 to 234.
    db[dbLen - mLen - 1] = 0x01;
    if (mLen) MemCopy(db + dbLen - mLen, m, mLen);
    CryptRandPool(kHashBytes, seed);
    // The order matters: the data block is masked with the plain seed, then the seed with the
    // masked block. Decoding undoes the two in reverse.
    TvkMgf1Xor(seed, kHashBytes, db, dbLen);
    TvkMgf1Xor(db, dbLen, seed, kHashBytes);
}

uint32_t TvkEncryptCredentials(uint32_t outCapacity, uint8_t* out, const char16_t* first,
                               const char16_t* second) {
    const TvkPublicKey& key = pKey();
    // "%s:%s" formed directly, then UTF-8.
    const uint32_t firstLen = StrLenW(first), secondLen = StrLenW(second);
    // The two extra characters hold the colon and the terminator.
    Array<char16_t> text(firstLen + secondLen + 2);
    MemCopy(text.Data(), first, 2 * firstLen);
    text[firstLen] = u':';
    MemCopy(text.Data() + firstLen + 1, second, 2 * secondLen);
    text[firstLen + secondLen + 1] = 0;
    Array<char> utf8(StrUtf8SizeBound(text.Data()));
    const uint32_t mLen = StrUtf16ToUtf8(utf8.Data(), text.Data(), utf8.Count());

    CBigNum n(TVK_MODULUS_BYTES, key.modulus);
    CBigNum e(3, key.exponent);
    uint32_t k = 0;
    n.GetBytes(&k);
    ASSERTMSG(outCapacity >= k, "TvkEncrypt: output smaller than the key");

    Array<uint8_t> em(k);
    TvkOaepEncode(k, reinterpret_cast<const uint8_t*>(utf8.Data()), mLen, em.Data());
    // The encoded block is big-endian, while CBigNum takes the lowest byte first.
    Array<uint8_t> reversed(k);
    for (uint32_t i = 0; i < k; ++i) reversed[i] = em[k - 1 - i];
    CBigNum m(k, reversed.Data());
    CBigNum c;
    c.ModExp(m, e, n);
    // Big-endian, left-padded to the modulus size: a ciphertext with high
    // zero bytes must still be k bytes long for the server to decrypt it.
    uint32_t cSize = 0;
    const uint8_t* cBytes = c.GetBytes(&cSize);
    MemZero(out, k);
    for (uint32_t i = 0; i < cSize && i < k; ++i) out[k - 1 - i] = cBytes[i];
    // The texts and the padded block go back to the heap wiped (the big
    // numbers wipe their own storage).
    MemWipe(text.Data(), text.Bytes());
    MemWipe(utf8.Data(), utf8.Bytes());
    MemWipe(em.Data(), k);
    MemWipe(reversed.Data(), k);
    return k;
}

void GcCredentialDigest(const char16_t* account, const char16_t* password, uint8_t* out) {
    char16_t lower[64];
    StrCopyLowerW(lower, account, 64);
    uint32_t passwordLen = StrLenW(password);
    if (passwordLen > 100) passwordLen = 100;
    // Sizes are in bytes, two per UTF-16 character, and the password is hashed before the name.
    // The result keeps CptHashList's byte order and does not pass through pSha1.
    const uint32_t sizes[2] = {2 * passwordLen, 2 * StrLenW(lower)};
    const void* parts[2] = {password, lower};
    CptHashList(CPT_HASH_SHA1, out, 2, sizes, parts);
    MemZero(lower, sizeof(lower));
}

void GcChallengeDigest(uint32_t a, uint32_t b, const uint8_t* digest, uint8_t* out) {
    uint8_t buffer[28];
    // Shifts fix the byte order whatever the host's: a = 0x01020304 is stored as 04 03 02 01.
    for (uint32_t i = 0; i < 4; ++i) {
        buffer[i] = uint8_t(a >> (8 * i));
        buffer[4 + i] = uint8_t(b >> (8 * i));
    }
    MemCopy(buffer + 8, digest, 20);
    CptHash(CPT_HASH_SHA1, out, 28, buffer);
}

uint32_t GcPasswordIsValid(const char16_t* password) { return StrLenW(password) >= 7 ? 1 : 0; }
