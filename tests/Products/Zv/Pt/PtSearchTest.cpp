// The party search window over the real frame system and controls, fed by
// the party and character clients as their receive sides fill them: the
// party page's buttons by relation and fit, publishing (an unchanged
// description sends only the category), the entries' order by relation and
// sort key, the opening page by map and lists, and the hero page's marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Gm/GmAgentIcon.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Pt/PtSearch.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Base/rtl/Time.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstTable.h"
#include "client/game/CtFilter.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

struct SearchSent {
    uint32_t code, word1, word3;
    std::u16string text;
};
std::vector<SearchSent> g_searchSent;
void pSearchCapture(const uintptr_t* words, uint32_t count) {
    SearchSent s{uint32_t(words[0]), count > 1 ? uint32_t(words[1]) : 0, 0, {}};
    if (s.code == 177) {
        s.text = reinterpret_cast<const char16_t*>(words[2]);
        s.word3 = uint32_t(words[3]);
    }
    g_searchSent.push_back(s);
}

void pBroadcast(uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); }

// Maps: 100 a town (party limit 8, player limit 8), 101 a guild hall (type 4,
// no party search).
constexpr uint32_t kTown = 100, kHall = 101, kOwnParty = 30;

class PtSearchTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        PrUnload();
        PrLoad();
        g_searchSent.clear();
        CharMsgSetSender(pSearchCapture);
        GameSetBroadcast(pBroadcast);
        ConstTableReset();
        TableChunk maps = ZeroTable("MAPS", 31, 877);
        auto row = [&](uint32_t map) { return &maps.words[size_t(map) * 31]; };
        row(kTown)[3] = 1;
        row(kTown)[7] = 8;
        row(kTown)[9] = 8;
        row(kHall)[3] = 4;
        row(kHall)[7] = 8;
        row(kHall)[9] = 8;
        const std::vector<uint8_t> file = MakeTableFile({maps});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
        GmContextCreate();
        Map(kTown);
        PyCliSetOwnParty(kOwnParty);
        for (uint32_t p : {1u, 2u, 3u}) PyCliPartyAddPlayer(kOwnParty, p, 1);
    }
    void TearDown() override {
        FrDestroyChildren(m_parent);
        GmContextDestroy();
        CharMsgSetSender(nullptr);
        PyCliShutdown();
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        GameSetBroadcast(nullptr);
        MsCliShutdown();
        ConstTableReset();
        PrUnload();
        ControlTextTest::TearDown();
    }
    static void Map(uint32_t map) {
        MsCliInstance i{};
        i.mapId = map;
        i.baseMapId = map;
        MsCliSetInstance(&i);
    }
    static PyCliSearchEntry Entry(uint32_t id, uint32_t category, uint32_t size, uint32_t key,
                                  const char16_t* description = u"") {
        PyCliSearchEntry e{};
        e.id = id;
        e.category = category;
        e.partySize = size;
        e.sortKey = key;
        for (uint32_t i = 0; description[i] && i < PY_SEARCH_TEXT_CHARS - 1; ++i)
            e.description[i] = description[i];
        return e;
    }
    static void Add(const PyCliSearchEntry& e) { PyCliSearchSetEntry(&e); }
    FrameId Window() {
        const FrameId w = Make(PtSearch, 0, 700, 500);
        Paint();
        return w;
    }
    static uint32_t CurrentPage(FrameId w) {
        uint32_t page = 99;
        FrSendMsg(FrGetChild(w, PT_SEARCH_CHILD_PAGES), CTLPAGE_GETCURRENT, 0,
                  reinterpret_cast<FrWord>(&page));
        return page;
    }
    static void Notify(FrameId parent, uint32_t child, uint32_t code, FrWord word1 = 0) {
        FrameNotify n{FrGetChild(parent, child), child, code, word1, 0, 0};
        FrMsgSendTop(parent, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    }
    // The keys of a frame list in display order.
    static std::vector<uint32_t> Order(FrameId list) {
        std::vector<uint32_t> ids;
        FrameId row = 0;
        uint32_t key = 0;
        CtlSend67Args4(list, CTLFRAMELIST_WALK_FIRST, 0, &row, &key);
        while (row) {
            ids.push_back(key);
            const uint32_t at = key;
            row = 0;
            CtlSend67Args4(list, CTLFRAMELIST_WALK_NEXT, at, &row, &key);
        }
        return ids;
    }
    static FrameId PageList(FrameId w, uint32_t page) {
        const FrameId p = CtlQuery68W(FrGetChild(w, PT_SEARCH_CHILD_PAGES), page);
        return p ? CtlQuery7FFFFFFC(FrGetChild(p, page == 0 ? 1 : 0)) : 0;
    }
    // The entry rows of one category group of the party page.
    static FrameId CategoryRows(FrameId w, uint32_t category) {
        const FrameId group = CtlQuery69W(PageList(w, 0), category);
        return group ? FrGetChild(group, 1) : 0;
    }
};

