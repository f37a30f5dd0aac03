// The server client's pure rules: request ids, the territory rule, regions,
// the game hello, the play message choice, the cached data file checks and
// the completion record layouts, the local data store's records.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "Base/compress/CmpApi.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Time.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"
#include "client/net/GcGameCmd.h"

// Checks the client's rules by calling them directly, with no server connection. Most tests hand a
// function fixed input and compare its output, while the layout tests pin record offsets and
// sizes. The ping, account type and hello tests go through account state that outlives a single
// call, so they bracket their work with GcAccountShutdown. The GcStoreTest fixture instead puts an
// in-memory archive behind the data store, so its tests can read, age and overwrite stored records
// as raw bytes.
TEST(GcRequestIds, CountUpAndWrapToOne) {
    EXPECT_EQ(GcRequestIdAfter(0), 1u);
    EXPECT_EQ(GcRequestIdAfter(41), 42u);
    // The largest id is still handed out; the wrap comes only on the step after it.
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
    // The rule only adds bits. In the last row 0x2 is already set and region 10 adds 0x2D, so the
    // result is 0x2F with bit 1 kept. In the third row feature 0x1 likewise survives beside the
    // two added bits.
    const Case cases[] = {
        {0x40, 0, 1, 0x40, 0},  // bit 62 clear: unchanged
        {b62, 0, 1, b62 | 0x3F,
         (1ull << 17) | (1ull << 32)},  // other regions: bits 0-5, features 17 and 32
        {b62, 0x1, 0, b62 | 0x3F, 0x1 | (1ull << 17) | (1ull << 32)},
        {b62, 0x4, 12, b62 | 0x2D, 0x4},  // region 12: bits 0, 2, 3, 5 only
        {b62 | 0x2, 0, 10, b62 | 0x2F, 0},
    };
    for (const Case& c : cases) {
        // The rule edits both words in place, so it gets copies and the table stays constant.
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
    // Being equal is not enough: 5 matches itself, but 7 does not.
    EXPECT_EQ(GcRegionSameGroup(7, 7), 0u);
    // With 0xFFFFFFFE as the second argument the answer depends on the first: 3 matches, 6 does
    // not.
    EXPECT_EQ(GcRegionSameGroup(3, 0xFFFFFFFEu), 1u);
    EXPECT_EQ(GcRegionSameGroup(6, 0xFFFFFFFEu), 0u);
    uint32_t n = 0;
    // The list comes back as a pointer with its length in n, so the copies below take exactly n
    // entries.
    const uint32_t* l = GcRegionLanguages(2, &n);
    EXPECT_EQ(std::vector<uint32_t>(l, l + n), (std::vector<uint32_t>{0, 2, 3, 4, 5, 9, 10}));
    l = GcRegionLanguages(4, &n);
    EXPECT_EQ(std::vector<uint32_t>(l, l + n), std::vector<uint32_t>{0});
    // A language in the region's list comes back unchanged, as 9 does for region 2. Language 1 is
    // missing from that list and falls back to 0, as 9 does for region 3.
    EXPECT_EQ(DistrictLanguageCheck(2, 9), 9u);
    EXPECT_EQ(DistrictLanguageCheck(2, 1), 0u);
    EXPECT_EQ(DistrictLanguageCheck(3, 9), 0u);
}

TEST(GcAccountRules, PingHistory) {
    GcAccountShutdown();
    // Starting both at 9 shows that GcGetPing writes its outputs even when the history is empty,
    // where the average must come out as 0.
    uint32_t latest = 9, average = 9;
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 0u);
    EXPECT_EQ(average, 0u);
    GcAddPing(5001);  // ignored
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 0u);
    // 5000 is the largest ping accepted, one below the value just ignored.
    GcAddPing(5000);
    GcAddPing(100);
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 100u);
    // (5000 + 100) / 2 = 2550.
    EXPECT_EQ(average, 2550u);
    for (uint32_t i = 1; i <= 10; ++i) GcAddPing(i * 10);  // the 5000 and 100 drop out
    GcGetPing(&latest, &average);
    EXPECT_EQ(latest, 100u);
    // The history holds ten samples: 10 + 20 + ... + 100 = 550, and 550 / 10 = 55. Had the earlier
    // 100 stayed as an eleventh, the average would be 59.
    EXPECT_EQ(average, 55u);
    GcAccountShutdown();
}

