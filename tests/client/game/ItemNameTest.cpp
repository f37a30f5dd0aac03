// Item display names and money texts, read back through an encoder that keeps
// the literal each text was asked with.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>

#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

// Holds just the latest literal, because each encoder call overwrites it. A test must read it
// before asking for another text.
std::u16string g_itemNameLiteral;
uint32_t g_itemNameTextId = 0;
// The tests compare this array's address, not its letters, so a match shows that the encoder's own
// result was handed through unchanged.
const char16_t kItemNameResult[] = u"x";

ConstEncodedText pItemNameEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    g_itemNameTextId = textId;
    // Expects exactly one parameter, with tag 7 and a non-null string. Any other shape becomes
    // "?", which no expected name equals, so a wrong call fails at the literal comparison.
    g_itemNameLiteral =
        count == 1 && params[0].tag == 7 && params[0].string ? params[0].string : u"?";
    return kItemNameResult;
}

class ItemNameTest : public testing::Test {
protected:
    void SetUp() override {
        ConstTextServices services{pItemNameEncode, nullptr};
        ConstTextSetServices(&services);
        ItCliItemInfo info{};
        info.id = 7;
        info.quantity = 5;
        ItCliItemSet(&info);
    }
    void TearDown() override {
        ConstTextSetServices(nullptr);
        ItemNameShutdown();
        ItCliShutdown();
    }
};

// The money texts as the local world words them, expanded by a stand-in of
// the text store: "%num1%" a number, "%str1%" a nested text.
std::deque<std::u16string>& MoneyTexts() {
    // A deque leaves its existing elements in place on push_back, so pointers from earlier calls
    // stay valid while a nested text is built from them. A vector could move the strings when it
    // grows.
    static std::deque<std::u16string> texts;
    return texts;
}
ConstEncodedText pMoneyEncode(uint32_t textId, const ConstTextParam* params, uint32_t count) {
    const std::map<uint32_t, std::u16string> wording = {{2498, u"%num1%"},
                                                        {2499, u"%str1%,00%num1%"},
                                                        {2500, u"%str1%,0%num1%"},
                                                        {2501, u"%str1%,%num1%"}};
    const auto found = wording.find(textId);
    if (found == wording.end()) return u"?";
    std::u16string out = found->second;
    for (uint32_t i = 0; i < count; ++i) {
        // Every tag except 1 selects the text placeholder, but only tag 10 supplies a value;
        // another tag would erase the placeholder.
        const std::u16string key = params[i].tag == 1 ? u"%num1%" : u"%str1%";
        std::u16string value;
        if (params[i].tag == 1)
            for (char c : std::to_string(params[i].number)) value.push_back(char16_t(c));
        else if (params[i].tag == 10 && params[i].text)
            value = params[i].text;
        const size_t at = out.find(key);
        if (at != std::u16string::npos) out.replace(at, key.size(), value);
    }
    MoneyTexts().push_back(out);
    return MoneyTexts().back().c_str();
}

TEST_F(ItemNameTest, MoneyIsGroupedByThousands) {
    ConstTextServices services{pMoneyEncode, nullptr};
    ConstTextSetServices(&services);
    // 1005 needs wording 2499 ("1" + ",00" + "5") and 1050 needs 2500 ("1" + ",0" + "50"). 1000007
    // nests twice: "1", "1,000", "1,000,007". The last row is the largest 32-bit amount.
    const struct {
        uint32_t amount;
        const char16_t* text;
    } cases[] = {{0, u"0"},
                 {999, u"999"},
                 {1000, u"1,000"},
                 {1005, u"1,005"},
                 {1050, u"1,050"},
                 {12345, u"12,345"},
                 {1000007, u"1,000,007"},
                 {1234567, u"1,234,567"},
                 {4294967295u, u"4,294,967,295"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(ItemNameFormatMoney(c.amount, 0)), c.text) << c.amount;
    // Cleared only after the last comparison, since the returned texts point into this deque.
    MoneyTexts().clear();
}

TEST_F(ItemNameTest, NameCarriesTheQuantityOnlyWhenAsked) {
    ItemNameSet(7, u"Iron Ingot");
    // The stored item has quantity 5, yet asking with 1 or 0 gives no number, so the quantity
    // passed in decides. Flags 1 leave the number out even for 5.
    const struct {
        uint32_t flags, quantity;
        const char16_t* text;
    } cases[] = {{1, 5, u"Iron Ingot"},
                 {1027, 5, u"5 Iron Ingot"},
                 {1027, 1, u"Iron Ingot"},
                 {1027, 0, u"Iron Ingot"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ItCliItemGetName(7, c.flags, c.quantity), kItemNameResult);
        EXPECT_EQ(g_itemNameLiteral, c.text) << c.flags << " " << c.quantity;
    }
    // A null name removes the kept one, and the name falls back to "Item".
    ItemNameSet(7, nullptr);
    ItCliItemGetName(7, 1, 0);
    EXPECT_EQ(g_itemNameLiteral, u"Item");
}

TEST_F(ItemNameTest, UnknownItemHasNoName) {
    // Reset because the global outlives each test; still zero afterwards, it shows that no text
    // was asked for.
    g_itemNameTextId = 0;
    EXPECT_EQ(ItCliItemGetName(8, 1, 0), nullptr);
    EXPECT_EQ(g_itemNameTextId, 0u);
}

TEST_F(ItemNameTest, LongNamesAreCut) {
    const std::u16string longName(100, u'a');
    ItemNameSet(7, longName.c_str());
    ItCliItemGetName(7, 1, 0);
    EXPECT_EQ(g_itemNameLiteral, std::u16string(ITEM_NAME_CHARS, u'a'));
}

}  // namespace