TEST_F(PtSearchTest, PartyPageButtonsFollowTheOwnEntryTheRelationAndTheFit) {
    // Own party: 3 players; the map's limit is 8. Entry 5 (5 members: 8,
    // fits exactly), entry 6 (6 members: 9, too many), own entry 9.
    PyCliSearchRestart(9);
    Add(Entry(5, 1, 5, 0));
    Add(Entry(6, 1, 6, 0));
    Add(Entry(9, 1, 1, 0));
    struct Case {
        uint32_t entry, flag7, relation;  // relation 1 asked us, 2 we asked
        uint32_t shown, disabled;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0},    {9, 1, 0, 0x80, 0x80}, {9, 0, 0, 0x80, 0},
        {5, 0, 0, 0x80, 0}, {5, 1, 0, 0x90, 0},    {6, 1, 0, 0x90, 0x10},
        {5, 1, 1, 0x8c, 0}, {6, 1, 1, 0x8c, 0x04}, {6, 1, 2, 0xc0, 0},
    };
    for (const Case& c : cases) {
        PyCliSetFlags(c.flag7 ? uint32_t{PY_FLAG_MAY_REQUEST} : 0u);
        if (c.entry == 5 || c.entry == 6) PyCliSearchSetRelation(c.entry, c.relation);
        uint32_t shown = 1, disabled = 1;
        PtSearchPartyButtons(c.entry, 3, &shown, &disabled);
        EXPECT_EQ(shown, c.shown) << c.entry << " " << c.flag7 << " " << c.relation;
        EXPECT_EQ(disabled, c.disabled) << c.entry << " " << c.flag7 << " " << c.relation;
    }

    // The window shows the same through its children: entry 6 asked us, so
    // the decline button shows and the ask button is disabled.
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    PyCliSearchSetRelation(5, 0);
    PyCliSearchSetRelation(6, 1);
    const FrameId w = Window();
    const FrameId page = CtlQuery68W(FrGetChild(w, PT_SEARCH_CHILD_PAGES), 0);
    CtlPageNotify pick{0, 7, 6};
    Notify(w, PT_SEARCH_CHILD_PAGES, CTLPAGE_NOTIFY_PAGE, reinterpret_cast<FrWord>(&pick));
    ASSERT_NE(page, 0u);
    EXPECT_TRUE(FrIsVisible(FrGetChild(w, PT_SEARCH_CHILD_DECLINE)));
    EXPECT_TRUE(FrIsVisible(FrGetChild(w, PT_SEARCH_CHILD_ASK)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(w, PT_SEARCH_CHILD_ASK)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(w, PT_SEARCH_CHILD_INVITE)));
    // The entry's request ends: the invite button shows instead, disabled
    // because the parties do not fit together.
    PyCliSearchSetRelation(6, 0);
    EXPECT_TRUE(FrIsVisible(FrGetChild(w, PT_SEARCH_CHILD_INVITE)));
    EXPECT_FALSE(FrIsEnabled(FrGetChild(w, PT_SEARCH_CHILD_INVITE)));
    EXPECT_FALSE(FrIsVisible(FrGetChild(w, PT_SEARCH_CHILD_DECLINE)));
}

