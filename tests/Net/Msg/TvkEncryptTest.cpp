#include "Net/Msg/TvkEncrypt.h"

#include "HeapWatch.h"
#include "TestRsaKey.h"
#include "TsCrypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// SHA-1 and the RSA arithmetic come from the test server's own code, so
// the check shares nothing with the client's hash and big numbers.
Bytes Sha1(const Bytes& data) { return TsSha1(data.data(), data.size()); }

void Mgf1Xor(const Bytes& seed, uint8_t* out, size_t length) {
    size_t done = 0;
    for (uint32_t counter = 0; done < length; ++counter) {
        Bytes in = seed;
        for (int i = 3; i >= 0; --i) in.push_back(uint8_t(counter >> (8 * i)));
        for (uint8_t h : Sha1(in))
            if (done < length) out[done++] ^= h;
    }
}

// RSA decryption with the test key's private exponent, then the OAEP
// padding removed; the result checked by hand against openssl pkeyutl
// (rsa_padding_mode:oaep, SHA-1) with data/test_rsa_private.pem.
bool DecryptWithTestKey(const uint8_t* cipher, size_t size, Bytes* text, Bytes* em = nullptr) {
    if (size != 256) return false;
    Bytes le(cipher, cipher + size), m;
    std::reverse(le.begin(), le.end());
    if (!TsModExp(le, Bytes(kTestRsaPrivateExponent, kTestRsaPrivateExponent + 256),
                  Bytes(kTestRsaModulus, kTestRsaModulus + 256), m))
        return false;
    Bytes block(m.rbegin(), m.rend());
    if (em) *em = block;
    if (block[0] != 0) return false;
    Bytes maskedDb(block.begin() + 21, block.end());
    Bytes seed(block.begin() + 1, block.begin() + 21);
    Mgf1Xor(maskedDb, seed.data(), 20);
    Mgf1Xor(seed, maskedDb.data(), maskedDb.size());
    if (Bytes(maskedDb.begin(), maskedDb.begin() + 20) != Sha1({})) return false;
    size_t i = 20;
    while (i < maskedDb.size() && maskedDb[i] == 0) ++i;
    if (i == maskedDb.size() || maskedDb[i] != 1) return false;
    text->assign(maskedDb.begin() + i + 1, maskedDb.end());
    return true;
}

class TvkEncryptTest : public testing::Test {
protected:
    void SetUp() override {
        TvkPublicKey key{};
        memcpy(key.modulus, kTestRsaModulus, 256);
        key.exponent[0] = 1;
        key.exponent[2] = 1;
        TvkSetPublicKey(&key);
    }
    void TearDown() override { TvkSetPublicKey(nullptr); }
};

TEST_F(TvkEncryptTest, CiphertextDecryptsToTheUtf8Text) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        std::string text;
    };
    const Case cases[] = {
        {u"abc", u"d", "abc:d"},
        {u"abc", u"", "abc:"},
        {u"K\u00e4se", u"\u20ac5",
         "K\xc3\xa4se:\xe2\x82\xac"
         "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        uint8_t out[256];
        ASSERT_EQ(TvkEncryptCredentials(256, out, c.first, c.second), 256u);
        Bytes text;
        ASSERT_TRUE(DecryptWithTestKey(out, 256, &text));
        EXPECT_EQ(std::string(text.begin(), text.end()), c.text);
        // The seed is random: two encryptions differ.
        uint8_t again[256];
        TvkEncryptCredentials(256, again, c.first, c.second);
        EXPECT_NE(memcmp(out, again, 256), 0);
    }
}

TEST_F(TvkEncryptTest, OaepBlockLayout) {
    const uint8_t m[5] = {'a', 'b', 'c', ':', 'd'};
    uint8_t em[256];
    TvkOaepEncode(256, m, 5, em);
    EXPECT_EQ(em[0], 0);
    Bytes seed(em + 1, em + 21), db(em + 21, em + 256);
    Mgf1Xor(db, seed.data(), 20);
    Mgf1Xor(seed, db.data(), db.size());
    EXPECT_EQ(Bytes(db.begin(), db.begin() + 20), Sha1({}));
    EXPECT_EQ(Bytes(db.begin() + 20, db.begin() + 229), Bytes(209, 0));
    EXPECT_EQ(db[229], 1);
    EXPECT_EQ(Bytes(db.begin() + 230, db.end()), Bytes(m, m + 5));
}

TEST_F(TvkEncryptTest, LongestTextFitsAndShortResultsArePadded) {
    std::u16string first(213, u'x');
    uint8_t out[256];
    ASSERT_EQ(TvkEncryptCredentials(256, out, first.c_str(), u""), 256u);  // 214 bytes
    Bytes text;
    ASSERT_TRUE(DecryptWithTestKey(out, 256, &text));
    EXPECT_EQ(text.size(), 214u);

    // Ciphertexts with a leading zero byte come about once in 256 draws;
    // each must still be 256 bytes and decrypt. 8000 draws miss one with a
    // chance of about e^-31 (1200 missed about once in a hundred runs).
    int leadingZero = 0;
    for (int i = 0; i < 8000 && leadingZero < 2; ++i) {
        TvkEncryptCredentials(256, out, u"ab", u"c");
        if (out[0] == 0) {
            ++leadingZero;
            ASSERT_TRUE(DecryptWithTestKey(out, 256, &text));
            EXPECT_EQ(std::string(text.begin(), text.end()), "ab:c");
        }
    }
    EXPECT_GE(leadingZero, 1);
}

