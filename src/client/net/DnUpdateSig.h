#pragma once
// The signature check of a newer program fetched from the file servers. The
// program runs only when the image carries a trailer, the 8 bytes "ZvUpdSig"
// and a 256-byte RSA signature (PKCS #1 v1.5, big-endian as OpenSSL writes
// it) over the SHA-256 of every byte before the trailer, that verifies
// against the deployment's update key (setting "update.key"). Without a key
// nothing verifies.
//
//   openssl dgst -sha256 -sign update.pem -out sig.bin Zv.exe
//   (cat Zv.exe; printf ZvUpdSig; cat sig.bin) > Zv-signed.exe

#include <cstdint>

#include "Base/rtl/CptRsa.h"

constexpr uint32_t DN_UPDATE_MAGIC_BYTES = 8;
constexpr uint32_t DN_UPDATE_SIG_BYTES = 256;
constexpr uint32_t DN_UPDATE_TRAILER_BYTES = DN_UPDATE_MAGIC_BYTES + DN_UPDATE_SIG_BYTES;
extern const char DN_UPDATE_MAGIC[DN_UPDATE_MAGIC_BYTES];

enum DnUpdateVerdict : uint32_t {
    DN_UPDATE_VERIFIED = 0,
    DN_UPDATE_NO_KEY = 1,         // no update key is configured
    DN_UPDATE_UNSIGNED = 2,       // no trailer
    DN_UPDATE_BAD_SIGNATURE = 3,  // the trailer's signature does not verify
};

// The same trailer signs other downloaded code (the portal login library)
// against its own key: the check itself takes the key.
// Whether a key can sign: a 256-byte modulus with a nonzero top byte and an
// odd exponent above 1.
bool DnSigKeyIsValid(const CptRsaPublicKey* key);
// Checks an image of size bytes, trailer included, against key (null: none).
uint32_t DnSigVerify(const CptRsaPublicKey* key, const uint8_t* image, uint32_t size);

// Sets the update key (null: none). False, and no key, when it cannot sign.
bool DnUpdateSetKey(const CptRsaPublicKey* key);
bool DnUpdateHasKey();
// Checks an image of size bytes, trailer included.
uint32_t DnUpdateVerify(const uint8_t* image, uint32_t size);
