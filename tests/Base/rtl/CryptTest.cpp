/*
 * Checks the hash, cipher and key-folding calls against fixed byte vectors. Digest and ToBytes
 * turn raw buffers and arrays into byte vectors, so that whole results can be compared and
 * printed. The chunk tests use one-call results as their reference: a list hash must equal the
 * hash of the joined bytes, and a cipher key fed in pieces must give the bytes of one long call. A
 * cipher handle keeps its place in the keystream between calls, so a test that needs the stream
 * from its start creates a new key.
 */
#include "Base/rtl/CptApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Digest(const void* data, uint32_t size) {
    Bytes d(20);
    CptHash(CPT_HASH_SHA1, d.data(), size, data);
    return d;
}

Bytes Digest(const std::string& s) { return Digest(s.data(), uint32_t(s.size())); }

// The result is a copy, so it stays valid when a later call writes into the same array; the chunk
// test below relies on that.
Bytes ToBytes(const Array<uint8_t>& a) { return Bytes(a.Data(), a.Data() + a.Count()); }

}  // namespace

// Digests are the five state words each stored least significant byte first.
TEST(CryptTest, Sha1KnownDigests) {
    // SHA-1 padding adds at least one marker byte and an 8-byte length. 55 + 1 + 8 = 64 just fills
    // a block, 56 comes to 65 and spills over, and 64 leaves a second block of nothing but
    // padding.
    const std::string aaa55(55, 'a'), aaa56(56, 'a'), aaa64(64, 'a');
    std::string mixed;
    // Runs through each byte value, zero and those above 127 included, so a message treated as a C
    // string or as signed characters would show. 4 * 256 + 3 = 1027 bytes, which is 16 full blocks
    // and 3 bytes over.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < 256; ++i) mixed += char(i);
    mixed += "xyz";
    // Expected values: Python's hashlib.sha1 with each 4-byte word reversed.
    struct {
        const std::string* message;
        Bytes digest;
    } cases[] = {
        {&aaa55, {0xdc, 0xbb, 0xc8, 0xc1, 0x28, 0x6e, 0x79, 0x22, 0x63, 0x51,
                  0xe1, 0xc0, 0xb6, 0x99, 0x08, 0xd2, 0x5a, 0xd6, 0x21, 0x56}},  // one block
        {&aaa56,
         {0x0f, 0x33, 0xdb, 0xc2, 0x4c, 0x85, 0x83, 0x60, 0xbf, 0xb5, 0xd4,
          0x99, 0x9f, 0xf2, 0xe8, 0xb6, 0x99, 0xe6, 0x1b, 0x20}},  // padding needs a second block
        {&aaa64, {0x82, 0xba, 0x98, 0x00, 0x42, 0x16, 0x5c, 0x4b, 0x12, 0xa1,
                  0xd7, 0x7b, 0x2a, 0x44, 0x5a, 0x2a, 0x4d, 0x64, 0xec, 0x25}},
        {&mixed, {0x68, 0x4a, 0x78, 0x59, 0x72, 0x61, 0xcc, 0xf5, 0x93, 0x52,
                  0x19, 0x6b, 0x58, 0xf2, 0xf0, 0x2c, 0xe4, 0x0a, 0xbe, 0xb0}},
    };
    // The first state word is 0xA9993E36, so the bytes begin 36 3E 99 A9.
    EXPECT_EQ(Digest("abc"), (Bytes{0x36, 0x3E, 0x99, 0xA9, 0x6A, 0x81, 0x06, 0x47, 0x71, 0x25,
                                    0x3E, 0xBA, 0x6C, 0xC2, 0x50, 0x78, 0x9D, 0xD8, 0xD0, 0x9C}));
    // An empty message may come with a null pointer and still has a digest.
    EXPECT_EQ(Digest(nullptr, 0),
              (Bytes{0xEE, 0xA3, 0x39, 0xDA, 0x0D, 0x4B, 0x6B, 0x5E, 0xEF, 0xBF,
                     0x55, 0x32, 0x90, 0x18, 0x60, 0x95, 0x09, 0x07, 0xD8, 0xAF}));
    for (const auto& c : cases)
        EXPECT_EQ(Digest(*c.message), c.digest) << c.message->size() << " bytes";
}

TEST(CryptTest, HashListEqualsHashOfConcatenation) {
    Bytes d(20);
    const void* ptrs[] = {"a", "bc"};
    const uint32_t sizes[] = {1, 2};
    CptHashList(CPT_HASH_SHA1, d.data(), 2, sizes, ptrs);
    EXPECT_EQ(d, Digest("abc"));

    // Chunks that straddle block boundaries, including empty ones, leave the
    // caller's data untouched.
    std::string whole;
    // The pattern repeats after 53 characters, not 64, so neighbouring blocks differ and a block
    // read from the wrong place changes the digest.
    for (int i = 0; i < 300; ++i) whole += char('A' + i % 53);
    const std::string copy = whole;
    // Neighbouring cuts give chunk sizes 1, 62, 1, 0, 66, 69, 57 and 44, which add up to 300. The
    // first three fill one block exactly, the fourth is empty, and the later ones start or end
    // inside a block.
    const uint32_t cuts[] = {0, 1, 63, 64, 64, 130, 199, 256, 300};
    std::vector<const void*> p;
    std::vector<uint32_t> s;
    for (size_t i = 0; i + 1 < sizeof(cuts) / sizeof(cuts[0]); ++i) {
        p.push_back(whole.data() + cuts[i]);
        s.push_back(cuts[i + 1] - cuts[i]);
    }
    CptHashList(CPT_HASH_SHA1, d.data(), uint32_t(p.size()), s.data(), p.data());
    EXPECT_EQ(d, Digest(whole));
    EXPECT_EQ(whole, copy);
}

