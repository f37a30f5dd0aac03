// The graphics options page over the recording graphics back end: the
// resolution and refresh lists built from the adapter's display modes, what
// a change applies to the device (with or without the confirmation), the
// revert, the quality presets and the interface-size list.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiWait.h"
#include "client/core/PrApi.h"

namespace {

std::vector<std::pair<uint32_t, uint32_t>> g_mapSet;  // {kind, value} the page set
uint32_t g_mapApplied = 0;
uint32_t g_shadow = 0;

class UiOptionsGrTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        TimeSetContextTime(1000, 0x01D0000000000000ull);  // the graphics timing reads it
        RecReset();
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        g_mapSet.clear();
        g_mapApplied = 0;
        g_shadow = 0;
        UiOptionsHooks h{};
        h.mapGetPref = [](uint32_t) { return 2u; };
        h.mapSetPref = [](uint32_t kind, uint32_t value) { g_mapSet.emplace_back(kind, value); };
        h.mapApplyPrefs = [] { ++g_mapApplied; };
        h.shadowGet = [] { return g_shadow; };
        h.shadowSet = [](uint32_t q) { g_shadow = q; };
        UiOptionsSetHooks(&h);
    }
    void TearDown() override {
        if (m_page) FrDestroy(m_page);
        UiOptionsShutdownState();
        PrUnload();
        PrSetHooks(nullptr);
        if (m_device) HandleClose(m_device);
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
        ControlTextTest::TearDown();
    }
    // A windowed device of the given size on an adapter with these modes.
    void Device(std::vector<RecMode> modes, uint32_t width = 1024, uint32_t height = 768) {
        RecCfg(3).modes = std::move(modes);
        m_device = GrDevCreate(3, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        GrDevSetDefault(m_device);
        GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_WIDTH, width);
        GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_HEIGHT, height);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(m_device));
    }
    void Open() { m_page = FrCreate(m_parent, 0x300, 1, DlgOptGr, 0, nullptr); }
    FrameId List(uint32_t id) const { return FrGetChild(m_page, id); }
    // Picks item index of a list as the player does.
    void Pick(uint32_t id, uint32_t index) {
        CtlSend75W(List(id), index);
        FrNotifyParent(List(id), CTLDROPLIST_NOTIFY_SELECTED, index, 0);
    }
    std::vector<uint32_t> Values(uint32_t id) const {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < CtlQuery68P(List(id)); ++i)
            v.push_back(CtlQuery72Args(List(id), i));
        return v;
    }
    static uint32_t Fs(uint32_t setting) {
        return GrDevGetModeSetting(nullptr, GR_MODE_FULLSCREEN, setting);
    }
    HGrDevice m_device = nullptr;
    FrameId m_page = 0;
};

TEST_F(UiOptionsGrTest, SmallOrSixteenBitModesLeaveOnlyTheWindowedChoice) {
    Device({{640, 480, 32, 60},
            {800, 600, 16, 60},
            {1024, 768, 16, 75},
            {799, 600, 32, 60},
            {800, 599, 32, 60}});
    Open();
    EXPECT_EQ(CtlQuery68P(List(UI_OPTGR_RESOLUTION)), 1u);
    EXPECT_EQ(CtlQuery70P(List(UI_OPTGR_RESOLUTION)), 0u);
    // Windowed: one refresh entry, the default, and the list is disabled.
    EXPECT_EQ(Values(UI_OPTGR_REFRESH), std::vector<uint32_t>{0});
    EXPECT_EQ(FrIsEnabled(List(UI_OPTGR_REFRESH)), 0u);
}

