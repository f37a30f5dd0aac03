// The general options page on a bare frame system: each check box and the
// slider written to its preference (ticked value per box, three inverted),
// the chat filter's levels and its disabled list in the restricted
// territories, and the language lists that wait for every native name.

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/PrApi.h"

namespace {

uint32_t g_territory = 0;
std::vector<uint32_t> g_filterEvents;  // the level each filter broadcast points to

uint32_t FilterSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_OPTGEN_EVENT_FILTER)
        g_filterEvents.push_back(*reinterpret_cast<const uint32_t*>(w));
    return FrDefProc(msg, w, l);
}

class UiOptionsGeneralTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        g_territory = 0;
        g_filterEvents.clear();
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        ph.getAccountTerritory = [] { return g_territory; };
        PrSetHooks(&ph);
        UiLanguageShutdown();
        UiSetHooksPart(&UiHooks::language, nullptr);
        PrUnload();
        PrLoad();
        // The general page asks which languages are allowed: no installation here.
        static const UiLanguageHooks kLanguage{nullptr, [] { return int32_t{-1}; }, nullptr};
        UiSetHooksPart(&UiHooks::language, &kLanguage);
        m_spy = FrCreate(0, 0, 7, FilterSpy, 0, nullptr);
        FrSubscribe(m_spy, UI_OPTGEN_EVENT_FILTER);
    }
    void TearDown() override {
        FrDestroy(m_spy);
        PrUnload();
        PrSetHooks(nullptr);
        ControlTextTest::TearDown();
    }
    FrameId Open(FrWord createArg = 0) {
        return FrCreate(m_parent, 0x300, 0, DlgOptGeneral, createArg, nullptr);
    }
    static void Decoded(FrameId page, uint32_t language, const char16_t* name) {
        FrTextDecodedMsg d{language, name};
        FrMsgSendTop(page, FR_MSG_TEXT_DECODED, reinterpret_cast<FrWord>(&d), 0);
    }
    FrameId m_spy = 0;
};

// Child, flag, and whether a tick stores 0 (the page's table of boxes).
struct CheckCase {
    uint32_t child, flag;
    bool inverted;
};
const CheckCase kChecks[] = {
    {8, 23, true},   {9, 22, false},  {18, 66, false}, {7, 21, true},   {14, 57, false},
    {15, 58, false}, {16, 59, false}, {19, 69, false}, {13, 52, false}, {11, 50, false},
    {17, 60, true},  {12, 51, false}, {20, 17, false},
};

TEST_F(UiOptionsGeneralTest, CheckBoxesShowAndStoreTheirFlags) {
    // Every flag set to 1 before opening: the plain boxes come up ticked, the inverted ones not.
    for (const CheckCase& c : kChecks) PrSetFlag(c.flag, 1);
    const FrameId page = Open();
    for (const CheckCase& c : kChecks) {
        const FrameId box = FrGetChild(page, c.child);
        ASSERT_NE(box, 0u) << c.child;
        EXPECT_EQ(CtlQuery66(box), c.inverted ? 0u : 1u) << c.child;
    }
    // Ticking stores 1 (0 when inverted), unticking the opposite.
    for (const CheckCase& c : kChecks) {
        const FrameId box = FrGetChild(page, c.child);
        FrNotifyParent(box, CTLBTN_NOTIFY_CHECKED, 0, 0);
        EXPECT_EQ(PrGetFlag(c.flag), c.inverted ? 0u : 1u) << c.child;
        FrNotifyParent(box, CTLBTN_NOTIFY_UNCHECKED, 0, 0);
        EXPECT_EQ(PrGetFlag(c.flag), c.inverted ? 1u : 0u) << c.child;
    }
    // The ratings box exists only for account territory 1.
    EXPECT_EQ(FrGetChild(page, UI_OPTGEN_CHECK_RATINGS), 0u);
    FrDestroy(page);
}

TEST_F(UiOptionsGeneralTest, FloaterScaleSliderStoresNumberSevenWhenSet) {
    PrSetNumber(7, 40);
    const FrameId page = Open();
    const FrameId slider = FrGetChild(page, UI_OPTGEN_FLOATER_SCALE);
    EXPECT_EQ(CtlSliderGetValue(slider), 40);
    FrNotifyParent(slider, CTLSLIDER_NOTIFY_RELEASED, 73, 0);
    EXPECT_EQ(PrGetNumber(7), 73u);
    FrDestroy(page);
}

