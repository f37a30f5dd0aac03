// The character summary's three byte forms, its refusals (over 64 bytes, over
// five components, unreadable bytes) and the defaults they leave, encoding
// back, the component and guild key queries, and the update's change test.

#include "Products/Zv/Ui/UiChSummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../../../FuzzSeed.h"
#include "../../../client/game/ConstTableFixture.h"
#include "client/game/ConstTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

void pPut16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void pPut32(Bytes& b, uint32_t v) {
    pPut16(b, v & 0xFFFF);
    pPut16(b, v >> 16);
}

// A summary in the codec's version-6 layout, written here byte by byte:
// version, 0, u16 map, u32 location, u32 appearance, 16-byte guild key, u32
// bits {campaign 4, level 5, PvP 1, secondary 4, flag 1}, u8 count, four zero
// bytes, then {u16 id, u16 value, u8 dye} per component.
struct Fixture {
    uint32_t map = 0x0123, location = 0xCAFEBABE, appearance = 0xA8688D2B;  // profession 6
    uint8_t key[16] = {};
    uint32_t campaign = 3, level = 20, pvp = 1, secondary = 9, flag = 1;
    uint32_t count = 2;
    Bytes Write() const {
        Bytes b = {6, 0};
        pPut16(b, map);
        pPut32(b, location);
        pPut32(b, appearance);
        b.insert(b.end(), key, key + 16);
        pPut32(b, campaign | level << 4 | pvp << 9 | secondary << 10 | flag << 14);
        b.push_back(uint8_t(count));
        pPut32(b, 0);
        for (uint32_t i = 0; i < count; ++i) {
            pPut16(b, 0x1000 + i);
            pPut16(b, 0x2000 + i);
            b.push_back(uint8_t(0x30 + i));
        }
        return b;
    }
};

class UiChSummaryTest : public ::testing::Test {
protected:
    void SetUp() override { UiChSummaryInit(&s); }
    void TearDown() override {
        UiChSummaryShutdown(&s);
        ConstTableReset();
    }
    uint32_t Parse(const Bytes& b, uint32_t* converted = nullptr) {
        return UiChSummaryParse(&s, uint32_t(b.size()), b.data(), converted);
    }
    UiChSummary s;
};

TEST_F(UiChSummaryTest, AFreshSummaryHasTheDefaults) {
    EXPECT_EQ(s.campaign, 1u);
    EXPECT_EQ(s.level, 0u);
    EXPECT_EQ(s.mapId, 0u);
    EXPECT_EQ(s.locationCode, 0x6E657762u);  // 'b' 'w' 'e' 'n' in memory order
    EXPECT_EQ(std::memcmp(&s.locationCode, "bwen", 4), 0);
    EXPECT_EQ(s.components.Count(), 0u);
    EXPECT_EQ(UiChSummaryHasGuildKey(&s), 0u);
}

TEST_F(UiChSummaryTest, TheCodecFormHoldsEveryField) {
    Fixture f;
    f.key[5] = 0x77;
    uint32_t converted = 9;
    const Bytes bytes = f.Write();
    FuzzSeedWrite("UiChSummaryParseFuzz", "full", bytes.data(), bytes.size());
    const uint8_t eight[8] = {0x2B, 0x8D, 0x68, 0xA8, 1, 2, 3, 4};
    FuzzSeedWrite("UiChSummaryParseFuzz", "eight", eight, sizeof(eight));
    ASSERT_EQ(Parse(bytes, &converted), 1u);
    EXPECT_EQ(converted, 0u);
    EXPECT_EQ(s.appearance, 0xA8688D2Bu);
    EXPECT_EQ(UiChSummaryGetProfession(&s), 6u);  // bits 20-23 of the appearance
    EXPECT_EQ(s.campaign, 3u);
    EXPECT_EQ(s.level, 20u);
    EXPECT_EQ(s.mapId, 0x123u);
    EXPECT_EQ(s.locationCode, 0xCAFEBABEu);
    EXPECT_EQ(s.pvpOnly, 1u);
    EXPECT_EQ(s.secondaryProfession, 9u);
    EXPECT_EQ(s.charFlag3, 1u);
    EXPECT_EQ(UiChSummaryHasGuildKey(&s), 1u);
    uint32_t id, value, dye;
    ASSERT_EQ(UiChSummaryGetComponent(&s, 1, &id, &value, &dye), 1u);
    EXPECT_EQ(id, 0x1001u);
    EXPECT_EQ(value, 0x2001u);
    EXPECT_EQ(dye, 0x31u);
    EXPECT_EQ(UiChSummaryGetComponent(&s, 2, &id, &value, &dye), 0u);
    EXPECT_EQ(id + value + dye, 0u);
    EXPECT_DEATH(UiChSummaryGetComponent(&s, 0, nullptr, &value, &dye), "outputs missing");
    // Encoding gives back the bytes read.
    Array<uint8_t> out;
    UiChSummaryEncode(&s, &out);
    EXPECT_EQ(Bytes(out.Data(), out.Data() + out.Count()), f.Write());
    out.Free();
}