TEST(CryptTest, Rc4StandardVectorsAndChunks) {
    const uint8_t key[] = {'K', 'e', 'y'};
    const uint8_t plain[] = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    HHandle h = CptKeyCreate(CPT_KEY_RC4, sizeof(key), key);
    ASSERT_NE(h, nullptr);
    Array<uint8_t> out;
    CptKeyCrypt(h, out, sizeof(plain), plain);
    EXPECT_EQ(ToBytes(out), (Bytes{0xBB, 0xF3, 0x16, 0xE8, 0xD9, 0x40, 0xAF, 0x0A, 0xD3}));
    HandleClose(h);

    // Decrypting with a fresh key restores the text.
    const uint8_t wiki[] = {'W', 'i', 'k', 'i'};
    const uint8_t cipher[] = {0x10, 0x21, 0xBF, 0x04, 0x20};
    h = CptKeyCreate(CPT_KEY_RC4, sizeof(wiki), wiki);
    // RC4 combines data and keystream by exclusive or, so the same call encrypts and decrypts. The
    // array still holds nine bytes from the call before and must come back with a count of 5.
    CptKeyCrypt(h, out, sizeof(cipher), cipher);
    EXPECT_EQ(ToBytes(out), (Bytes{'p', 'e', 'd', 'i', 'a'}));
    HandleClose(h);

    // 3 + 5 bytes on one key equal 8 bytes in one call; the output array's
    // count follows each call's size.
    const uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HHandle one = CptKeyCreate(CPT_KEY_RC4, sizeof(key), key);
    HHandle two = CptKeyCreate(CPT_KEY_RC4, sizeof(key), key);
    Array<uint8_t> all, part;
    CptKeyCrypt(one, all, 8, data);
    CptKeyCrypt(two, part, 3, data);
    // Saved now because the next call overwrites part.
    Bytes joined = ToBytes(part);
    CptKeyCrypt(two, part, 5, data + 3);
    EXPECT_EQ(part.Count(), 5u);
    Bytes rest = ToBytes(part);
    joined.insert(joined.end(), rest.begin(), rest.end());
    EXPECT_EQ(joined, ToBytes(all));
    HandleClose(one);
    HandleClose(two);
}

TEST(CryptTest, KeyFoldRepeatsShortKeysAndFoldsLongOnes) {
    // Expected values from a separate Python model of the fold.
    struct {
        Bytes key;
        Bytes folded;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, {0xa0, 0xcd, 0xe7, 0xaf, 0x29, 0x18, 0x5c, 0xee, 0x8e, 0xbf,
                                    0xa0, 0x85, 0x6e, 0xd0, 0x71, 0xc1, 0xae, 0xe8, 0xf0, 0x2c}},
        {{0x5a}, {0x32, 0x58, 0x7f, 0x58, 0x51, 0x34, 0x00, 0x7e, 0xfe, 0xe1,
                  0x88, 0x1b, 0xa3, 0xbc, 0x14, 0xdb, 0x1d, 0x17, 0xde, 0xd8}},
        {{}, {0x0b, 0xaa, 0x54, 0xdc, 0x30, 0xa8, 0xf3, 0x85, 0xd3, 0xc9,
              0x28, 0xd4, 0xec, 0x3c, 0xd6, 0x1d, 0x59, 0x54, 0x1c, 0x18}},
    };
    // The third case starts with an empty key and gets its 25 bytes, 0x10 to 0x28, here.
    for (int i = 0; i < 25; ++i)
        cases[2].key.push_back(uint8_t(0x10 + i));  // bytes 20-24 fold into 0-4
    for (const auto& c : cases) {
        Bytes out(20);
        CptKeyFold(uint32_t(c.key.size()), c.key.data(), out.data());
        EXPECT_EQ(out, c.folded) << c.key.size() << "-byte key";
        Array<uint8_t> derived;
        // The array starts with elements in it, so the comparison below passes only if
        // CptKeyDerive replaces them and leaves just the 20 folded bytes.
        derived.GrowCount(3, true);
        CptKeyDerive(CPT_KEY_RC4, uint32_t(c.key.size()), c.key.data(), derived);
        EXPECT_EQ(ToBytes(derived), c.folded);
    }
}

TEST(CryptDeathTest, UnknownAlgorithmsAndWrongHandlesAreFatal) {
    uint8_t d[20];
    const uint8_t key[] = {1, 2, 3};
    EXPECT_EXIT(CptHash(1, d, 3, "abc"), testing::ExitedWithCode(1), "hash algorithm");
    EXPECT_EXIT(CptKeyCreate(0, sizeof(key), key), testing::ExitedWithCode(1), "key algorithm");
    Array<uint8_t> out;
    EXPECT_EXIT(CptKeyDerive(2, sizeof(key), key, out), testing::ExitedWithCode(1),
                "key algorithm");
    // Changing the access key in the record makes a valid cipher handle look like one of another
    // type. This happens in the child process of the death test, so no handle of the parent is
    // touched.
    EXPECT_EXIT(
        {
            HHandle h = CptKeyCreate(CPT_KEY_RC4, sizeof(key), key);
            h->accessKey = HandleMakeKey('f', 'i', 'l', 'e');
            CptKeyCrypt(h, out, 3, key);
        },
        testing::ExitedWithCode(1), "accessKey");
}