TEST_F(UiOptionsGeneralTest, ChatFilterLevelsMapOntoFlagsTwoAndThree) {
    // Level n stores flag 2 = (n == 2) and flag 3 = (n == 0), and is broadcast.
    const struct { uint32_t level, flag2, flag3; } cases[] = {{0, 0, 1}, {1, 0, 0}, {2, 1, 0}};
    const FrameId page = Open();
    const FrameId list = FrGetChild(page, UI_OPTGEN_FILTER);
    EXPECT_EQ(CtlQuery68P(list), 3u);
    EXPECT_NE(FrIsEnabled(list), 0u);
    for (const auto& c : cases) {
        FrNotifyParent(list, CTLDROPLIST_NOTIFY_SELECTED, c.level, 0);
        EXPECT_EQ(PrGetFlag(2), c.flag2) << c.level;
        EXPECT_EQ(PrGetFlag(3), c.flag3) << c.level;
    }
    EXPECT_EQ(g_filterEvents, (std::vector<uint32_t>{0, 1, 2}));
    FrDestroy(page);
}

TEST_F(UiOptionsGeneralTest, ChatFilterListSelectionAndDisabledCases) {
    const struct {
        uint32_t territory, flag2, flag3;
        FrWord createArg;
        uint32_t selected;
        bool enabled;
    } cases[] = {
        {0, 0, 1, 0, 0, true},   // flag 3 alone: level 0
        {0, 0, 0, 0, 1, true},   // neither flag: level 1
        {0, 1, 0, 0, 2, true},   // flag 2: level 2
        {5, 0, 0, 0, 2, false},  // territory 5: level 3, shown as item 2
        {6, 0, 1, 0, 2, false},
        {0, 0, 0, 1, 1, false},  // a nonzero create argument disables the list
    };
    for (const auto& c : cases) {
        g_territory = c.territory;
        PrSetFlag(2, c.flag2);
        PrSetFlag(3, c.flag3);
        const FrameId p = Open(c.createArg);
        const FrameId list = FrGetChild(p, UI_OPTGEN_FILTER);
        EXPECT_EQ(CtlQuery70P(list), c.selected) << c.territory << " " << c.createArg;
        EXPECT_EQ(FrIsEnabled(list) != 0, c.enabled) << c.territory << " " << c.createArg;
        FrDestroy(p);
    }
}

TEST_F(UiOptionsGeneralTest, LanguageListsWaitForEveryNativeName) {
    const FrameId page = Open();
    const FrameId text = FrGetChild(page, UI_OPTGEN_TEXT_LANGUAGE);
    const FrameId audio = FrGetChild(page, UI_OPTGEN_AUDIO_LANGUAGE);
    EXPECT_EQ(FrIsEnabled(text), 0u);
    EXPECT_EQ(FrIsEnabled(audio), 0u);
    // Ten names and one empty one: still disabled.
    for (uint32_t id = 0; id < 10; ++id) Decoded(page, id, u"Name");
    Decoded(page, 10, u"");
    EXPECT_EQ(FrIsEnabled(text), 0u);
    EXPECT_EQ(FrIsEnabled(audio), 0u);
    // A single character counts as a name.
    Decoded(page, 10, u"x");
    EXPECT_NE(FrIsEnabled(text), 0u);
    EXPECT_NE(FrIsEnabled(audio), 0u);
    // The audio list starts with the "follow the text language" item.
    ASSERT_GE(CtlQuery68P(audio), 1u);
    EXPECT_EQ(CtlQuery72Args(audio, 0), 65535u);
    FrDestroy(page);
}

}  // namespace

namespace {

// The index of the audio list's item with value, or ~0.
uint32_t ItemOf(FrameId list, uint32_t value) {
    for (uint32_t i = 0; i < CtlQuery68P(list); ++i)
        if (CtlQuery72Args(list, i) == value) return i;
    return ~0u;
}

TEST_F(UiOptionsGeneralTest, AudioChoiceFollowsOrLeavesTheTextLanguage) {
    UiLanguageSet(0, UI_LANGUAGE_TEXT);
    UiLanguageSet(0, UI_LANGUAGE_AUDIO);
    PrSetFlag(19, 1);
    const FrameId page = Open();
    const FrameId audio = FrGetChild(page, UI_OPTGEN_AUDIO_LANGUAGE);
    EXPECT_EQ(CtlQuery70P(audio), 0u);  // following: item 0
    // Item 0 again while following changes nothing.
    FrNotifyParent(audio, CTLDROPLIST_NOTIFY_SELECTED, 0, 0);
    EXPECT_EQ(PrGetFlag(19), 1u);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), 0);
    // Another audio language ends the following and becomes the audio language.
    const uint32_t item = ItemOf(audio, 1);
    ASSERT_NE(item, ~0u);
    FrNotifyParent(audio, CTLDROPLIST_NOTIFY_SELECTED, item, 0);
    EXPECT_EQ(PrGetFlag(19), 0u);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), 1);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_TEXT), 0);
    // Item 0 follows the text language again.
    FrNotifyParent(audio, CTLDROPLIST_NOTIFY_SELECTED, 0, 0);
    EXPECT_EQ(PrGetFlag(19), 1u);
    EXPECT_EQ(UiLanguageGetChosen(UI_LANGUAGE_AUDIO), 0);
    FrDestroy(page);
}

}  // namespace
