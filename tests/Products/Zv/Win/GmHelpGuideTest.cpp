// The help guide: which links each group lists (skill history against the
// skill bar, guilds without duplicates, map history), a group hidden while it
// has no link, the location kind texts and the search address.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Ui/UiCtlWebLink.h"
#include "Products/Zv/Win/GmHelpGuide.h"
#include "client/core/WebPage.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliQuest.h"
#include "client/game/ConstTable.h"
#include "client/game/GuCli.h"

namespace {

constexpr uint32_t kHgtAgent = 0x33;
constexpr uint32_t kHgtUrlEvent = 0x10000179;

std::vector<std::string>& pHgtOpened() {
    static std::vector<std::string> v;
    return v;
}

// Keeps every address the UI asks the browser to open.
uint32_t pHgtUrlListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == kHgtUrlEvent && w)
        pHgtOpened().emplace_back(reinterpret_cast<const char*>(w));
    return FrDefProc(msg, w, l);
}

class GmHelpGuideTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        pHgtOpened().clear();
        OsUrlSetLanguage(0);
        // Skill names: text 100 + id (word 37) reads "S<id>"; map 12 of type 0
        // named by text 40, map 30 of type 14 (no kind text) by text 41.
        TableChunk skills = ZeroTable("SKIL", 40, 3410);
        for (uint32_t s = 1; s <= 20; ++s) skills.words[s * 40 + 37] = 100 + s;
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        maps.words[12 * 31 + 29] = 40;
        maps.words[30 * 31 + 3] = 14;
        maps.words[30 * 31 + 29] = 41;
        std::vector<std::u16string> strings(77605, u"t");
        strings[3] = u"";
        strings[8] = u"%str1%";
        strings[40] = u"Ash Port";
        strings[41] = u"Deep Mine";
        strings[70139] = u"%str1% (%str2%)";
        strings[70144] = u"outpost";
        for (uint32_t s = 1; s <= 20; ++s) {
            const std::string n = "S" + std::to_string(s);
            strings[100 + s] = std::u16string(n.begin(), n.end());
        }
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, uint32_t(strings.size()));
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
        FakeFiles::Files()[u"#0"] = FileOf(strings);
        const std::vector<uint8_t> file = MakeTableFile({skills, maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        CharCliInit();
        CharCliSetControlled(kHgtAgent, 2);
        CharCliSkillbarCreate(kHgtAgent);
        HelpGuideHistoryCreate();
        m_listener = FrCreate(m_parent, 0, 9, pHgtUrlListener, 0, nullptr);
        FrSubscribe(m_listener, kHgtUrlEvent);
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        HelpGuideHistoryDestroy();
        OsUrlSetLanguage(OS_URL_LANGUAGE_INVALID);
        GuCliReset();
        CharCliShutdown();
        ConstTableReset();
        TextReleaseTempBuffers();
        ControlTest::TearDown();
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    static void Bar(uint32_t slot, uint32_t skill) {
        const CharCliSkillSlot s{0, 0, 0, skill, 0};
        CharCliSkillbarFill(kHgtAgent, slot, &s);
    }
    FrameId Open() {
        const FrameId w = Make(GmHelpGuide, 0, 400, 600);
        Settle();
        return w;
    }
    // Decodes the texts asked for and lays out and paints, three times.
    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            TextPump(40);
            Paint();
        }
    }
    static FrameId Content(FrameId w) {
        return CtlQuery7FFFFFFC(FrGetChild(w, GM_HELP_CHILD_VIEW));
    }
    // The group of a type: the groups sit in the lists in the order 5, then 0, 4, 3, 2, 1.
    static FrameId Group(FrameId w, uint32_t type) {
        const uint32_t order[6] = {1, 5, 4, 3, 2, 0};  // child id - 4 by type
        const FrameId list =
            FrGetChild(Content(w), type == 5 ? GM_HELP_CONTENT_UPPER : GM_HELP_CONTENT_LOWER);
        return CtlQuery69W(list, 4 + order[type]);
    }
    static bool GroupShown(FrameId w, uint32_t type) {
        const FrameId list =
            FrGetChild(Content(w), type == 5 ? GM_HELP_CONTENT_UPPER : GM_HELP_CONTENT_LOWER);
        return CtlQuery72W(list, FrGetChildId(Group(w, type))) != 0;
    }
    // The links of a group in list order: {kind message's argument as the link shows it}.
    static std::vector<std::u16string> Titles(FrameId w, uint32_t type) {
        const FrameId list = FrGetChild(Group(w, type), GM_HELP_GROUP_ENTRIES);
        std::vector<std::u16string> out;
        FrameId f = 0;
        uint32_t id = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &f, &id);
        while (f) {
            Array<char16_t> t;
            FrSendMsg(f, UI_WEBLINK_GET_TEXT, 0, reinterpret_cast<FrWord>(&t));
            out.emplace_back(t.Count() ? t.Data() : u"");
            t.Free();
            CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, id, &f, &id);
        }
        return out;
    }
    static std::u16string Skill(uint32_t s) {
        const std::string n = "S" + std::to_string(s);
        return std::u16string(n.begin(), n.end());
    }
    FrameId m_listener = 0;
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};