// The 8-byte and the empty form change only the appearance and the place;
// level, campaign and the rest stay as they were.
TEST_F(UiChSummaryTest, ShortFormsKeepTheOtherFields) {
    ASSERT_EQ(Parse(Fixture{}.Write()), 1u);
    const struct {
        Bytes bytes;
        uint32_t appearance;
    } cases[] = {
        {{0x2B, 0x8D, 0x68, 0xA8, 1, 2, 3, 4}, 0xA8688D2B},
        {{0}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Parse(c.bytes), 1u) << c.bytes.size();
        EXPECT_EQ(s.appearance, c.appearance);
        EXPECT_EQ(s.mapId, 0u);
        EXPECT_EQ(s.locationCode, UI_CH_LOCATION_DEFAULT);
        EXPECT_EQ(UiChSummaryHasGuildKey(&s), 0u);
        EXPECT_EQ(s.level, 20u);
        EXPECT_EQ(s.campaign, 3u);
        EXPECT_EQ(s.components.Count(), 2u);
    }
}

// Every refused form resets the summary: campaign 1, map 0, level 0.
TEST_F(UiChSummaryTest, RefusedSummariesLeaveTheDefaults) {
    Fixture six;
    six.count = 6;
    Bytes sixBytes = six.Write();
    sixBytes.resize(64);  // within the size limit, six components claimed
    Bytes longOne = Fixture{}.Write();
    longOne.resize(65, 0);
    Bytes version9 = Fixture{}.Write();
    version9[0] = 9;
    Bytes cut = Fixture{}.Write();
    cut.resize(20);
    const Bytes cases[] = {sixBytes, longOne, version9, cut, {1}, {}};
    for (const Bytes& b : cases) {
        ASSERT_EQ(Parse(Fixture{}.Write()), 1u);
        EXPECT_EQ(Parse(b), 0u) << b.size();
        EXPECT_EQ(s.campaign, 1u) << b.size();
        EXPECT_EQ(s.mapId, 0u) << b.size();
        EXPECT_EQ(s.level, 0u) << b.size();
        EXPECT_EQ(s.appearance, 0u) << b.size();
    }
}

TEST_F(UiChSummaryTest, UpdateReportsOnlyRealChanges) {
    // Map 7's row has bit 0x400 in word 4: never stored as the location.
    TableChunk maps = ZeroTable("MAPS", 31, 877);
    maps.words[7 * 31 + 4] = 0x400;
    const std::vector<uint8_t> file = MakeTableFile({maps});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);

    const uint32_t ids[2] = {11, 12}, values[2] = {21, 22}, dyes[2] = {31, 32};
    UiChSummaryState st{0, 1,   40,     0x11111111, nullptr, 0x00300000, 2,
                        2, ids, values, dyes,       4,       15,         0};
    EXPECT_EQ(UiChSummaryUpdate(&s, &st), 1u);
    EXPECT_EQ(s.mapId, 40u);
    EXPECT_EQ(s.locationCode, 0x11111111u);
    EXPECT_EQ(UiChSummaryGetProfession(&s), 3u);
    EXPECT_EQ(s.components.Count(), 2u);
    EXPECT_EQ(UiChSummaryUpdate(&s, &st), 0u);  // the same again: nothing to upload

    const uint32_t otherDyes[2] = {31, 33};
    UiChSummaryState dyed = st;
    dyed.componentDyes = otherDyes;
    EXPECT_EQ(UiChSummaryUpdate(&s, &dyed), 1u);
    EXPECT_EQ(s.components[1].dye, 33u);

    // Without the location flag the place is neither compared nor taken.
    UiChSummaryState elsewhere = dyed;
    elsewhere.updateLocation = 0;
    elsewhere.mapId = 41;
    EXPECT_EQ(UiChSummaryUpdate(&s, &elsewhere), 0u);
    elsewhere.level = 16;
    EXPECT_EQ(UiChSummaryUpdate(&s, &elsewhere), 1u);
    EXPECT_EQ(s.mapId, 40u);

    // A map with bit 0x400 changes everything but the place.
    UiChSummaryState hidden = elsewhere;
    hidden.updateLocation = 1;
    hidden.mapId = 7;
    hidden.level = 17;
    EXPECT_EQ(UiChSummaryUpdate(&s, &hidden), 1u);
    EXPECT_EQ(s.mapId, 40u);
    EXPECT_EQ(s.level, 17u);

    // A PvP-only character never keeps campaign 1.
    UiChSummaryState pvp = hidden;
    pvp.pvpOnly = 1;
    pvp.campaign = 1;
    pvp.mapId = 40;
    EXPECT_EQ(UiChSummaryUpdate(&s, &pvp), 1u);
    EXPECT_EQ(s.campaign, 0u);
    EXPECT_EQ(s.pvpOnly, 1u);
}

}  // namespace
