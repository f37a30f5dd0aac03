// The test server's own arithmetic against values computed by other means,
// so that agreement between client and server means both follow the
// protocol rather than share a fault.

#include "TsCrypto.h"
#include "TsMsgTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes FromHex(const std::string& hex) {
    Bytes b;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

TEST(MsgPeerTest, Sha1KnownDigests) {
    // FIPS 180 examples (also Python's hashlib.sha1).
    const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const std::string million(1000000, 'a');
    struct {
        const std::string text;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {two, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TsSha1(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size()),
                  FromHex(c.digest))
            << c.text.size() << " bytes";
}

TEST(MsgPeerTest, Rc4AndConnectionKeyMixing) {
    // The classic "Key" / "Plaintext" example of RC4.
    TsRc4 rc4;
    TsRc4Key(rc4, reinterpret_cast<const uint8_t*>("Key"), 3);
    Bytes text = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};
    TsRc4Run(rc4, text.data(), 4);  // the state carries over between calls
    TsRc4Run(rc4, text.data() + 4, 5);
    EXPECT_EQ(text, FromHex("bbf316e8d940af0ad3"));

    // Mixed key of 01..14, from the Python model at the client's keystream test.
    const Bytes key = FromHex("0102030405060708090a0b0c0d0e0f1011121314");
    uint8_t mixed[20];
    TsConnKeyMix(key.data(), 20, mixed);
    EXPECT_EQ(Bytes(mixed, mixed + 20), FromHex("3154771abde003a747088a1ab95dd186f1c73986"));
}

TEST(MsgPeerTest, ModExpByHandAndRefusals) {
    Bytes r;
    // 3^5 = 243 = 34 * 7 + 5.
    ASSERT_TRUE(TsModExp({3}, {5}, {7}, r));
    EXPECT_EQ(r, Bytes{5});
    // A base above the modulus: 2^32 - 1 = 4 mod 2^32 - 5, so its cube is 64.
    ASSERT_TRUE(TsModExp({0xFF, 0xFF, 0xFF, 0xFF}, {3}, {0xFB, 0xFF, 0xFF, 0xFF}, r));
    EXPECT_EQ(r, (Bytes{64, 0, 0, 0}));
    // Exponent 0 gives 1; an empty exponent too.
    ASSERT_TRUE(TsModExp({9}, {0, 0}, {0x0D, 0, 0, 0, 0x01}, r));
    EXPECT_EQ(r, (Bytes{1, 0, 0, 0, 0}));
    ASSERT_TRUE(TsModExp({9}, {}, {0x0D}, r));
    EXPECT_EQ(r, Bytes{1});
    // Even or unit moduli and bases wider than the modulus are refused.
    EXPECT_FALSE(TsModExp({3}, {5}, {8}, r));
    EXPECT_FALSE(TsModExp({3}, {5}, {1}, r));
    EXPECT_FALSE(TsModExp({3, 0, 0, 0, 1}, {5}, {7, 0, 0, 0}, r));
}

TEST(MsgPeerTest, CodecFieldsAndRepeat) {
    using F = TsField;
    const TsMessageDef def = {
        0x0102, {{F::Int, 3}, {F::Count, 2, 1}, {F::Bytes}, {F::Repeat, 2}, {F::Text, 3}}};
    // Packed: code, int, count 1, 4 reserved bytes, repeat 2, two texts of 3 characters.
    const Bytes packed = {0x02, 0x01, 0, 0, 0x11, 0x22, 0x33, 0x44, 1, 0, 0,   0, 0xAA, 0xBB, 0, 0,
                          2,    0,    0, 0, 'x',  0,    0,    0,    0, 0, 'y', 0, 'z',  0,    0, 0};
    ASSERT_EQ(TsPackedSize(def), packed.size());
    const Bytes wire = {0x02, 0x01, 0x11, 0x22, 0x33, 1, 0,   0xAA, 0xBB, 2,
                        1,    0,    'x',  0,    2,    0, 'y', 0,    'z',  0};
    Bytes out;
    ASSERT_TRUE(TsEncode(def, packed.data(), uint32_t(packed.size()), out));
    EXPECT_EQ(out, wire);
    Bytes back;
    EXPECT_EQ(TsDecode(def, wire.data(), uint32_t(wire.size()), back), int32_t(wire.size()));
    Bytes expect = packed;
    expect[7] = 0;  // the high byte of the 3-byte integer does not travel
    EXPECT_EQ(back, expect);
    for (uint32_t n = 0; n < wire.size(); ++n)
        EXPECT_EQ(TsDecode(def, wire.data(), n, back), 0) << n;
    Bytes bad = wire;
    bad[5] = 3;  // count above its maximum
    EXPECT_EQ(TsDecode(def, bad.data(), uint32_t(bad.size()), back), -1);
}

}  // namespace