// The card data leaves no copy in the heap: not its UTF-16 or UTF-8 text, and
// not the padded block (found by decrypting the result with the test's
// private key) in either byte order, in a block freed during the call or in
// one still held after it.
TEST_F(TvkEncryptTest, TextsAndPaddedBlockAreWipedBeforeTheyAreFreed) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        std::string text;
    };
    const Case cases[] = {
        {u"4929111122223333", u"731", "4929111122223333:731"},
        {u"K\u00e4se", u"\u20ac51",
         "K\xc3\xa4se:\xe2\x82\xac"
         "51"},
    };
    for (const Case& c : cases) {
        std::u16string text16 = std::u16string(c.first) + u":" + c.second;
        std::string utf16(reinterpret_cast<const char*>(text16.data()), 2 * text16.size());
        uint8_t out[256];
        {
            CHeapWatch watch({utf16, c.text});
            ASSERT_EQ(TvkEncryptCredentials(256, out, c.first, c.second), 256u);
            EXPECT_GT(watch.Freed(), 4u);
            EXPECT_EQ(watch.FreedHits(), 0u) << c.text;
            EXPECT_EQ(watch.LiveHits(), 0u) << c.text;
        }
        // The same run again, now that the padded block of a run is known:
        // the seed differs per run, so take the block of this run's result.
        Bytes text, em;
        struct Keep {
            std::vector<Bytes> freed;
        } keep;
        {
            CHeapWatch watch({});
            watch.onFreeContext = &keep;
            watch.onFree = [](const uint8_t* block, uint32_t size, void* context) {
                static_cast<Keep*>(context)->freed.emplace_back(block, block + size);
            };
            ASSERT_EQ(TvkEncryptCredentials(256, out, c.first, c.second), 256u);
        }
        ASSERT_TRUE(DecryptWithTestKey(out, 256, &text, &em));
        EXPECT_EQ(std::string(text.begin(), text.end()), c.text);
        // Any 16 bytes of the block's masked part, as sent and as the
        // little-endian number holds it.
        const std::string be(em.begin() + 100, em.begin() + 116);
        const std::string le(em.rbegin() + 100, em.rbegin() + 116);
        for (const Bytes& b : keep.freed) {
            const std::string s(b.begin(), b.end());
            EXPECT_EQ(s.find(be), std::string::npos) << c.text;
            EXPECT_EQ(s.find(le), std::string::npos) << c.text;
        }
        EXPECT_GT(keep.freed.size(), 4u);
    }
}

TEST_F(TvkEncryptTest, LimitsAreFatal) {
    std::u16string first(214, u'x');
    uint8_t out[256];
    EXPECT_EXIT(TvkEncryptCredentials(256, out, first.c_str(), u""), testing::ExitedWithCode(1),
                "TvkEncrypt: text too long for the key");
    EXPECT_EXIT(TvkEncryptCredentials(255, out, u"a", u"b"), testing::ExitedWithCode(1),
                "TvkEncrypt: output smaller than the key");
}

TEST(GcDigestTest, CredentialAndChallengeDigests) {
    const uint8_t expected[20] = {0x9D, 0x64, 0x03, 0xF9, 0xD6, 0x0F, 0x3B, 0x8E, 0x86, 0x0C,
                                  0x5F, 0xA9, 0x67, 0xCE, 0xC2, 0x9B, 0x24, 0xE6, 0xBA, 0xE4};
    uint8_t d1[20], d2[20], d3[20];
    GcCredentialDigest(u"AcCount", u"Secret1", d1);
    EXPECT_EQ(Bytes(d1, d1 + 20), Bytes(expected, expected + 20));
    GcCredentialDigest(u"account", u"Secret1", d2);
    EXPECT_EQ(memcmp(d1, d2, 20), 0);
    GcCredentialDigest(u"account", u"secret1", d3);
    EXPECT_NE(memcmp(d1, d3, 20), 0);

    const uint8_t challenge[20] = {0xA4, 0x32, 0x64, 0x17, 0xEC, 0x40, 0xBE, 0xFA, 0x5A, 0xA6,
                                   0xED, 0x23, 0x1A, 0xCB, 0x70, 0x4E, 0x78, 0x05, 0x36, 0x48};
    uint8_t c[20];
    GcChallengeDigest(0x11223344, 7, d1, c);
    EXPECT_EQ(Bytes(c, c + 20), Bytes(challenge, challenge + 20));

    EXPECT_EQ(GcPasswordIsValid(u"123456"), 0u);
    EXPECT_EQ(GcPasswordIsValid(u"1234567"), 1u);
}

TEST(CryptRandPoolTest, DrawsDifferEvenFromEqualInput) {
    uint8_t a[4] = {}, b[4] = {};
    CryptRandPool(4, a);
    CryptRandPool(4, b);
    EXPECT_NE(memcmp(a, b, 4), 0);
    uint8_t big[64] = {};
    CryptRandPool(64, big);
    EXPECT_NE(memcmp(big, big + 20, 20), 0);
    uint32_t x = 0, y = 0;
    CryptRandU32(&x);
    CryptRandU32(&y);
    EXPECT_NE(x, y);
}

}  // namespace
