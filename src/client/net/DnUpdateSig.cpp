/*
 * Checks the signed trailer at the end of a downloaded image. DnSigVerify works with any key it is
 * given, while DnUpdateVerify passes it the single key that DnUpdateSetKey stored for the whole
 * program, or null if there is none.
 */
#include "client/net/DnUpdateSig.h"

#include <cstring>

#include "Base/rtl/CptSha256.h"

const char DN_UPDATE_MAGIC[DN_UPDATE_MAGIC_BYTES] = {'Z', 'v', 'U', 'p', 'd', 'S', 'i', 'g'};

namespace {

struct DnUpdateKeyState {
    bool present = false;
    CptRsaPublicKey key{};
};

DnUpdateKeyState& pKey() {
    static DnUpdateKeyState state;
    return state;
}

}  // namespace

bool DnSigKeyIsValid(const CptRsaPublicKey* key) {
    return key && key->modulusSize == DN_UPDATE_SIG_BYTES && key->modulus[0] != 0 &&
           key->exponent >= 3 && (key->exponent & 1) != 0;
}

uint32_t DnSigVerify(const CptRsaPublicKey* key, const uint8_t* image, uint32_t size) {
    if (!key) return DN_UPDATE_NO_KEY;
    if (!image || size < DN_UPDATE_TRAILER_BYTES) return DN_UPDATE_UNSIGNED;
    // The size test above keeps this from wrapping. An image of 1000 bytes has a body of 736, the
    // magic at 736 and the signature from 744 on.
    const uint32_t body = size - DN_UPDATE_TRAILER_BYTES;
    if (memcmp(image + body, DN_UPDATE_MAGIC, DN_UPDATE_MAGIC_BYTES) != 0)
        return DN_UPDATE_UNSIGNED;
    uint8_t digest[CPT_SHA256_DIGEST_SIZE];
    CptSha256(image, body, digest);
    return CptRsaVerifySha256(key, image + body + DN_UPDATE_MAGIC_BYTES, DN_UPDATE_SIG_BYTES,
                              digest)
               ? DN_UPDATE_VERIFIED
               : DN_UPDATE_BAD_SIGNATURE;
}

bool DnUpdateSetKey(const CptRsaPublicKey* key) {
    DnUpdateKeyState& st = pKey();
    // Cleared before the check, so a rejected key also removes the one set earlier.
    st = DnUpdateKeyState{};
    if (!key) return true;
    if (!DnSigKeyIsValid(key)) return false;
    st.key = *key;
    st.present = true;
    return true;
}

bool DnUpdateHasKey() { return pKey().present; }

uint32_t DnUpdateVerify(const uint8_t* image, uint32_t size) {
    const DnUpdateKeyState& st = pKey();
    return DnSigVerify(st.present ? &st.key : nullptr, image, size);
}
