// The attributes window over the character client: the remembered page, the
// professions line, the experience bar and the factions page's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/FrContent.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Win/AttribFactions.h"
#include "Products/Zv/Win/AttribFrame.h"
#include "Products/Zv/Win/AttribTitles.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTitle.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstText.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

std::vector<std::vector<uintptr_t>> g_attribSent;

// The constant texts' encoder over the text store, for one parameter.
ConstEncodedText pAttribEncode(uint32_t id, const ConstTextParam* p, uint32_t n) {
    if (n == 0) return TextEncodeId(id);
    if (p[0].tag >= TEXT_PARAM_STR1 && p[0].tag < TEXT_PARAM_TEXT1)
        return TextEncodeFmt(id, p[0].tag, p[0].string, TEXT_PARAM_END);
    if (p[0].tag >= TEXT_PARAM_TEXT1 && p[0].tag <= TEXT_PARAM_TEXT1 + 2)
        return TextEncodeFmt(id, p[0].tag, p[0].text, TEXT_PARAM_END);
    return TextEncodeFmt(id, p[0].tag, p[0].number, TEXT_PARAM_END);
}

class AttribFrameTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        GameSetBroadcast([](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        CharCliSetControlled(50, 7);
        CharCliPlayerSet(7, 50, u"Arlen");
        static const ConstTextServices kAttribText{pAttribEncode, nullptr};
        ConstTextSetServices(&kAttribText);
        g_attribSent.clear();
        CharMsgSetSender([](const uintptr_t* words, uint32_t count) {
            g_attribSent.emplace_back(words, words + count);
        });
    }
    void TearDown() override {
        CharMsgSetSender(nullptr);
        ConstTextSetServices(nullptr);
        GameSetBroadcast(nullptr);
        CharCliShutdown();
        MsCliShutdown();
        ControlTextTest::TearDown();
    }
    static void Professions(uint32_t primary, uint32_t secondary) {
        CharCliPlayerGetRow(7)->words[5] = primary;
        CharCliPlayerGetRow(7)->words[6] = secondary;
    }
    static uint32_t Current(FrameId window) {
        uint32_t page = 99;
        FrSendMsg(FrGetChild(window, ATTRIB_CHILD_PAGES), CTLPAGE_GETCURRENT, 0,
                  reinterpret_cast<FrWord>(&page));
        return page;
    }
};

