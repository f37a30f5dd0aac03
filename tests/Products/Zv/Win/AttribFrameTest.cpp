// The attributes window over the character client: the remembered page, the
// professions line, the experience bar and the factions page's rows.
#include <gtest/gtest.h>

#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Win/AttribFactions.h"
#include "Products/Zv/Win/AttribFrame.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliTrade.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"

namespace {

class AttribFrameTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        CharCliSetBroadcast(
            [](uint32_t code, uintptr_t a, uintptr_t b) { FrBroadcast(code, a, b); });
        CharCliSetControlled(50, 7);
        CharCliPlayerSet(7, 50, u"Arlen");
    }
    void TearDown() override {
        CharCliSetBroadcast(nullptr);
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
    const FrameId bar = FrGetChild(FrGetChild(items, 2), ATTRIB_FACTION_BAR);
    EXPECT_EQ(CtlProgressGetMaximum(bar), 10000u);
    EXPECT_EQ(CtlProgressGetValue(bar), 250u);
    // The row follows its current counter.
    CharCliPointsSet(11, 900);
    EXPECT_EQ(CtlProgressGetValue(bar), 900u);
    // Points earned with faction 1 (total counter 4) show every row.
    CharCliPointsSet(4, 1);
    for (uint32_t f = 0; f < ATTRIB_FACTIONS; ++f) EXPECT_TRUE(shown(f)) << f;
}

}  // namespace