TEST_F(UiOptionsGrTest, ModesOfOneSizeShareAnItemWithSortedRefreshRates) {
    // Listed out of order, 1024 x 768 at 60 under two colour depths.
    Device({{1280, 1024, 32, 60},
            {1024, 768, 32, 75},
            {1024, 768, 32, 60},
            {800, 600, 24, 60},
            {1024, 768, 24, 60}});
    Open();
    ASSERT_EQ(CtlQuery68P(List(UI_OPTGR_RESOLUTION)), 4u);  // windowed and three sizes
    const struct {
        uint32_t item, width, height;
        std::vector<uint32_t> rates;
    } cases[] = {
        {1, 800, 600, {0, 60}},
        {2, 1024, 768, {0, 60, 75}},
        {3, 1280, 1024, {0, 60}},
    };
    for (const auto& c : cases) {
        Pick(UI_OPTGR_RESOLUTION, c.item);
        EXPECT_EQ(Values(UI_OPTGR_REFRESH), c.rates) << c.item;
        EXPECT_EQ(CtlQuery70P(List(UI_OPTGR_REFRESH)), 0u) << c.item;
        EXPECT_NE(FrIsEnabled(List(UI_OPTGR_REFRESH)), 0u) << c.item;
        // Full screen at that size: a mode change, so the confirmation asks.
        EXPECT_EQ(GrDevGetMode(nullptr), uint32_t{GR_MODE_FULLSCREEN}) << c.item;
        EXPECT_EQ(Fs(GR_SET_WIDTH), c.width) << c.item;
        EXPECT_EQ(Fs(GR_SET_HEIGHT), c.height) << c.item;
        const FrameId confirm = FrGetChild(m_page, UI_OPTGR_CONFIRM);
        ASSERT_NE(confirm, 0u) << c.item;
        FrNotifyParent(confirm, DLGMSG_NOTIFY_BTN6, 0, 0);  // kept
        FrDestroy(confirm);
    }
}

TEST_F(UiOptionsGrTest, MultisampleAloneInWindowedModeAppliesWithoutConfirmation) {
    Device({{1024, 768, 32, 60}});
    RecConfig& cfg = RecCfg(3);
    (void)cfg;
    Open();
    const std::vector<uint32_t> offered = Values(UI_OPTGR_MULTISAMPLE);
    ASSERT_GE(offered.size(), 1u);
    EXPECT_EQ(offered[0], 0u);
    // Pick the last level the device offers (at least "none").
    const uint32_t last = static_cast<uint32_t>(offered.size() - 1);
    Pick(UI_OPTGR_MULTISAMPLE, last);
    EXPECT_EQ(FrGetChild(m_page, UI_OPTGR_CONFIRM), 0u);
    EXPECT_EQ(GrDevGetMode(nullptr), uint32_t{GR_MODE_WINDOWED});
    EXPECT_EQ(GrDevGetModeSetting(nullptr, GR_MODE_WINDOWED, GR_SET_MULTISAMPLE), offered[last]);
    EXPECT_EQ(PrGetEnum(1), static_cast<int32_t>(offered[last]));
}

TEST_F(UiOptionsGrTest, ADeclinedOrExpiredConfirmationGoesBackToTheOldMode) {
    Device({{1024, 768, 32, 60}, {1024, 768, 32, 75}});
    Open();
    Pick(UI_OPTGR_RESOLUTION, 1);
    ASSERT_EQ(GrDevGetMode(nullptr), uint32_t{GR_MODE_FULLSCREEN});
    const FrameId confirm = FrGetChild(m_page, UI_OPTGR_CONFIRM);
    ASSERT_NE(confirm, 0u);
    FrNotifyParent(confirm, DLG_TIMEOUT_NOTIFY_EXPIRED, 0, 0);
    EXPECT_EQ(GrDevGetMode(nullptr), uint32_t{GR_MODE_WINDOWED});
    EXPECT_EQ(CtlQuery70P(List(UI_OPTGR_RESOLUTION)), 0u);
    EXPECT_EQ(Values(UI_OPTGR_REFRESH), std::vector<uint32_t>{0});
    FrDestroy(confirm);

    // A refresh rate picked in full screen is also stored in preference number 13.
    Pick(UI_OPTGR_RESOLUTION, 1);
    FrDestroy(FrGetChild(m_page, UI_OPTGR_CONFIRM));
    Pick(UI_OPTGR_REFRESH, 2);  // 0, 60, 75
    EXPECT_EQ(Fs(GR_SET_REFRESH), 75u);
    EXPECT_EQ(PrGetNumber(13), 75u);
}

