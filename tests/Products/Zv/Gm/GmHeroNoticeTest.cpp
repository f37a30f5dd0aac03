// The hero notices in chat: attribute points waiting (at least 10 free and
// more than half the other count), hero 16's notice on its maps, and at the
// view's start in an explorable area a hero without skills or weapon.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmHeroNotice.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "client/game/ItCli.h"
#include "client/game/MsCli.h"

namespace {

using Line = std::pair<uint32_t, std::u16string>;
// The chat lines seen so far, each as the event's first word and its encoded text. They pile up
// over calls, so the tests clear them before each new check.
std::vector<Line>& HeroLines() {
    static std::vector<Line> lines;
    return lines;
}

// The second hero in the start test uses each of these agent and inventory ids plus one.
constexpr uint32_t kHeroAgent = 51, kHeroInventory = 61, kHeroNameText = 7016;

// Fixture that supplies what a notice is made from: hero names from a constant table, key names
// from a text service, and an empty key map. The expected lines are built by the helpers below
// with the same text encoder, so whole encoded strings are compared.
class GmHeroNoticeTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        HeroLines().clear();
        // Keeps chat lines only and copies the text, so a line can still be compared after the
        // call that sent it has returned.
        GameSetBroadcast([](uint32_t code, uintptr_t w0, uintptr_t w1) {
            if (code == COMM_EVENT_LINE)
                HeroLines().emplace_back(uint32_t(w0), reinterpret_cast<const char16_t*>(w1));
        });
        // Heroes named by their table rows; every input code named "<code>".
        TableChunk heroes = ZeroTable("HERO", 6, 38);
        // A row has 6 words and word 3 holds the name's text id: hero 16 is at 16 * 6 + 3 = 99.
        // The 38 rows cover ids 0 to 37.
        heroes.words[16 * 6 + 3] = kHeroNameText;
        heroes.words[5 * 6 + 3] = kHeroNameText + 1;
        const std::vector<uint8_t> table =
            MakeTableFile({heroes, ZeroTable("KEYN", 1, CONST_KEY_INPUT_CODES)});
        ASSERT_EQ(ConstTableLoad(table.data(), uint32_t(table.size())), 1u);
        // Static, so the address handed over below stays valid after SetUp returns.
        static const ConstTextServices services = {
            nullptr, [](uint32_t code) -> ConstEncodedText {
                // Writes the code as three digits with leading zeros: 143 becomes "<143>" and 42
                // becomes "<042>". Key() must build the same form, or no expected line would
                // match.
                const std::u16string n = u"<" + std::u16string(1, char16_t(u'0' + code / 100)) +
                                         char16_t(u'0' + code / 10 % 10) +
                                         char16_t(u'0' + code % 10) + u">";
                return TextEncodeFmt(8, TEXT_PARAM_STR1, n.c_str(), TEXT_PARAM_END);
            }};
        ConstTextSetServices(&services);
        // The index is the key and the entry its action. An all-zero map binds neither 143 nor
        // 139, so a test starts from the fallback names.
        uint32_t map[FR_KEY_COUNT] = {};
        FrSetKeyMap(FR_KEY_COUNT, map);
    }
    // The services and the broadcast hook are cleared first, so neither is called while the
    // clients shut down.
    void TearDown() override {
        ConstTextSetServices(nullptr);
        GameSetBroadcast(nullptr);
        ItCliShutdown();
        MsCliShutdown();
        CharCliShutdown();
        ConstTableReset();
        CommCliClearCache();
        ControlTextTest::TearDown();
    }
    // Type 0 serves as an outpost and type 1 as an explorable area in these tests.
    static void Instance(uint32_t type, uint32_t mapFlags) {
        MsCliInstance i{};
        i.type = type;
        i.mapId = 120;
        i.mapFlags = mapFlags;
        MsCliSetInstance(&i);
    }
    static std::u16string Key(const char16_t* digits) {
        return TextEncodeFmt(8, TEXT_PARAM_STR1, (u"<" + std::u16string(digits) + u">").c_str(),
                             TEXT_PARAM_END);
    }
    // Text 1643 {hero's name, words}.
    static std::u16string HeroLine(uint32_t nameText, const std::u16string& words) {
        return TextEncodeFmt(1643, TEXT_PARAM_TEXT1, TextEncodeId(nameText), TEXT_PARAM_TEXT2,
                             words.c_str(), TEXT_PARAM_END);
    }
    static std::u16string Points(uint32_t free, const std::u16string& key) {
        return TextEncodeFmt(56362, TEXT_PARAM_NUM1, free, TEXT_PARAM_TEXT1, key.c_str(),
                             TEXT_PARAM_END);
    }
};