// The account type is the login answer's word until the logout.
TEST(GcAccountType, KeptFromTheLoginUntilTheLogout) {
    GcAccountShutdown();
    EXPECT_EQ(GcGetAccountType(), 0u);
    GcLoginAnswer a{};
    a.type = 12;
    GcAccountApplyLogin(&a);
    EXPECT_EQ(GcGetAccountType(), 12u);
    // Checked before the shutdown below, so it is the logout clear alone that resets the type.
    GcAccountLogoutClear();
    EXPECT_EQ(GcGetAccountType(), 0u);
    GcAccountShutdown();
}

TEST(GcGameHello, BytesAndPlayMessageChoice) {
    GcAccountShutdown();
    GcLoginAnswer a{};
    for (int i = 0; i < 16; ++i)
        a.sessionValue[i] = uint8_t(0xA0 + i), a.gameKey[i] = uint8_t(0x10 + i);
    // The hello takes its session value and game key from the applied login, not from its
    // arguments, so this call has to come first.
    GcAccountApplyLogin(&a);
    uint8_t hello[GC_GAME_HELLO_SIZE];
    GcMakeGameHello(0x11223344, 2, 3, 4, 0xCAFEBABE, hello);
    // u8 0; u8 5; u16 12; build 36652 = 0x8F2C; 1; a; b; c; session; key; d; e
    std::vector<uint8_t> want = {0,    5,    12,   0,    0x2C, 0x8F, 0, 0, 1, 0, 0, 0,
                                 0x44, 0x33, 0x22, 0x11, 2,    0,    0, 0, 3, 0, 0, 0};
    for (int i = 0; i < 16; ++i) want.push_back(uint8_t(0xA0 + i));
    for (int i = 0; i < 16; ++i) want.push_back(uint8_t(0x10 + i));
    // The last two words, 4 and 0xCAFEBABE, go out low byte first like the other words.
    for (uint8_t b : {4, 0, 0, 0, 0xBE, 0xBA, 0xFE, 0xCA}) want.push_back(b);
    // 24 bytes of leading fields, two 16-byte values and two closing words make 64.
    EXPECT_EQ(std::vector<uint8_t>(hello, hello + 64), want);
    GcAccountShutdown();

    // Message 37 (with the 16-byte value) when a's low five bits are 2 and
    // bit 31 is clear; 41 otherwise.
    const struct {
        uint32_t a;
        uint32_t uses;
    } cases[] = {{2, 1}, {34, 1}, {0x7FFFFFE2u, 1}, {0x80000002u, 0}, {11, 0}, {3, 0}, {0, 0}};
    // 34 is 0x22 and 0x7FFFFFE2 ends in 0xE2; both leave 2 in the low five bits. 0x80000002 leaves
    // 2 as well but fails on bit 31.
    for (const auto& c : cases) EXPECT_EQ(GcGameServerUsesValue(c.a), c.uses) << c.a;
}

TEST(GcAuthCache, ChecksOfTheCachedDataFile) {
    const char kPlain[] = "cached auth data, plain";
    // The terminating zero is left out, so the size word and the CRC cover the text alone.
    const uint32_t n = sizeof(kPlain) - 1;
    const uint32_t kCrc = 0xC9D8C6FA;  // zlib.crc32 of the plain text
    std::vector<uint8_t> packed(n + 64);
    // Goes in as the room available and comes back as the number of bytes packed.
    uint32_t packedSize = uint32_t(packed.size());
    CmpCompress(packed.data(), &packedSize, kPlain, n, nullptr, 0, 0);
    // The check refuses a file with more packed bytes than its size word states, so the good file
    // below only works if the text did not grow when packed.
    ASSERT_LE(packedSize, n);
    // Builds a cached file: the plain size and the CRC as little-endian words, then the first take
    // bytes of the packed data. Size and CRC are parameters so that each bad file can be wrong in
    // one place.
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

    // The limits are hit exactly: 7 bytes is one short of the header, 32769 is one above the
    // largest size, and packedSize - 1 states one byte less than is packed.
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
    // The result word and 64 two-byte characters: 4 + 128 = 132. The 20-character name after it
    // takes 40 bytes and ends at 172.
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
    // The address takes 24 bytes, so the last word follows at 56 + 24 = 80.
    EXPECT_EQ(offsetof(GcGameServerRecord, lastWord), 80u);
    EXPECT_EQ(sizeof(GcGameServerRecord), 84u);

    EXPECT_EQ(offsetof(GcConnectGameRecord, address), 12u);
    EXPECT_EQ(offsetof(GcConnectGameRecord, c), 36u);
    EXPECT_EQ(sizeof(GcConnectGameRecord), 48u);
    EXPECT_EQ(sizeof(GcDeleteRecord), 44u);
    EXPECT_EQ(sizeof(GcPlayRecord), 60u);
    EXPECT_EQ(sizeof(GcCharInfo), 4u + 4 + 16 + 40 + 64 + 4);
}

