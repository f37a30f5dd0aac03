// The server client's pure rules: request ids, the territory rule, regions,
// the game hello, the play message choice, the cached data file checks and
// the completion record layouts.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "Base/compress/CmpApi.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcGameCmd.h"

TEST(GcRequestIds, CountUpAndWrapToOne) {
    EXPECT_EQ(GcRequestIdAfter(0), 1u);
    EXPECT_EQ(GcRequestIdAfter(41), 42u);
    EXPECT_EQ(GcRequestIdAfter(0xFFFFFFFEu), 0xFFFFFFFFu);
    EXPECT_EQ(GcRequestIdAfter(0xFFFFFFFFu), 1u);  // never 0
}

TEST(GcAccountRules, TerritoryRule) {
    struct Case {
        uint64_t access, features;
        uint32_t region;
        uint64_t wantAccess, wantFeatures;
    };
    const uint64_t b62 = 1ull << 62;
    const Case cases[] = {
        {0x40, 0, 1, 0x40, 0},  // bit 62 clear: unchanged
        {b62, 0, 1, b62 | 0x3F,
         (1ull << 17) | (1ull << 32)},  // other regions: bits 0-5, features 17 and 32
        {b62, 0x1, 0, b62 | 0x3F, 0x1 | (1ull << 17) | (1ull << 32)},
        {b62, 0x4, 12, b62 | 0x2D, 0x4},  // region 12: bits 0, 2, 3, 5 only
        {b62 | 0x2, 0, 10, b62 | 0x2F, 0},
    };
    for (const Case& c : cases) {
        uint64_t a = c.access, f = c.features;
        GcApplyTerritoryRule(&a, &f, c.region);
        EXPECT_EQ(a, c.wantAccess) << c.region;
        EXPECT_EQ(f, c.wantFeatures) << c.region;
    }
}

TEST(GcAccountRules, RegionGroupsAndLanguages) {
    EXPECT_EQ(GcRegionSameGroup(0, 4), 1u);
    EXPECT_EQ(GcRegionSameGroup(1, 5), 0u);
    EXPECT_EQ(GcRegionSameGroup(5, 5), 1u);
    EXPECT_EQ(GcRegionSameGroup(5, 6), 0u);
    EXPECT_EQ(GcRegionSameGroup(7, 7), 0u);
    EXPECT_EQ(GcRegionSameGroup(3, 0xFFFFFFFEu), 1u);
    EXPECT_EQ(GcRegionSameGroup(6, 0xFFFFFFFEu), 0u);
    uint32_t n = 0;
    const uint32_t* l = GcRegionLanguages(2, &n);
    EXPECT_EQ(std::vector<uint32_t>(l, l + n), (std::vector<uint32_t>{0, 2, 3, 4, 5, 9, 10}));
    l = GcRegionLanguages(4, &n);
    EXPECT_EQ(std::vector<uint32_t>(l, l + n), std::vector<uint32_t>{0});
    EXPECT_EQ(DistrictLanguageCheck(2, 9), 9u);
    EXPECT_EQ(DistrictLanguageCheck(2, 1), 0u);
    EXPECT_EQ(DistrictLanguageCheck(3, 9), 0u);
}

TEST(GcAccountRules, PingHistory) {
    GcAccountShutdown();
    uint32_t latest = 9, average = 9;
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 0u);
    EXPECT_EQ(average, 0u);
    GcAddPing(5001);  // ignored
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 0u);
    GcAddPing(5000);
    GcAddPing(100);
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 100u);
    EXPECT_EQ(average, 2550u);
    for (uint32_t i = 1; i <= 10; ++i) GcAddPing(i * 10);  // the 5000 and 100 drop out
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 100u);
    EXPECT_EQ(average, 55u);
    GcAccountShutdown();
}