TEST_F(UiOptionsGrTest, QualityPresetsWriteBothModesAndTheirPreferences) {
    Device({{1024, 768, 32, 60}});
    Open();
    const struct {
        uint32_t slider;
        uint32_t terrain, reflection, shader, filter, shadow, texture, postProc, flag82;
    } cases[] = {
        {0, 1, 0, 1, 0, 1, 1, 0, 0},
        {1, 2, 1, 2, 0, 2, 0, 0, 0},
        {2, 3, 2, 3, 0, 2, 0, 1, 0},
        {3, 3, 3, 3, 1, 3, 0, 1, 1},
    };
    for (const auto& c : cases) {
        g_mapSet.clear();
        const uint32_t applied = g_mapApplied;
        FrNotifyParent(List(UI_OPTGR_QUALITY), CTLSLIDER_NOTIFY_CHANGED, c.slider, 0);
        const std::vector<std::pair<uint32_t, uint32_t>> map = {{2, c.terrain}, {1, c.reflection}};
        EXPECT_EQ(g_mapSet, map) << c.slider;
        EXPECT_EQ(g_mapApplied, applied + 1) << c.slider;
        for (uint32_t mode : {uint32_t{GR_MODE_WINDOWED}, uint32_t{GR_MODE_FULLSCREEN}}) {
            EXPECT_EQ(GrDevGetModeSetting(nullptr, mode, 9), c.shader) << c.slider << " " << mode;
            EXPECT_EQ(GrDevGetModeSetting(nullptr, mode, 12), c.filter) << c.slider << " " << mode;
            EXPECT_EQ(GrDevGetModeSetting(nullptr, mode, 13), c.texture) << c.slider << " " << mode;
        }
        EXPECT_EQ(g_shadow, c.shadow) << c.slider;
        EXPECT_EQ(PrGetEnum(5), static_cast<int32_t>(c.terrain)) << c.slider;
        EXPECT_EQ(PrGetEnum(2), static_cast<int32_t>(c.reflection)) << c.slider;
        EXPECT_EQ(PrGetEnum(3), static_cast<int32_t>(c.shader)) << c.slider;
        EXPECT_EQ(PrGetEnum(4), static_cast<int32_t>(c.shadow)) << c.slider;
        EXPECT_EQ(PrGetNumber(23), c.filter) << c.slider;
        EXPECT_EQ(PrGetNumber(22), c.texture) << c.slider;
        EXPECT_EQ(PrGetFlag(44), c.postProc) << c.slider;
        EXPECT_EQ(PrGetFlag(82), c.flag82) << c.slider;
    }
}

TEST_F(UiOptionsGrTest, TheInterfaceSizeListNeedsAScreenLargerThan800x600) {
    const struct {
        uint32_t width, height, enabled;
    } cases[] = {{800, 600, 0}, {1024, 600, 0}, {801, 601, 1}, {1024, 768, 1}};
    for (const auto& c : cases) {
        Device({{1024, 768, 32, 60}}, c.width, c.height);
        Open();
        EXPECT_EQ(FrIsEnabled(List(UI_OPTGR_SCALE)) != 0, c.enabled != 0) << c.width;
        FrDestroy(m_page);
        m_page = 0;
        HandleClose(m_device);
        m_device = nullptr;
    }
}

TEST_F(UiOptionsGrTest, PickingAnInterfaceSizeSetsTheTextSizeClass) {
    Device({{1024, 768, 32, 60}});
    Open();
    EXPECT_EQ(Values(UI_OPTGR_SCALE), (std::vector<uint32_t>{~0u, 0, 1, 2}));
    Pick(UI_OPTGR_SCALE, 3);
    EXPECT_EQ(FrGetFontSizeClass(), 2);
    EXPECT_EQ(PrGetEnum(6), 2);
    Pick(UI_OPTGR_SCALE, 0);
    EXPECT_EQ(FrGetFontSizeClass(), -1);
}

}  // namespace