TEST(GmHelpGuideRules, LocationKindTexts) {
    struct Case {
        uint32_t type, instance, text;
    } const cases[] = {
        {0, 1, 70143},  {0, 0, 70144},  {1, 1, 70150},  {12, 0, 70151}, {2, 1, 70145},
        {2, 0, 0},      {3, 1, 70146},  {4, 0, 70147},  {4, 1, 0},      {7, 1, 70148},
        {9, 0, 70149},  {10, 0, 70152}, {11, 1, 70153}, {11, 0, 70154}, {13, 0, 70155},
        {14, 0, 0},     {15, 0, 70142}, {16, 1, 70140}, {16, 0, 70141}, {17, 1, 0},
        {18, 1, 71286}, {18, 0, 0},     {19, 0, 77604}, {20, 1, 3},     {20, 0, 3},
        {21, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GmHelpGuideLocationKindText(c.type, c.instance), c.text)
            << "type " << c.type << " instance " << c.instance;
}

TEST(GmHelpGuideRules, TheSearchAddressHoldsTheWholeEncodedQuery) {
    char base[512] = {};
    OsUrlBuild(OS_URL_KEY_WIKI, sizeof base, base);
    ASSERT_NE(base[0], 0);
    EXPECT_EQ(GmHelpGuideSearchAddress(u""), std::string(base));
    // A query goes after the wiki's folder (the start address up to its last '/').
    const std::string folder(base, std::strrchr(base, '/') + 1);
    // U+00E9 is C3 A9 in UTF-8; the blank becomes '+'.
    EXPECT_EQ(GmHelpGuideSearchAddress(u"\u00e9 a"), folder + "?search=%C3%A9+a");
    // 100 characters of three UTF-8 bytes each: 900 escaped bytes, far past 256.
    const std::u16string wide(100, u'\u4e2d');
    std::string expect = folder + "?search=";
    for (int i = 0; i < 100; ++i) expect += "%E4%B8%AD";
    EXPECT_EQ(GmHelpGuideSearchAddress(wide.c_str()), expect);
}

TEST_F(GmHelpGuideTest, RecentSkillsSkipTheBarAndStopAtTen) {
    // 15 skills noted (1 the oldest, 15 the most recent), 8 of them on the bar.
    for (uint32_t s = 1; s <= 15; ++s) HelpGuideNoteSkill(s);
    const uint32_t bar[8] = {2, 4, 6, 8, 10, 12, 14, 15};
    for (uint32_t slot = 0; slot < 8; ++slot) Bar(slot, bar[slot]);
    FrameId w = Open();
    EXPECT_EQ(Titles(w, 3), (std::vector<std::u16string>{Skill(13), Skill(11), Skill(9), Skill(7),
                                                         Skill(5), Skill(3), Skill(1)}));
    // Group 4 lists the bar in slot order (no profession without one).
    std::vector<std::u16string> barTitles;
    for (const uint32_t s : bar) barTitles.push_back(Skill(s));
    EXPECT_EQ(Titles(w, 4), barTitles);
    FrDestroy(w);
    // Twelve skills, none on the bar: the ten most recent.
    for (uint32_t slot = 0; slot < 8; ++slot) Bar(slot, 0);
    HelpGuideHistoryClear();
    for (uint32_t s = 1; s <= 12; ++s) HelpGuideNoteSkill(s);
    w = Open();
    std::vector<std::u16string> ten;
    for (uint32_t s = 12; s >= 3; --s) ten.push_back(Skill(s));
    EXPECT_EQ(Titles(w, 3), ten);
    FrDestroy(w);
}

TEST_F(GmHelpGuideTest, AGuildOfTheAllianceAndAnInvitationOfTheSameNameGiveOneLink) {
    GuCliGuild g{};
    std::memcpy(g.name, u"Iron Oak", sizeof(u"Iron Oak"));
    GuCliSetGuild(3, &g);
    const GuCliAllianceEntry e{3, 0, 2, 0, {}};
    GuCliAllianceSet(&e);
    GuCliInvitation same{}, other{};
    std::memcpy(same.guildName, u"Iron Oak", sizeof(u"Iron Oak"));
    std::memcpy(other.guildName, u"Ash Vale", sizeof(u"Ash Vale"));
    other.index = 1;
    GuCliInvitationAdd(&same);
    GuCliInvitationAdd(&other);
    const FrameId w = Open();
    // Sorted by title.
    EXPECT_EQ(Titles(w, 1), (std::vector<std::u16string>{u"Ash Vale", u"Iron Oak"}));
    FrDestroy(w);
}

TEST_F(GmHelpGuideTest, AnEmptyGroupIsHiddenUntilAMapIsNoted) {
    const FrameId w = Open();
    EXPECT_FALSE(GroupShown(w, 2)) << "no map visited yet";
    EXPECT_TRUE(GroupShown(w, 5)) << "the four site links";
    EXPECT_EQ(Titles(w, 5).size(), 4u);
    HelpGuideNoteMap(12, 0);
    Settle();
    EXPECT_TRUE(GroupShown(w, 2));
    EXPECT_EQ(Titles(w, 2), (std::vector<std::u16string>{u"Ash Port (outpost)"}));
    // A map type without a kind text shows the empty text 3 for the kind.
    HelpGuideNoteMap(30, 1);
    Settle();
    EXPECT_EQ(Titles(w, 2), (std::vector<std::u16string>{u"Deep Mine ()", u"Ash Port (outpost)"}));
    FrDestroy(w);
}

TEST_F(GmHelpGuideTest, QuestsAreSortedByNameAndAQuestPastTheTableIsLeftOut) {
    // Names as the game server sends them: encoded literals (text 8 with the
    // characters as its string).
    auto quest = [](uint32_t id, const std::u16string& chars) {
        const std::u16string name = u"\x108\x107" + chars + u"\x1";
        CharCliQuest q{};
        q.id = id;
        q.name = name.c_str();
        q.markerMap = 877;
        q.marker[0] = q.marker[1] = std::numeric_limits<float>::infinity();
        CharCliQuestSet(&q);
    };
    quest(7, u"Wolf Den 10");
    quest(9, u"Wolf Den 9");
    quest(1500, u"Beyond");  // no wiki page for a quest id of 1440 or more
    const FrameId w = Open();
    // Natural order: 9 before 10.
    EXPECT_EQ(Titles(w, 0), (std::vector<std::u16string>{u"Wolf Den 9", u"Wolf Den 10"}));
    EXPECT_TRUE(GroupShown(w, 0));
    FrDestroy(w);
}

TEST_F(GmHelpGuideTest, EnterSearchesTheWiki) {
    char base[512] = {};
    OsUrlBuild(OS_URL_KEY_WIKI, sizeof base, base);
    const FrameId w = Open();
    const FrameId edit = FrGetChild(w, GM_HELP_CHILD_EDIT);
    FrNotifyParent(edit, CTLEDIT_NOTIFY_ENTER, 0, 0);
    CtlEditSetText(edit, u"Frost");
    FrNotifyParent(edit, CTLEDIT_NOTIFY_ENTER, 0, 0);
    const std::string folder(base, std::strrchr(base, '/') + 1);
    EXPECT_EQ(pHgtOpened(), (std::vector<std::string>{base, folder + "?search=Frost"}));
    FrDestroy(w);
}

}  // namespace
