/*
 * Checks a signature by raising it to the public exponent and comparing the result with the one
 * block a correct signature can give. Building the expected block, and not parsing the recovered
 * one, leaves no padding variants to accept.
 */
#include "Base/rtl/CptRsa.h"

#include <cstring>

#include "Base/rtl/BigNum.h"
#include "Base/rtl/CptSha256.h"

namespace {

// The DER prefix of a DigestInfo holding a SHA-256 digest.
constexpr uint8_t kSha256Prefix[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                     0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

void pReverse(const uint8_t* in, uint32_t size, uint8_t* out) {
    for (uint32_t i = 0; i < size; ++i) out[i] = in[size - 1 - i];
}

}  // namespace

bool CptRsaVerifySha256(const CptRsaPublicKey* key, const uint8_t* signature,
                        uint32_t signatureSize, const uint8_t* digest) {
    if (!key || !signature || !digest) return false;
    const uint32_t k = key->modulusSize;
    // 19 prefix bytes and 32 digest bytes make 51, so the smallest modulus accepted is 62 bytes.
    const uint32_t tLen = sizeof(kSha256Prefix) + CPT_SHA256_DIGEST_SIZE;
    // The padding needs at least 8 bytes of 0xFF besides the 3 marker bytes.
    if (k > CPT_RSA_MAX_MODULUS_BYTES || k < tLen + 11 || key->modulus[0] == 0) return false;
    if (signatureSize != k || key->exponent < 3 || (key->exponent & 1) == 0) return false;

    uint8_t le[CPT_RSA_MAX_MODULUS_BYTES];
    pReverse(key->modulus, k, le);
    CBigNum n(k, le);
    pReverse(signature, k, le);
    CBigNum s(k, le);
    // A value of n or more would give the same power as its remainder, so one signature would have
    // several accepted forms.
    if (CBigNum::Compare(s, n) >= 0) return false;
    CBigNum e(key->exponent);
    CBigNum m;
    if (!m.ModExp(s, e, n)) return false;

    // The recovered block, big-endian over k bytes, must equal the expected
    // encoding byte for byte.
    uint32_t mSize = 0;
    const uint8_t* mBytes = m.GetBytes(&mSize);
    uint8_t got[CPT_RSA_MAX_MODULUS_BYTES] = {};
    // The number's bytes come lowest first and may be fewer than k; the zeroed got supplies the
    // leading zeros.
    for (uint32_t i = 0; i < mSize; ++i) {
        if (i >= k) {
            if (mBytes[i] != 0) return false;
            continue;
        }
        got[k - 1 - i] = mBytes[i];
    }
    uint8_t want[CPT_RSA_MAX_MODULUS_BYTES];
    want[0] = 0x00;
    want[1] = 0x01;
    // For k = 256 this fills bytes 2 to 203; the zero sits at 204, the prefix at 205 and the
    // digest at 224.
    memset(want + 2, 0xFF, k - tLen - 3);
    want[k - tLen - 1] = 0x00;
    memcpy(want + k - tLen, kSha256Prefix, sizeof(kSha256Prefix));
    memcpy(want + k - CPT_SHA256_DIGEST_SIZE, digest, CPT_SHA256_DIGEST_SIZE);
    uint8_t diff = 0;
    for (uint32_t i = 0; i < k; ++i) diff |= uint8_t(got[i] ^ want[i]);
    return diff == 0;
}
