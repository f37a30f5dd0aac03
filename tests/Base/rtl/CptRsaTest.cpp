// SHA-256 and the PKCS #1 v1.5 signature check against values computed
// apart from this code (Python's hashlib, OpenSSL).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/CptRsa.h"
#include "Base/rtl/CptSha256.h"
#include "UpdateSigVector.h"

namespace {

std::string DigestUpdateSigHex(const void* data, uint32_t size) {
    uint8_t d[CPT_SHA256_DIGEST_SIZE];
    CptSha256(data, size, d);
    char text[2 * CPT_SHA256_DIGEST_SIZE + 1];
    // Each call writes two digits and a terminator that the next call overwrites; the last
    // terminator uses the extra byte of the buffer.
    for (uint32_t i = 0; i < CPT_SHA256_DIGEST_SIZE; ++i) snprintf(text + 2 * i, 3, "%02x", d[i]);
    return text;
}

// Expected digests: FIPS 180-2 examples and python3 hashlib.sha256(...).hexdigest().
TEST(CptSha256, KnownDigests) {
    // The long inputs run through many 64-byte blocks, and ramp also holds zero bytes. The
    // 56-letter text in the table matters for padding: 56 bytes, the marker byte and the 8-byte
    // length make 65, so a second block is needed.
    std::string million(1000000, 'a');
    std::string ramp;
    for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 256; ++i) ramp.push_back(char(i));
    struct Case {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {million, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {ramp, "f3a25aa93aa2fbba28d79260535bbd6a5eb0fc1c24a8b0f04e12b484c1dfe363"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DigestUpdateSigHex(c.input.data(), uint32_t(c.input.size())), c.digest)
            << c.input.size();
}

// Feeding the data in uneven pieces gives the one-shot digest.
TEST(CptSha256, PiecesMatchWhole) {
    std::string ramp;
    for (int i = 0; i < 300; ++i) ramp.push_back(char(i * 7));
    // The splits surround the 64-byte block: 63 leaves the buffer one byte short, 64 fills it
    // exactly and 65 starts the next one. The second Update then has to complete whatever was left
    // over.
    const uint32_t splits[] = {1, 55, 56, 63, 64, 65, 128, 299};
    for (uint32_t split : splits) {
        CptSha256Context c;
        // The context has to go through Init, then the updates in data order, then Final, which
        // writes the digest.
        CptSha256Init(&c);
        CptSha256Update(&c, ramp.data(), split);
        CptSha256Update(&c, ramp.data() + split, uint32_t(ramp.size()) - split);
        uint8_t d[CPT_SHA256_DIGEST_SIZE], whole[CPT_SHA256_DIGEST_SIZE];
        CptSha256Final(&c, d);
        CptSha256(ramp.data(), uint32_t(ramp.size()), whole);
        EXPECT_EQ(0, memcmp(d, whole, sizeof(d))) << split;
    }
}

CptRsaPublicKey TestKey() {
    // Starts zeroed, so the bytes after the modulus are defined. modulusSize tells how many count,
    // and the decoded modulus must fit the array.
    CptRsaPublicKey key{};
    std::vector<uint8_t> m = UpdateSigHex(kUpdateSigModulus);
    memcpy(key.modulus, m.data(), m.size());
    key.modulusSize = uint32_t(m.size());
    key.exponent = 65537;
    return key;
}

TEST(CptRsa, VerifiesOpenSslSignature) {
    CptRsaPublicKey key = TestKey();
    std::vector<uint8_t> sig = UpdateSigHex(kUpdateSigSignature);
    uint8_t digest[CPT_SHA256_DIGEST_SIZE];
    CptSha256(kUpdateSigMessage, uint32_t(strlen(kUpdateSigMessage)), digest);
    // This success gives the refusals below their meaning: they start from the same key, signature
    // and digest and change one thing.
    EXPECT_TRUE(CptRsaVerifySha256(&key, sig.data(), uint32_t(sig.size()), digest));
}

TEST(CptRsa, RefusesAlteredInputs) {
    std::vector<uint8_t> sig = UpdateSigHex(kUpdateSigSignature);
    uint8_t digest[CPT_SHA256_DIGEST_SIZE];
    CptSha256(kUpdateSigMessage, uint32_t(strlen(kUpdateSigMessage)), digest);
    using Alter = void (*)(CptRsaPublicKey&, std::vector<uint8_t>&, uint8_t*);
    struct Case {
        // Names the case in the failure message; alter may change the key, the signature or the
        // digest in place.
        const char* what;
        Alter alter;
    } cases[] = {
        {"digest bit", [](CptRsaPublicKey&, std::vector<uint8_t>&, uint8_t* d) { d[31] ^= 1; }},
        {"signature bit", [](CptRsaPublicKey&, std::vector<uint8_t>& s, uint8_t*) { s[100] ^= 4; }},
        {"short signature",
         [](CptRsaPublicKey&, std::vector<uint8_t>& s, uint8_t*) { s.pop_back(); }},
        {"signature not below modulus",
         [](CptRsaPublicKey& k, std::vector<uint8_t>& s, uint8_t*) {
             // The modulus itself is the smallest value that is not below the modulus, and it has
             // the right length, so the length check cannot be what refuses it.
             s.assign(k.modulus, k.modulus + k.modulusSize);
         }},
        {"other exponent",
         [](CptRsaPublicKey& k, std::vector<uint8_t>&, uint8_t*) { k.exponent = 3; }},
        {"even exponent",
         [](CptRsaPublicKey& k, std::vector<uint8_t>&, uint8_t*) { k.exponent = 65536; }},
        {"modulus bit",
         [](CptRsaPublicKey& k, std::vector<uint8_t>&, uint8_t*) { k.modulus[200] ^= 2; }},
        {"tiny modulus",
         [](CptRsaPublicKey& k, std::vector<uint8_t>& s, uint8_t*) {
             // Key and signature shrink together so that their lengths still agree. 32 bytes are
             // too few for the padded SHA-256 block, which needs at least 62: 11 of padding and 51
             // for the encoded digest.
             k.modulusSize = 32;
             s.resize(32);
         }},
    };
    for (const Case& c : cases) {
        // Fresh copies for each case keep one alteration from causing the refusal of the next.
        CptRsaPublicKey key = TestKey();
        std::vector<uint8_t> s = sig;
        uint8_t d[CPT_SHA256_DIGEST_SIZE];
        memcpy(d, digest, sizeof(d));
        c.alter(key, s, d);
        EXPECT_FALSE(CptRsaVerifySha256(&key, s.data(), uint32_t(s.size()), d)) << c.what;
    }
}

}  // namespace