TEST_F(GmHeroNoticeTest, FreeAttributePointsAreNoticedFromTenAndMoreThanHalf) {
    // With no map flags hero 16's own notice stays out, so a line seen here can only be about
    // attribute points.
    Instance(0, 0);
    // A notice needs free >= 10 and 2 * free > other. For 40 and 79, 80 > 79 holds; for 10 and 20,
    // 20 > 20 does not.
    struct Case {
        uint32_t free, other;
        bool notice;
    } const cases[] = {
        {10, 19, true},   // 20 > 19
        {10, 20, false},  // exactly half
        {9, 0, false},    // fewer than 10
        {40, 79, true},
    };
    for (const Case& c : cases) {
        HeroLines().clear();
        CharCliAttributeSetPoints(kHeroAgent, c.free, c.other);
        GmHeroNotices(16, kHeroAgent);
        if (!c.notice) {
            EXPECT_TRUE(HeroLines().empty()) << c.free << "/" << c.other;
            continue;
        }
        ASSERT_EQ(HeroLines().size(), 1u) << c.free << "/" << c.other;
        // Notices spoken in a hero's name come with 11 as first word; the map notice in the next
        // test comes with 10.
        EXPECT_EQ(HeroLines()[0].first, 11u);
        // No key bound to action 143: the name of input code 143.
        EXPECT_EQ(HeroLines()[0].second, HeroLine(kHeroNameText, Points(c.free, Key(u"143"))));
    }
    // The first key bound to action 143 is named.
    uint32_t map[FR_KEY_COUNT] = {};
    // Two keys share the action, and the lower one, 42, is the one the notice names.
    map[42] = 143;
    map[57] = 143;
    FrSetKeyMap(FR_KEY_COUNT, map);
    HeroLines().clear();
    CharCliAttributeSetPoints(kHeroAgent, 12, 0);
    GmHeroNotices(16, kHeroAgent);
    ASSERT_EQ(HeroLines().size(), 1u);
    EXPECT_EQ(HeroLines()[0].second, HeroLine(kHeroNameText, Points(12, Key(u"042"))));
    // Hero ids from the server outside 1-37 are ignored.
    HeroLines().clear();
    // 12 free points are still set for this agent, so only the hero id can hold the notice back.
    // 38 is the first id past the table's rows.
    GmHeroNotices(38, kHeroAgent);
    GmHeroNotices(0, kHeroAgent);
    EXPECT_TRUE(HeroLines().empty());
}

TEST_F(GmHeroNoticeTest, HeroSixteenIsNoticedOnMapsWithItsFlag) {
    const std::u16string line =
        TextEncodeFmt(82876, TEXT_PARAM_TEXT1, TextEncodeId(82779), TEXT_PARAM_END);
    // The added low bit shows that the flag 0x40000 is tested on its own, not as the whole value.
    // The neighbouring bit 0x20000 below brings no notice.
    Instance(1, 0x40000 | 0x1);
    GmHeroNotices(16, kHeroAgent);
    // Hero 5 on the same map adds nothing, so the single line must be hero 16's.
    GmHeroNotices(5, kHeroAgent);
    ASSERT_EQ(HeroLines().size(), 1u);
    EXPECT_EQ(HeroLines()[0], Line(10, line));
    HeroLines().clear();
    Instance(1, 0x20000);
    GmHeroNotices(16, kHeroAgent);
    EXPECT_TRUE(HeroLines().empty());
}

TEST_F(GmHeroNoticeTest, AtTheStartHeroesWithoutSkillsOrWeaponAreNoticedInExplorableAreas) {
    // Hero 5 has neither; hero 16 has a skill in slot 3 and an item in slot 0.
    const CharCliActiveHero bare{5, kHeroAgent, kHeroInventory, 0, 0, 0, {}};
    // This hero gets the next agent and inventory ids, so each hero's skills and items are looked
    // up apart from the other's.
    const CharCliActiveHero ready{16, kHeroAgent + 1, kHeroInventory + 1, 0, 0, 0, {}};
    CharCliHeroSetActive(&bare);
    CharCliHeroSetActive(&ready);
    CharCliSkillbarCreate(kHeroAgent);
    CharCliSkillbarCreate(kHeroAgent + 1);
    const CharCliSkillSlot skill{0, 0, 0, 17, 0};
    // One skill in a single slot, with the others left empty, is enough for the hero to count as
    // having skills.
    CharCliSkillbarFill(kHeroAgent + 1, 3, &skill);
    ItCliInventorySet(kHeroInventory, 0);
    ItCliInventorySet(kHeroInventory + 1, 0);
    ItCliItemInfo sword{};
    sword.id = 0x31;
    sword.quantity = 1;
    sword.complete = 1;
    ItCliItemSet(&sword);
    ItCliItemEquip(kHeroInventory + 1, 0x31, 0, 1);
    uint32_t map[FR_KEY_COUNT] = {};
    // Key 9 is bound to action 139 while 143 stays unbound, so one expected line names a key and
    // the other falls back to the input code.
    map[9] = 139;
    FrSetKeyMap(FR_KEY_COUNT, map);

    Instance(0, 0);
    GmHeroStartNotices();
    EXPECT_TRUE(HeroLines().empty()) << "an outpost has no start notices";
    Instance(1, 0);
    GmHeroStartNotices();
    // Both lines bear hero 5's name, text 7017, and their order is part of the check. Hero 16 has
    // a skill and a weapon and gets no line.
    const std::vector<Line> want = {
        {11, HeroLine(kHeroNameText + 1,
                      TextEncodeFmt(56560, TEXT_PARAM_TEXT1, Key(u"143").c_str(), TEXT_PARAM_END))},
        {11, HeroLine(kHeroNameText + 1,
                      TextEncodeFmt(56561, TEXT_PARAM_TEXT1, Key(u"009").c_str(), TEXT_PARAM_END))},
    };
    EXPECT_EQ(HeroLines(), want);
    // Points waiting are noticed at the start too.
    HeroLines().clear();
    // 15 free points against 0 meet the rule for agent 52, which is hero 16.
    CharCliAttributeSetPoints(kHeroAgent + 1, 15, 0);
    GmHeroStartNotices();
    // The start notices are not remembered between calls: hero 5's two lines come again, and hero
    // 16's points follow as the third.
    ASSERT_EQ(HeroLines().size(), 3u);
    EXPECT_EQ(HeroLines()[2], Line(11, HeroLine(kHeroNameText, Points(15, Key(u"143")))));
}

}  // namespace