// The local data store of these tests: an in-memory archive as the default.
class GcStoreTest : public testing::Test {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        GcAuthRegister();
    }
    // Undoes SetUp in reverse. The default is cleared before the handle is closed, so it never
    // names a closed archive.
    void TearDown() override {
        GcAuthUnregister();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    // Returns an empty vector when the stream cannot be opened, which the tests use to see that
    // nothing was stored. The bytes are copied out before the lock is released.
    static std::vector<uint8_t> Read(FileId id, uint32_t stream) {
        std::vector<uint8_t> out;
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_READ, nullptr);
        if (!f) return out;
        uint32_t size = 0;
        const uint8_t* d = static_cast<const uint8_t*>(FileLockData(f, &size));
        out.assign(d, d + size);
        FileUnlockData(f, d);
        HandleClose(f);
        return out;
    }
    // ASSERT_NE needs a void function and leaves only this helper when it fails; the calling test
    // runs on.
    static void Write(FileId id, uint32_t stream, const std::vector<uint8_t>& bytes) {
        HFile f = FileOpenStream(nullptr, id, stream, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), uint32_t(bytes.size())), 1u);
        HandleClose(f);
    }
    // Reads a little-endian word; the caller must make sure four bytes exist at that offset. The
    // top byte is widened to unsigned first, because a byte promotes to int and a value of 0x80 or
    // more shifted by 24 would reach the sign bit.
    static uint32_t Le(const std::vector<uint8_t>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
    }
    static void PutLe(std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    }
    HArchive m_archive = nullptr;
};

// The cached auth address: stream 2 of file 2, {24-byte address, u32 seconds}.
TEST_F(GcStoreTest, CachedAuthAddressIsKeptTwelveHours) {
    ExeAddr a{};
    a.family = 2;
    a.port = 0xE817;         // 6120 in network order
    a.address = 0x0100007F;  // 127.0.0.1 in network order
    GcStoreCachedAuthAddress(&a);
    std::vector<uint8_t> rec = Read(2, 2);
    ASSERT_EQ(rec.size(), 28u);
    const std::vector<uint8_t> head = {2, 0, 0x17, 0xE8, 127, 0, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + 8), head);
    EXPECT_EQ(std::vector<uint8_t>(rec.begin() + 8, rec.begin() + 24), std::vector<uint8_t>(16));
    const uint32_t now = TimeGetSeconds();
    // The difference is unsigned, so a stored time later than now would wrap to a huge number and
    // fail too. Two seconds allow for the clock moving on during the test.
    EXPECT_LE(now - Le(rec, 24), 2u);
    EXPECT_TRUE(ExeAddrEqual(GcLoadCachedAuthAddress(), &a));

    // Twelve hours are 12 * 3600 = 43200 seconds, and that exact age still counts as fresh.
    const struct {
        uint32_t age;
        bool kept;
    } cases[] = {{0, true}, {43200, true}, {43201, false}, {1000000, false}};
    for (const auto& c : cases) {
        // Only the time word is aged; the address bytes stay valid, so a refusal can come only
        // from the age.
        PutLe(rec, 24, TimeGetSeconds() - c.age);
        Write(2, 2, rec);
        // A refused record gives a pointer to an address whose host and port are zero, not a null
        // pointer, so the result is read without a check.
        const ExeAddr* got = GcLoadCachedAuthAddress();
        EXPECT_EQ(got->address, c.kept ? a.address : 0u) << c.age;
        EXPECT_EQ(got->port, c.kept ? a.port : 0u) << c.age;
    }
    // A short record is no address.
    Write(2, 2, std::vector<uint8_t>(rec.begin(), rec.begin() + 27));
    EXPECT_EQ(GcLoadCachedAuthAddress()->address, 0u);
}

