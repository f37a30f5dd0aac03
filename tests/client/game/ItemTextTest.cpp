// Item texts for tooltips, read back through an encoder that keeps the
// literal each text was asked with, and the account's storage pane count.
#include <gtest/gtest.h>

#include <string>

#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ItemText.h"

namespace {

std::u16string g_itemTextLiteral;
const char16_t kItemTextResult[] = u"t";

// Text id and tag are ignored, so names and descriptions both land in the same literal and the
// later call wins.
ConstEncodedText pItemTextEncode(uint32_t, const ConstTextParam* params, uint32_t count) {
    g_itemTextLiteral = count == 1 && params[0].string ? params[0].string : u"?";
    return kItemTextResult;
}

class ItemTextTest : public testing::Test {
protected:
    void SetUp() override {
        // Static, so the pointer handed over stays valid after SetUp returns.
        static const ConstTextServices services{pItemTextEncode, nullptr};
        ConstTextSetServices(&services);
        ItCliItemInfo info{};
        info.id = 9;
        info.quantity = 3;
        ItCliItemSet(&info);
        ItemNameSet(9, u"Bolt");
    }
    void TearDown() override {
        ConstTextSetServices(nullptr);
        ItemTextShutdown();
        ItemNameShutdown();
        ItCliShutdown();
    }
};

TEST_F(ItemTextTest, TextsGiveTheNameAndTheKeptDescription) {
    // The two start with opposite values: the name must become set and the description must be
    // actively cleared, not just left alone.
    ConstEncodedText name = nullptr, description = kItemTextResult;
    EXPECT_EQ(ItCliItemGetTexts(9, 255, 0, 20, &name, &description), 1u);
    EXPECT_EQ(name, kItemTextResult);
    EXPECT_EQ(description, nullptr);  // none kept
    ItemTextSetDescription(9, u"Heavy");
    EXPECT_EQ(ItCliItemGetNameAndDescription(9, 255, 0, &name, &description), 1u);
    EXPECT_EQ(description, kItemTextResult);
    // The literal is the description, not "Bolt", so the description is encoded after the name.
    EXPECT_EQ(g_itemTextLiteral, u"Heavy");
    // The description pointer may be null.
    EXPECT_EQ(ItCliItemGetTexts(9, 255, 0, 0, &name, nullptr), 1u);
    // An unknown item gives nothing.
    EXPECT_EQ(ItCliItemGetTexts(10, 255, 0, 0, &name, &description), 0u);
    // Both variables still held results from the calls above, so null here means the failed lookup
    // cleared them.
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(description, nullptr);
    EXPECT_EQ(ItCliItemGetDescription(10, 255, 0), nullptr);
}

TEST_F(ItemTextTest, LongDescriptionsAreCutAndEmptyOnesForgotten) {
    // The temporary string ends with this statement, so the check below depends on what the client
    // kept. Of the 50 extra characters none may remain.
    ItemTextSetDescription(9, std::u16string(ITEM_DESCRIPTION_CHARS + 50, u'd').c_str());
    ASSERT_NE(ItCliItemGetDescription(9, 255, 0), nullptr);
    EXPECT_EQ(g_itemTextLiteral, std::u16string(ITEM_DESCRIPTION_CHARS, u'd'));
    // An empty text removes the long description set above instead of being kept as an empty one.
    ItemTextSetDescription(9, u"");
    EXPECT_EQ(ItCliItemGetDescription(9, 255, 0), nullptr);
}

TEST_F(ItemTextTest, ControlWordsOfServerTextsAreDropped) {
    // Words 1-9 end or mark parts of an encoded text: a literal cannot hold them.
    const char16_t name[] = {u'A', 1, u'x', 9, u'\n', u'B', 0};
    // Words 1 and 9 are dropped while their neighbours stay. The line break is 10, just past the
    // dropped range, so the result is "Ax", a line break and "B".
    ItemTextSetDescription(9, name);
    ASSERT_NE(ItCliItemGetDescription(9, 255, 0), nullptr);
    EXPECT_EQ(g_itemTextLiteral, u"Ax\nB");
    // Names go through the same filtering as descriptions.
    ItemNameSet(9, name);
    ItCliItemGetName(9, 255, 0);
    EXPECT_EQ(g_itemTextLiteral, u"Ax\nB");
    // Only control words: nothing is kept, the description is gone.
    const char16_t junk[] = {2, 3, 0};
    // Both words are dropped, which leaves an empty text, and that counts as removing the
    // description.
    ItemTextSetDescription(9, junk);
    EXPECT_EQ(ItCliItemGetDescription(9, 255, 0), nullptr);
}

TEST_F(ItemTextTest, PvpIndexPastTheTableGivesNoTexts) {
    // Both start non-null so that the null checks at the end can tell cleared outputs from
    // untouched ones.
    ConstEncodedText name = kItemTextResult, description = kItemTextResult;
    EXPECT_EQ(ItCliPvpItemGetTexts(340, 255, &name, &description), 0u);
    EXPECT_EQ(AcctCliUnlockGetTexts(5000, 95, &name, &description), 0u);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(description, nullptr);
}

TEST_F(ItemTextTest, StoragePaneCountIsKeptUpToNine) {
    const struct {
        uint32_t given, kept;
    } cases[] = {{0, 0}, {1, 1}, {9, 9}, {10, 9}, {0xFFFFFFFFu, 9}};
    // Counts above nine are lowered to nine, not wrapped: 10 and the largest 32-bit value both
    // read back as 9.
    for (const auto& c : cases) {
        ItCliSetStoragePaneCount(c.given);
        EXPECT_EQ(ItCliGetStoragePaneCount(), c.kept) << c.given;
    }
    // The last case left the count at 9, so the zero comes from the shutdown. TearDown shuts the
    // texts down a second time, so repeating the call has to work.
    ItemTextShutdown();
    EXPECT_EQ(ItCliGetStoragePaneCount(), 0u);
}

}  // namespace