TEST_F(PtSearchTest, RepublishingTheSameDescriptionSendsOnlyTheCategory) {
    PyCliSetFlags(PY_FLAG_MAY_REQUEST);
    const FrameId w = Window();
    const FrameId desc = FrGetChild(w, PT_SEARCH_CHILD_DESCRIPTION);
    ASSERT_TRUE(FrIsVisible(desc));
    ASSERT_TRUE(FrIsVisible(FrGetChild(w, PT_SEARCH_CHILD_PUBLISH)));
    const FrameId edit = FrGetChild(desc, 0), list = FrGetChild(desc, 1);
    auto choose = [&](uint32_t category) {
        for (uint32_t i = 0; i < CtlQuery68P(list); ++i)
            if (CtlQuery72Args(list, i) == category) FrSendMsg(list, CTLDROPLIST_SELECT, i, 0);
        Notify(desc, 1, CTLDROPLIST_NOTIFY_SELECTED);
    };
    // Without an own entry the list starts on category 1; choosing one with
    // an empty description publishes nothing.
    EXPECT_EQ(FrSendMsg(desc, PT_SEARCH_DESC_GET_CATEGORY, 0, 0), 1u);
    choose(3);
    EXPECT_TRUE(g_searchSent.empty());
    // The check box publishes the text and category, with no target.
    CtlEditSetText(edit, u"Need healer");
    Notify(w, PT_SEARCH_CHILD_PUBLISH, CTLBTN_NOTIFY_CHECKED);
    ASSERT_EQ(g_searchSent.size(), 1u);
    EXPECT_EQ(g_searchSent[0].code, 177u);
    EXPECT_EQ(g_searchSent[0].word1, 3u);
    EXPECT_EQ(g_searchSent[0].text, u"Need healer");
    EXPECT_EQ(g_searchSent[0].word3, 0u);

    // The server lists the own entry; another category sends only 181.
    PyCliSearchRestart(9);
    Add(Entry(9, 3, 3, 0, u"Need healer"));
    g_searchSent.clear();
    choose(0);
    ASSERT_EQ(g_searchSent.size(), 1u);
    EXPECT_EQ(g_searchSent[0].code, 181u);
    EXPECT_EQ(g_searchSent[0].word1, 0u);
    // A new text (the enter key in the box) publishes in full again.
    g_searchSent.clear();
    CtlEditSetText(edit, u"Need tank");
    Notify(desc, 0, CTLEDIT_NOTIFY_ENTER);
    ASSERT_EQ(g_searchSent.size(), 1u);
    EXPECT_EQ(g_searchSent[0].code, 177u);
    EXPECT_EQ(g_searchSent[0].word1, 0u);
    EXPECT_EQ(g_searchSent[0].text, u"Need tank");
    // Unchecking withdraws.
    g_searchSent.clear();
    Notify(w, PT_SEARCH_CHILD_PUBLISH, CTLBTN_NOTIFY_UNCHECKED);
    ASSERT_EQ(g_searchSent.size(), 1u);
    EXPECT_EQ(g_searchSent[0].code, 178u);
}

TEST_F(PtSearchTest, EntriesSortByRelationThenBySortKeyAndMoveWhenTheyChange) {
    // Category 1: 1 none (key 1), 2 asked us (key 2), 3 we asked (key 3),
    // 5 none (key 4); category 2: entry 7.
    Add(Entry(1, 1, 1, 1));
    Add(Entry(2, 1, 1, 2));
    Add(Entry(3, 1, 1, 3));
    Add(Entry(5, 1, 1, 4));
    Add(Entry(7, 2, 1, 0));
    PyCliSearchSetRelation(2, 1);
    PyCliSearchSetRelation(3, 2);
    const FrameId w = Window();
    // We asked before asked us before none; none by ascending key.
    EXPECT_EQ(Order(CategoryRows(w, 1)), (std::vector<uint32_t>{3, 2, 1, 5}));
    EXPECT_EQ(Order(CategoryRows(w, 2)), (std::vector<uint32_t>{7}));
    // Entry 1 is asked: it joins entry 3's group, ahead of it by key.
    PyCliSearchSetRelation(1, 2);
    EXPECT_EQ(Order(CategoryRows(w, 1)), (std::vector<uint32_t>{1, 3, 2, 5}));
    // A removed entry leaves; a new one is placed by its relation and key.
    PyCliSearchRemoveEntry(2);
    Add(Entry(4, 1, 1, 2));
    EXPECT_EQ(Order(CategoryRows(w, 1)), (std::vector<uint32_t>{1, 3, 4, 5}));
    // The selection made at creation: the first row of the first category
    // with entries (0 has none, so 1).
    const FrameId pages = FrGetChild(w, PT_SEARCH_CHILD_PAGES);
    uint32_t selected = 0;
    FrSendMsg(CtlQuery68W(pages, 0), PT_SEARCH_PAGE_GET_SELECTION,
              reinterpret_cast<FrWord>(&selected), 0);
    EXPECT_EQ(selected, 3u);
    // Categories without entries are not shown in the page's list.
    EXPECT_FALSE(CtlQuery72W(PageList(w, 0), 0));
    EXPECT_TRUE(CtlQuery72W(PageList(w, 0), 2));
    PyCliSearchRemoveEntry(7);
    EXPECT_FALSE(CtlQuery72W(PageList(w, 0), 2));
}