TEST_F(GcStoreTest, MachineIdRecordFollowsTheComputerName) {
    uint8_t first[16];
    GcMachineIdCompute(first);
    std::vector<uint8_t> rec = Read(2, 1);
    if (std::vector<uint8_t>(first, first + 16) == std::vector<uint8_t>(16, 0)) {
        // No GUID service (the host build): zeros, and nothing stored.
        EXPECT_TRUE(rec.empty());
        return;
    }
    ASSERT_EQ(rec.size(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(rec.begin(), rec.begin() + 16),
              std::vector<uint8_t>(first, first + 16));
    // The record is the 16-byte id, a count at 16 that starts at 1, and a hash at 20 that ties it
    // to the computer name.
    EXPECT_EQ(Le(rec, 16), 1u);
    const uint32_t hash = Le(rec, 20);

    // The same computer: the stored id, the record untouched.
    uint8_t again[16];
    GcMachineIdCompute(again);
    EXPECT_EQ(std::memcmp(again, first, 16), 0);
    EXPECT_EQ(Read(2, 1), rec);

    // Another computer name: a new id twice more, then the stored one stays.
    std::vector<uint8_t> prev(first, first + 16);
    // Each round plants a foreign hash and computes again. Rounds 1 and 2 find counts 1 and 2,
    // make a new id, raise the count and write the real hash back. Round 3 finds count 3 and
    // returns the stored id, leaving even the foreign hash in place.
    for (uint32_t uses = 1; uses <= 3; ++uses) {
        std::vector<uint8_t> moved = Read(2, 1);
        // XOR with a non-zero value always gives a different hash, whatever the computer is
        // called.
        PutLe(moved, 20, hash ^ 0x5A5A);
        Write(2, 1, moved);
        uint8_t id[16];
        GcMachineIdCompute(id);
        const std::vector<uint8_t> now = Read(2, 1);
        if (uses < 3) {
            EXPECT_NE(std::vector<uint8_t>(id, id + 16), prev) << uses;
            EXPECT_EQ(Le(now, 16), uses + 1) << uses;
            EXPECT_EQ(Le(now, 20), hash) << uses;
        } else {
            EXPECT_EQ(std::vector<uint8_t>(id, id + 16), prev);
            EXPECT_EQ(now, moved);  // kept as it stands
        }
        prev.assign(id, id + 16);
    }
}

TEST_F(GcStoreTest, TheProcessKeepsTheMachineIdItComputedFirst) {
    const uint8_t* id = GcGetMachineId();
    // The bytes are copied because the pointer may show the same storage later; comparing pointers
    // alone would miss a change of its contents.
    const std::vector<uint8_t> first(id, id + 16);
    // Whatever the stored record says later, the process keeps its id.
    std::vector<uint8_t> other(24, 0x77);
    Write(2, 1, other);
    const uint8_t* again = GcGetMachineId();
    EXPECT_EQ(std::vector<uint8_t>(again, again + 16), first);
    EXPECT_EQ(again, id);
}

TEST(GcRecords, LayoutsOfTheAccountAndStoreRecords) {
    // After the u32 result: names of 64 and 20 characters, u64 sets on
    // 4-byte boundaries, the catalogue's arrays of 128.
    EXPECT_EQ(offsetof(GcCreateAccountRecord, access), 4u);
    // 4 + 8 + 8 = 20: the two u64 sets follow the result without padding, which natural 8-byte
    // alignment would have put before the first.
    EXPECT_EQ(offsetof(GcCreateAccountRecord, account), 20u);
    EXPECT_EQ(sizeof(GcCreateAccountRecord), 148u);
    EXPECT_EQ(sizeof(GcChangeNameRecord), 4u + 128 + 128);
    EXPECT_EQ(sizeof(GcAccountNameRecord), 132u);
    // 56 bytes are a text of 28 two-byte characters, terminator included.
    EXPECT_EQ(offsetof(GcAddressRecord, s3), 4u + 56 + 56);
    EXPECT_EQ(offsetof(GcAddressRecord, s7), 4u + 56 + 56 + 64 + 64 + 24 + 56);
    EXPECT_EQ(sizeof(GcAddressRecord), 4u + 2 * (28 + 28 + 32 + 32 + 12 + 28 + 28));
    EXPECT_EQ(sizeof(GcPairsRecord), 4u + 4 + 4 + 64);
    EXPECT_EQ(offsetof(GcDistrictRecord, total), 16u);
    // The 44 bytes are eleven u32 counts, for district indices 0 to 10.
    EXPECT_EQ(sizeof(GcDistrictRecord), 20u + 44);
    EXPECT_EQ(offsetof(GcCreateCharacterRecord, name), 8u);
    EXPECT_EQ(sizeof(GcCreateCharacterRecord), 8u + 40 + 64);
    EXPECT_EQ(offsetof(GcRenameRecord, oldName), 44u);
    EXPECT_EQ(offsetof(GcFriendRecord, first), 8u);
    EXPECT_EQ(sizeof(GcFriendRecord), 88u);
    EXPECT_EQ(offsetof(GcCatalogRecord, count), 12u);
    EXPECT_EQ(offsetof(GcCatalogRecord, word), 16u);
    // The arrays lie one after another, not entry by entry: 128 words take 512 bytes, then each
    // block array takes 128 * 16 = 2048.
    EXPECT_EQ(offsetof(GcCatalogRecord, block1), 16u + 512);
    EXPECT_EQ(offsetof(GcCatalogRecord, block2), 16u + 512 + 2048);
    EXPECT_EQ(offsetof(GcCatalogRecord, text), 16u + 512 + 3 * 2048);
    EXPECT_EQ(sizeof(GcCatalogRecord), 16u + 512 + 3 * 2048 + 128 * 32);
    EXPECT_EQ(sizeof(GcStoreWordsRecord), 36u);
    EXPECT_EQ(offsetof(GcPhoneConfirmRecord, s2), 20u);
    EXPECT_EQ(sizeof(GcPhoneConfirmRecord), 12u + 8 + 40 + 32);
    EXPECT_EQ(offsetof(GcCheckoutRecord, count), 36u);
    EXPECT_EQ(offsetof(GcCheckoutRecord, second), 40u);
    EXPECT_EQ(sizeof(GcCheckoutRecord), 40u + 128);
    EXPECT_EQ(sizeof(GcNoticeRecord), 40u + 16);
    EXPECT_EQ(sizeof(GcNamePairRecord), 84u);
    EXPECT_EQ(sizeof(GcTextRecord), 8u + 2048);
}

TEST(GcStoreRules, StoreWordsExpiryAndClearTail) {
    // Answer 30's words 1..8 with w6 = 2.5f (0x40200000): kept as w1, w3,
    // w2, w4, w5, -2.5f (0xC0200000), w7, w8.
    uint8_t in[32];
    const uint32_t w[8] = {1, 2, 3, 4, 5, 0x40200000, 7, 8};
    // Written byte by byte, so the answer is little-endian whatever the host's own order.
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 4; ++b) in[4 * i + b] = uint8_t(w[i] >> (8 * b));
    uint32_t out[8];
    GcStoreWordsFromAnswer(in, out);
    const uint32_t want[8] = {1, 3, 2, 4, 5, 0xC0200000, 7, 8};
    // Compared as bits: negating the float changes only its top bit, 0x40200000 to 0xC0200000.
    EXPECT_EQ(std::memcmp(out, want, sizeof(want)), 0);

    // A zero is added only when exactly one character stands before the slash. With nothing before
    // it, or with no slash at all, the text passes through unchanged.
    const struct {
        const char16_t* in;
        const char16_t* out;
    } expiry[] = {{u"1/29", u"01/29"}, {u"12/29", u"12/29"}, {u"/29", u"/29"},
                  {u"1", u"1"},        {u"", u""},           {u"9/2029", u"09/2029"}};
    for (const auto& c : expiry) {
        // Just large enough for the longest result here: "09/2029" is seven characters and a
        // terminator.
        char16_t got[8];
        GcStoreFixExpiry(c.in, got);
        EXPECT_EQ(std::u16string(got), std::u16string(c.out));
    }
    // The result is the index where the last two characters start: 16 - 2 = 14. Texts of two
    // characters or fewer give 0, so an empty one does not wrap below zero.
    EXPECT_EQ(GcStoreCardTail(u"4111222233334444"), 14u);
    EXPECT_EQ(GcStoreCardTail(u"12"), 0u);
    EXPECT_EQ(GcStoreCardTail(u""), 0u);
}
