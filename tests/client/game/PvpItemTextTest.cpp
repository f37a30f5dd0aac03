// The PvP tables read by the creation window: an item's attribute
// requirement and an upgrade's texts, from a table file made here.
#include <gtest/gtest.h>

#include "ConstTableFixture.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/game/ItemText.h"

namespace {

const char16_t kPvpTextResult[] = u"n";
uint32_t g_pvpTextAsked = 0;

ConstEncodedText pPvpTextEncode(uint32_t id, const ConstTextParam*, uint32_t) {
    g_pvpTextAsked = id;
    return kPvpTextResult;
}

class PvpItemTextTest : public testing::Test {
protected:
    void SetUp() override {
        static const ConstTextServices services{pPvpTextEncode, nullptr};
        ConstTextSetServices(&services);
        ConstTableReset();
        // Pool: a damage modifier, then code 0x279 with attribute 0x123 and rank 9
        // ((0x279 << 20) | (0x123 << 8) | 9 = 0x27912309), then another 0x279.
        TableChunk pool = {"PVPM", 1, 3, {0x10000007u, 0x27912309u, 0x27900105u}};
        TableChunk items = ZeroTable("PVPI", 9, 340);
        items.words[5 * 9 + 7] = 3;  // item 5: all three, the first 0x279 counts
        items.words[5 * 9 + 8] = 0;
        items.words[6 * 9 + 7] = 1;  // item 6: the damage modifier only
        items.words[6 * 9 + 8] = 0;
        TableChunk upgrades = ZeroTable("PVPU", 10, 390);
        upgrades.words[12 * 10 + 1] = 7012;  // upgrade 12's name text
        const std::vector<uint8_t> file = MakeTableFile({pool, items, upgrades});
        ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    }
    void TearDown() override {
        ConstTableReset();
        ConstTextSetServices(nullptr);
        ItemTextShutdown();
    }
};

TEST_F(PvpItemTextTest, RequirementComesFromTheFirstAttributeModifier) {
    struct Case {
        uint32_t index, found, attribute, value;
    } cases[] = {{5, 1, 0x123, 9}, {6, 0, 0, 0}, {7, 0, 0, 0}, {340, 0, 0, 0}};
    for (const Case& c : cases) {
        uint32_t attribute = 77, value = 77;
        EXPECT_EQ(ItCliPvpItemGetRequirement(c.index, &attribute, &value), c.found) << c.index;
        EXPECT_EQ(attribute, c.attribute) << c.index;
        EXPECT_EQ(value, c.value) << c.index;
    }
}

TEST_F(PvpItemTextTest, UpgradeTextsNameTheRow) {
    ConstEncodedText name = nullptr, description = kPvpTextResult;
    EXPECT_EQ(AcctCliUpgradeGetTexts(12, 0, &name, &description), 1u);
    EXPECT_EQ(name, kPvpTextResult);
    EXPECT_EQ(g_pvpTextAsked, 7012u);
    EXPECT_EQ(description, nullptr);
    // A row without a name, and an index past the table.
    EXPECT_EQ(AcctCliUpgradeGetTexts(13, 0, &name, &description), 0u);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(AcctCliUpgradeGetTexts(390, 0, &name, nullptr), 0u);
}

}  // namespace