TEST(GcGameHello, BytesAndPlayMessageChoice) {
    GcAccountShutdown();
    GcLoginAnswer a{};
    for (int i = 0; i < 16; ++i)
        a.sessionValue[i] = uint8_t(0xA0 + i), a.gameKey[i] = uint8_t(0x10 + i);
    GcAccountApplyLogin(&a);
    uint8_t hello[GC_GAME_HELLO_SIZE];
    GcMakeGameHello(0x11223344, 2, 3, 4, 0xCAFEBABE, hello);
    // u8 0; u8 5; u16 12; build 36652 = 0x8F2C; 1; a; b; c; session; key; d; e
    std::vector<uint8_t> want = {0,    5,    12,   0,    0x2C, 0x8F, 0, 0, 1, 0, 0, 0,
                                 0x44, 0x33, 0x22, 0x11, 2,    0,    0, 0, 3, 0, 0, 0};
    for (int i = 0; i < 16; ++i) want.push_back(uint8_t(0xA0 + i));
    for (int i = 0; i < 16; ++i) want.push_back(uint8_t(0x10 + i));
    for (uint8_t b : {4, 0, 0, 0, 0xBE, 0xBA, 0xFE, 0xCA}) want.push_back(b);
    EXPECT_EQ(std::vector<uint8_t>(hello, hello + 64), want);
    GcAccountShutdown();

    // Message 37 (with the 16-byte value) when a's low five bits are 2 and
    // bit 31 is clear; 41 otherwise.
    const struct {
        uint32_t a;
        uint32_t uses;
    } cases[] = {{2, 1}, {34, 1}, {0x7FFFFFE2u, 1}, {0x80000002u, 0}, {11, 0}, {3, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(GcGameServerUsesValue(c.a), c.uses) << c.a;
}

TEST(GcAuthCache, ChecksOfTheCachedDataFile) {
    const char kPlain[] = "cached auth data, plain";
    const uint32_t n = sizeof(kPlain) - 1;
    const uint32_t kCrc = 0xC9D8C6FA;  // zlib.crc32 of the plain text
    std::vector<uint8_t> packed(n + 64);
    uint32_t packedSize = uint32_t(packed.size());
    CmpCompress(packed.data(), &packedSize, kPlain, n, nullptr, 0, 0);
    ASSERT_LE(packedSize, n);
    auto file = [&](uint32_t size, uint32_t crc, uint32_t take) {
        std::vector<uint8_t> f(8);
        for (int i = 0; i < 4; ++i)
            f[i] = uint8_t(size >> (8 * i)), f[4 + i] = uint8_t(crc >> (8 * i));
        f.insert(f.end(), packed.begin(), packed.begin() + take);
        return f;
    };
    Array<uint8_t> plain;
    uint32_t crc = 0;
    std::vector<uint8_t> good = file(n, kCrc, packedSize);
    ASSERT_EQ(GcAuthCacheCheck(good.data(), uint32_t(good.size()), &plain, &crc), 1u);
    EXPECT_EQ(crc, kCrc);
    EXPECT_EQ(std::memcmp(plain.Data(), kPlain, n), 0);

    const std::vector<uint8_t> bad[] = {
        std::vector<uint8_t>(good.begin(), good.begin() + 7),  // shorter than the header
        file(n, kCrc ^ 1, packedSize),                         // CRC mismatch
        file(32769, kCrc, packedSize),                         // size word above 32768
        file(packedSize - 1, kCrc, packedSize),                // more packed bytes than plain
    };
    for (const auto& b : bad)
        EXPECT_EQ(GcAuthCacheCheck(b.data(), uint32_t(b.size()), &plain, &crc), 0u);
}

TEST(GcRecords, LayoutsTheUserInterfaceReads) {
    // Offsets follow the field lists: u32 words, 16-bit names of 64 and 20
    // characters, 16-byte values, u64 sets on 4-byte boundaries.
    EXPECT_EQ(offsetof(GcLoginRecord, account), 4u);
    EXPECT_EQ(offsetof(GcLoginRecord, character), 132u);
    EXPECT_EQ(offsetof(GcLoginRecord, security), 172u);
    EXPECT_EQ(offsetof(GcLoginRecord, territory), 212u);
    EXPECT_EQ(offsetof(GcLoginRecord, libraryFlag), 216u);
    EXPECT_EQ(offsetof(GcLoginRecord, extraValue), 220u);
    EXPECT_EQ(offsetof(GcLoginRecord, word3), 224u);
    EXPECT_EQ(offsetof(GcLoginRecord, region), 228u);
    EXPECT_EQ(offsetof(GcLoginRecord, sessionValue), 232u);
    EXPECT_EQ(offsetof(GcLoginRecord, gameKey), 248u);
    EXPECT_EQ(offsetof(GcLoginRecord, access), 264u);
    EXPECT_EQ(offsetof(GcLoginRecord, features), 272u);
    EXPECT_EQ(offsetof(GcLoginRecord, byteValue), 280u);
    EXPECT_EQ(offsetof(GcLoginRecord, counter), 284u);
    EXPECT_EQ(offsetof(GcLoginRecord, pair), 288u);
    EXPECT_EQ(offsetof(GcLoginRecord, haveExtraBytes), 296u);
    EXPECT_EQ(offsetof(GcLoginRecord, extraBytes), 300u);
    EXPECT_EQ(sizeof(GcLoginRecord), 312u);

    EXPECT_EQ(offsetof(GcGameServerRecord, territory), 16u);
    EXPECT_EQ(offsetof(GcGameServerRecord, gameKey), 24u);
    EXPECT_EQ(offsetof(GcGameServerRecord, value), 40u);
    EXPECT_EQ(offsetof(GcGameServerRecord, address), 56u);
    EXPECT_EQ(offsetof(GcGameServerRecord, lastWord), 80u);
    EXPECT_EQ(sizeof(GcGameServerRecord), 84u);

    EXPECT_EQ(offsetof(GcConnectGameRecord, address), 12u);
    EXPECT_EQ(offsetof(GcConnectGameRecord, c), 36u);
    EXPECT_EQ(sizeof(GcConnectGameRecord), 48u);
    EXPECT_EQ(sizeof(GcSelectRecord), 44u);
    EXPECT_EQ(sizeof(GcPlayRecord), 60u);
    EXPECT_EQ(sizeof(GcCharInfo), 4u + 4 + 16 + 40 + 64 + 4);
}