TEST_F(AttribFrameTest, TheChosenPageIsShownNextTime) {
    FrameId window = Make(AttribFrameProc, 0, 400, 500);
    EXPECT_EQ(Current(window), uint32_t(ATTRIB_PAGE_FACTIONS));  // the first time
    const FrameId pages = FrGetChild(window, ATTRIB_CHILD_PAGES);
    FrSendMsg(pages, CTLPAGE_SELECT, ATTRIB_PAGE_GENERAL, 0);
    FrameNotify n{pages, ATTRIB_CHILD_PAGES, CTLPAGE_NOTIFY_SELECTED, ATTRIB_PAGE_GENERAL, 0, 0};
    FrMsgSendTop(window, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    FrDestroy(window);
    window = Make(AttribFrameProc, 0, 400, 500);
    EXPECT_EQ(Current(window), uint32_t(ATTRIB_PAGE_GENERAL));
    FrSendMsg(FrGetChild(window, ATTRIB_CHILD_PAGES), CTLPAGE_SELECT, ATTRIB_PAGE_FACTIONS, 0);
    FrMsgSendTop(window, FR_MSG_CHILD_NOTIFY, reinterpret_cast<FrWord>(&n), 0);
    EXPECT_EQ(AttribFrameGetRememberedPage(), uint32_t(ATTRIB_PAGE_FACTIONS));
}

// Child 1 is the controlled character's doll in a 52 x 52 square at the top left.
TEST_F(AttribFrameTest, ThePortraitShowsTheControlledCharacter) {
    const FrameId window = Make(AttribFrameProc, 0, 400, 500);
    const FrameId portrait = FrGetChild(window, ATTRIB_CHILD_PORTRAIT);
    ASSERT_NE(portrait, 0u);
    EXPECT_TRUE(FrHasHandler(portrait, GmAgentDoll));
    EXPECT_TRUE(FrTestStyle(portrait, GM_AGENT_DOLL_STYLE_BACKGROUND));
    EXPECT_TRUE(FrIsShown(FrGetChild(portrait, 1)));  // the doll inside shows an agent
    FrRectUpdateAll();
    FrPoint at{};
    FrSize size{};
    FrGetGeometry(portrait, &at, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(size.width, 52);
    EXPECT_FLOAT_EQ(size.height, 52);
    EXPECT_FLOAT_EQ(at.x, 0);
    EXPECT_FLOAT_EQ(at.y + size.height, 500);  // y upward: touching the top
    // The name line starts 10 units right of the portrait.
    FrGetGeometry(FrGetChild(window, ATTRIB_CHILD_NAME), &at, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(at.x, 62);
}

TEST_F(AttribFrameTest, ProfessionsLineNamesWhatTheCharacterHas) {
    Professions(0, 0);
    EXPECT_EQ(AttribFrameProfessionsText(50), nullptr);
    Professions(3, 0);
    EXPECT_EQ(std::u16string(AttribFrameProfessionsText(50)),
              TextEncodeId(ConstCharGetProfessionName(3)));
    Professions(3, 6);
    EXPECT_EQ(std::u16string(AttribFrameProfessionsText(50)),
              TextEncodeFmt(767, TEXT_PARAM_TEXT1, TextEncodeId(ConstCharGetProfessionName(3)),
                            TEXT_PARAM_TEXT2, TextEncodeId(ConstCharGetProfessionName(6)),
                            TEXT_PARAM_END));
}

TEST_F(AttribFrameTest, ExperienceBarRunsThroughTheLevelBand) {
    // Levels start at (300 L + 1700) L: level 2 at 4600, level 3 at 7800.
    CharCliPointsSet(0, 5000);
    const FrameId window = Make(AttribFrameProc, 0, 400, 500);
    const FrameId bar = FrGetChild(FrGetChild(window, ATTRIB_CHILD_STATS), ATTRIB_STATS_BAR);
    EXPECT_EQ(CtlProgressGetMaximum(bar), 3200u);
    EXPECT_EQ(CtlProgressGetValue(bar), 400u);
    // At the last level the bar is full: 1 of 1.
    CharCliPointsSet(0, 0xFFFFFFF0u);
    EXPECT_EQ(CtlProgressGetMaximum(bar), 1u);
    EXPECT_EQ(CtlProgressGetValue(bar), 1u);
}

TEST_F(AttribFrameTest, FactionRowsShowOnceTheCharacterHasFactionPoints) {
    CharCliFactionSetMax(11, 10000);
    CharCliPointsSet(11, 250);
    const FrameId page = Make(AttribFactionsProc, 0, 300, 300);
    const FrameId items = AttribFactionsGetItems(page);
    auto shown = [&](uint32_t f) { return FrIsShown(FrGetChild(items, f)) != 0; };
    // A new character outside a map of type 2 sees only row 2.
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(3));
    auto line = [&](uint32_t f) {
        return FrGetChild(FrGetChild(items, f), ATTRIB_FACTION_SEPARATOR);
    };
    EXPECT_EQ(line(2), 0u);  // the only shown row is the last
    const FrameId bar = FrGetChild(FrGetChild(items, 2), ATTRIB_FACTION_BAR);
    EXPECT_EQ(CtlProgressGetMaximum(bar), 10000u);
    EXPECT_EQ(CtlProgressGetValue(bar), 250u);
    // The row follows its current counter.
    CharCliPointsSet(11, 900);
    EXPECT_EQ(CtlProgressGetValue(bar), 900u);
    // Points earned with faction 1 (total counter 4) show every row.
    CharCliPointsSet(4, 1);
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) EXPECT_TRUE(shown(f)) << f;
    // Every row but the last is followed by a half-transparent divider.
    for (uint32_t f = 0; f < 3; ++f) {
        ASSERT_NE(line(f), 0u) << f;
        EXPECT_TRUE(FrHasHandler(line(f), UiCtlDivider)) << f;
        EXPECT_FLOAT_EQ(FrGetAlpha(line(f)), 0.5f) << f;
    }
    EXPECT_EQ(line(3), 0u);
}

// A title record: flags, points, tier, its threshold, next tier, its threshold,
// divisor, lowest displayable tier, label and tip formats.
void pAttribTitle(uint32_t title, uint32_t flags, uint32_t points, uint32_t tier, uint32_t at,
                  uint32_t next, uint32_t nextAt, uint32_t lowest = 0) {
    const uint32_t words[CHAR_TITLE_WORDS] = {flags,  points, tier,   at,  next,
                                              nextAt, 10,     lowest, 800, 801};
    CharCliTitleSet(title, words);
}

TEST_F(AttribFrameTest, TitleRowsAppearWithPointsAndShowTheirProgress) {
    pAttribTitle(3, 0, 0, 1, 0, 2, 100);
    pAttribTitle(5, 0, 250, 2, 100, 3, 400);
    const FrameId page = Make(AttribTitlesProc, 0, 300, 400);
    const FrameId items = AttribTitlesGetItems(page);
    EXPECT_EQ(FrGetChild(items, 3), 0u);  // no points, no row
    const FrameId row5 = FrGetChild(items, 5);
    ASSERT_TRUE(row5);
    // Toward the next tier: (400 - 100, 250 - 100).
    const FrameId bar5 = FrGetChild(row5, ATTRIB_TITLE_BAR);
    EXPECT_EQ(CtlProgressGetMaximum(bar5), 300u);
    EXPECT_EQ(CtlProgressGetValue(bar5), 150u);
    // Points for title 3 add its row.
    pAttribTitle(3, 0, 40, 1, 0, 2, 100);
    EXPECT_TRUE(FrGetChild(items, 3));
    // Complete: a full bar (1 of 1), unless kept in tenths (1000, points up to 1000).
    pAttribTitle(5, 0, 500, 3, 400, 0, 0xFFFFFFFFu);
    EXPECT_EQ(CtlProgressGetMaximum(bar5), 1u);
    EXPECT_EQ(CtlProgressGetValue(bar5), 1u);
    pAttribTitle(5, 1, 1500, 3, 400, 0, 0xFFFFFFFFu);
    EXPECT_EQ(CtlProgressGetMaximum(bar5), 1000u);
    EXPECT_EQ(CtlProgressGetValue(bar5), 1000u);
    pAttribTitle(5, 1, 375, 3, 400, 0, 0xFFFFFFFFu);
    EXPECT_EQ(CtlProgressGetValue(bar5), 375u);
}

TEST_F(AttribFrameTest, TheDisplayButtonShowsOrHidesTheTitle) {
    pAttribTitle(6, 0, 250, 2, 100, 3, 400, 1);
    CharCliPlayerGetRow(7)->words[12] = 2;  // tier 2 is displayed
    const FrameId page = Make(AttribTitlesProc, 0, 300, 400);
    const FrameId row = FrGetChild(AttribTitlesGetItems(page), 6);
    const FrameId button = FrGetChild(row, ATTRIB_TITLE_BUTTON);
    EXPECT_NE(CtlQuery66(button), 0u);
    // Unchecking sends 95 {}; checking again sends 94 {title}.
    FrSendMsg(button, CTLBTN_CLICK, 0, 0);
    FrSendMsg(button, CTLBTN_CLICK, 0, 0);
    ASSERT_EQ(g_attribSent.size(), 2u);
    EXPECT_EQ(g_attribSent[0], (std::vector<uintptr_t>{95}));
    EXPECT_EQ(g_attribSent[1], (std::vector<uintptr_t>{94, 6}));
    // Below the lowest displayable tier the button is hidden.
    pAttribTitle(6, 0, 250, 0, 100, 3, 400, 1);
    EXPECT_FALSE(FrIsShown(button));
}

TEST_F(AttribFrameTest, TitleTextsAndOrder) {
    // Tier 2 has text 900 in its progress entry; tier 4 has none.
    const CharCliTitleProgress tier2{0, 0, 900};
    CharCliTitleProgressSet(2, &tier2);
    EXPECT_EQ(std::u16string(CharCliTitleGetText(2, 0, nullptr)), TextEncodeId(900));
    EXPECT_EQ(CharCliTitleGetText(4, 0, nullptr), nullptr);
    // Values: the number, or with one decimal when kept in tenths.
    EXPECT_EQ(std::u16string(CharCliTitleFormatValue(0, 1234)),
              TextEncodeFmt(4, TEXT_PARAM_NUM1, 1234, TEXT_PARAM_END));
    EXPECT_EQ(std::u16string(CharCliTitleFormatValue(1, 1234)),
              TextEncodeFmt(8, TEXT_PARAM_STR1, u"123.4", TEXT_PARAM_END));
    EXPECT_EQ(std::u16string(CharCliTitleFormatValue(1, 7)),
              TextEncodeFmt(8, TEXT_PARAM_STR1, u"0.7", TEXT_PARAM_END));
    // Complete titles come first; then by the bar's fraction, larger first.
    pAttribTitle(1, 0, 150, 4, 100, 5, 200);  // half way
    pAttribTitle(2, 0, 190, 4, 100, 5, 200);  // nine tenths
    pAttribTitle(7, 0, 900, 4, 500, 0, 0xFFFFFFFFu);
    const FrameId page = Make(AttribTitlesProc, 0, 300, 400);
    const FrameId items = AttribTitlesGetItems(page);
    std::vector<uint32_t> order;
    FrameId row = 0;
    CtlFrameListWalk walk{CTLFRAMELIST_WALK_FIRST, 0, &row, nullptr};
    FrSendMsg(items, CTLFRAMELIST_WALK, reinterpret_cast<FrWord>(&walk), 0);
    while (row) {
        order.push_back(FrGetChildId(row));
        walk = {CTLFRAMELIST_WALK_NEXT, FrGetChildId(row), &row, nullptr};
        row = 0;
        FrSendMsg(items, CTLFRAMELIST_WALK, reinterpret_cast<FrWord>(&walk), 0);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{7, 2, 1}));
    auto line = [&](uint32_t t) {
        return FrGetChild(FrGetChild(items, t), ATTRIB_TITLE_SEPARATOR);
    };
    EXPECT_NE(line(7), 0u);
    EXPECT_NE(line(2), 0u);
    EXPECT_EQ(line(1), 0u);
    // A title a tenth of the way sorts last: row 1 gains its divider, the new row has none.
    pAttribTitle(9, 0, 110, 4, 100, 5, 200);
    ASSERT_NE(FrGetChild(items, 9), 0u);
    ASSERT_NE(line(1), 0u);
    EXPECT_FLOAT_EQ(FrGetAlpha(line(1)), 0.5f);
    EXPECT_EQ(line(9), 0u);
    // A tier without text names the title instead (text 30909).
    Array<char16_t> text;
    CtlTextGet(FrGetChild(FrGetChild(items, 1), ATTRIB_TITLE_TEXT), &text);
    EXPECT_EQ(
        std::u16string(text.Data()),
        TextEncodeFmt(30909, TEXT_PARAM_TEXT1, TextEncodeId(ConstTitleGet(1)[1]), TEXT_PARAM_END));
    text.Free();
}

}  // namespace