TEST_F(PtSearchTest, TheOpeningPageFollowsTheMapAndTheListsAndMovesOnWhenAPageEmpties) {
    uint32_t words[CHAR_HERO_WORDS] = {};
    words[0] = 3;
    words[3] = 2;
    CharCliHeroPoolSet(3, words);
    // A guild hall forbids party search: the remembered page 0 gives way to
    // the hero page.
    Map(kHall);
    GmContextGet()->partySearchTab = 0;
    FrameId w = Window();
    EXPECT_EQ(CurrentPage(w), 1u);
    EXPECT_EQ(GmContextGet()->partySearchTab, 1u);
    FrDestroy(w);

    // In town with a henchman available the remembered henchman page opens;
    // when the last henchman leaves, the window moves on to page 0.
    Map(kTown);
    CharCliHenchmanSetAvailable(0x44, 1);
    GmContextGet()->partySearchTab = 2;
    w = Window();
    EXPECT_EQ(CurrentPage(w), 2u);
    EXPECT_EQ(Order(PageList(w, 2)), (std::vector<uint32_t>{0x44}));
    CharCliHenchmanSetAvailable(0x44, 0);
    EXPECT_EQ(CurrentPage(w), 0u);
    EXPECT_EQ(GmContextGet()->partySearchTab, 0u);
}

TEST_F(PtSearchTest, TheHeroPageListsByProfessionAndMarksActiveHeroes) {
    // Pool: hero 3 (profession 2), hero 5 (profession 1), hero 7 (profession 2).
    for (const uint32_t h : {3u, 5u, 7u}) {
        uint32_t words[CHAR_HERO_WORDS] = {};
        words[0] = h;
        words[3] = h == 5 ? 1 : 2;
        CharCliHeroPoolSet(h, words);
    }
    GmContextGet()->partySearchTab = 1;
    const FrameId w = Window();
    const FrameId list = PageList(w, 1);
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{5, 3, 7}));
    const FrameId row = CtlQuery69W(list, 3);
    ASSERT_NE(row, 0u);
    EXPECT_FALSE(FrIsVisible(FrGetChild(row, 1)));
    CharCliActiveHero active{};
    active.heroId = 3;
    active.agentId = 0x300;
    CharCliHeroOnActive(&active);
    EXPECT_TRUE(FrIsVisible(FrGetChild(row, 1))) << "an activated hero's row is marked";
    // A hero joining the pool later comes at the end of the list.
    uint32_t words[CHAR_HERO_WORDS] = {};
    words[0] = 2;
    words[3] = 1;
    CharCliHeroPoolSet(2, words);
    EXPECT_EQ(Order(list), (std::vector<uint32_t>{5, 3, 7, 2}));
}

std::u16string pSrTextOf(FrameId f) {
    Array<char16_t> out;
    CtlTextGet(f, &out);
    return out.Count() ? out.Data() : u"";
}

// An entry row is its own tooltip (style 0x400): the relation line names the
// leader, the size and district lines are wrapped, the district by its full
// name where the row shows the short one, and decoded descriptions pass the
// chat filter.
TEST_F(PtSearchTest, TheEntryTooltipNamesTheRelationAndTheDescriptionIsFiltered) {
    PyCliSearchEntry e = Entry(5, 1, 2, 0, u"a darn run");
    for (uint32_t i = 0; u"Lead"[i]; ++i) e.leader[i] = u"Lead"[i];
    e.districtRegion = 2;
    e.districtNumber = 3;
    Add(e);
    PyCliSearchSetRelation(5, 1);
    const FrameId w = Window();
    const FrameId rows = CategoryRows(w, 1);
    ASSERT_NE(rows, 0u);
    const FrameId row = CtlQuery69W(rows, 5);
    ASSERT_NE(row, 0u);
    ASSERT_TRUE(FrHasTip(row));
    FrTipHover(row);
    const FrameId tip = FrTipGetFrame();
    ASSERT_NE(tip, 0u);
    // Own party 3 + 2 = 5 below the limit 8, no second count: 52271.
    const EncodedText size = TextEncodeFmt(52271, TEXT_PARAM_NUM1, 2, TEXT_PARAM_NUM2, 8,
                                           TEXT_PARAM_NUM3, 0, TEXT_PARAM_END);
    EXPECT_EQ(pSrTextOf(FrGetChild(tip, 3)),
              std::u16string(TextEncodeFmt(57778, TEXT_PARAM_TEXT1, size, TEXT_PARAM_END)));
    // Another district than the current one (region 0): 52269.
    const auto district = [](uint32_t name) {
        return std::u16string(TextEncodeFmt(52269, TEXT_PARAM_TEXT1, TextEncodeId(name),
                                            TEXT_PARAM_NUM1, 3, TEXT_PARAM_END));
    };
    ASSERT_NE(LangGetNameText(2), LangGetShortNameText(2));
    EXPECT_EQ(pSrTextOf(FrGetChild(tip, 4)),
              std::u16string(TextEncodeFmt(
                  57776, TEXT_PARAM_TEXT1,
                  TextEncodeFmt(52269, TEXT_PARAM_TEXT1, TextEncodeId(LangGetNameText(2)),
                                TEXT_PARAM_NUM1, 3, TEXT_PARAM_END),
                  TEXT_PARAM_END)));
    EXPECT_EQ(pSrTextOf(FrGetChild(row, 4)), district(LangGetShortNameText(2)));
    // The entry asked us: 57770 with the leader's name; no relation hides it.
    const FrameId relation = FrGetChild(tip, 2);
    ASSERT_NE(relation, 0u);
    EXPECT_TRUE(FrIsVisible(relation));
    EXPECT_EQ(pSrTextOf(relation),
              std::u16string(TextEncodeFmt(57770, TEXT_PARAM_STR1, u"Lead", TEXT_PARAM_END)));
    EXPECT_EQ(FrGetChild(tip, 0), 0u) << "the tooltip has no relation icon";

    // A decoded description is masked by the chat filter at a non-zero level.
    const char16_t* words[1] = {u"darn"};
    CtFilterSetWords(words, 1);
    for (const uint32_t level : {0u, 1u}) {
        PrSetChatFilterLevel(level);
        for (const FrameId f : {row, tip}) {
            Array<char16_t> text;
            for (const char16_t c : std::u16string(u"a darn run")) text.Append(c);
            text.Append(u'\0');
            FrameNotify n{FrGetChild(f, 5),
                          5,
                          CTLTEXTML_NOTIFY_DECODED,
                          reinterpret_cast<FrWord>(&text),
                          0,
                          0};
            FrMsgSendTop(f, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
            EXPECT_EQ(std::u16string(text.Data()), level ? u"a **** run" : u"a darn run") << level;
        }
    }
    PrSetChatFilterLevel(0);
    CtFilterShutdown();
    FrTipHover(0);
}

// A henchman's row names it with its profession line and level.
TEST_F(PtSearchTest, AHenchmansRowShowsItsLevel) {
    CharCliHenchmanSetAvailable(0x44, 1);
    CharCliAgentSetLevel(0x44, 12);
    GmContextGet()->partySearchTab = 2;
    const FrameId w = Window();
    const FrameId row = CtlQuery69W(PageList(w, 2), 0x44);
    ASSERT_NE(row, 0u);
    const char16_t* name = CharCliAgentGetName(0x44);
    // No professions: the level alone, as number 1 of the profession text.
    const EncodedText label =
        TextEncodeFmt(GmAgentIconProfessionText(0, 0, 12), TEXT_PARAM_NUM1, 12, TEXT_PARAM_END);
    EXPECT_EQ(
        pSrTextOf(FrGetChild(row, 0)),
        std::u16string(TextEncodeFmt(
            1222, TEXT_PARAM_TEXT1, label, TEXT_PARAM_TEXT2,
            TextEncodeFmt(8, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END), TEXT_PARAM_END)));
}

}  // namespace
