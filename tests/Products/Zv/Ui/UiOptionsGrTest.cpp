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
#include "Engine/Controls/CtlBtn.h"
#include "Products/Zv/Ui/UiOptions.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Ui/UiWait.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/PrApi.h"

namespace {

// The hooks are lambdas without captures, so what they record has to sit at namespace scope.
// Entries keep the order of the calls, and the preset test compares that order too.
std::vector<std::pair<uint32_t, uint32_t>> g_mapSet;  // {kind, value} the page set
// Counts calls of mapApplyPrefs. The preset test notes the value before each slider change and
// expects exactly one more after it.
uint32_t g_mapApplied = 0;
// Backs both shadowGet and shadowSet, so a value the page stores is also the one it reads back.
uint32_t g_shadow = 0;

// Fixture for the page tests. A test calls Device first and Open second, since the page fills its
// lists from the default device, and then drives the lists through Pick. The fixture owns m_device
// and m_page. A test that releases one early has to zero the member, because TearDown releases
// whatever is still set.
class UiOptionsGrTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        m_recDevice.Stop();                               // the tests make the devices they need
        TimeSetContextTime(1000, 0x01D0000000000000ull);  // the graphics timing reads it
        RecReset();
        // Static storage keeps the table valid until TearDown sets the back ends to null.
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        // Timers do nothing and this clock stands at 0, so a test that needs a confirmation to
        // expire sends the expiry itself.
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
        // Answers 2 for any kind, whatever mapSetPref was given. The tests therefore check map
        // preferences through g_mapSet and not by reading them back.
        h.mapGetPref = [](uint32_t) { return 2u; };
        h.mapSetPref = [](uint32_t kind, uint32_t value) { g_mapSet.emplace_back(kind, value); };
        h.mapApplyPrefs = [] { ++g_mapApplied; };
        h.shadowGet = [] { return g_shadow; };
        h.shadowSet = [](uint32_t q) { g_shadow = q; };
        UiSetHooksPart(&UiHooks::options, &h);
    }
    void TearDown() override {
        // The page goes while the device and the preferences still exist. A test that destroyed
        // its page has set m_page to 0.
        if (m_page) FrDestroy(m_page);
        UiOptionsShutdownState();
        PrUnload();
        PrSetHooks(nullptr);
        // The frames' models and named textures go first, the engine's ids after them.
        ControlTextTest::TearDown();
        if (m_device) HandleClose(m_device);
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    // A windowed device of the given size on an adapter with these modes.
    void Device(std::vector<RecMode> modes, uint32_t width = 1024, uint32_t height = 768) {
        // The mode list has to be in place before GrDevCreate makes a device of the same back end
        // kind, 3. Each entry is width, height, colour depth and refresh rate.
        RecCfg(3).modes = std::move(modes);
        m_device = GrDevCreate(3, 0, nullptr);
        // A fatal assertion in a helper leaves only the helper, so after a failure here the test
        // body still runs on.
        ASSERT_NE(m_device, nullptr);
        GrDevSetDefault(m_device);
        // Width and height are stored for the windowed mode first. Selecting that mode and
        // applying then brings the device up at this size.
        GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_WIDTH, width);
        GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_HEIGHT, height);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(m_device));
    }
    // Overwrites m_page, so a test that opens the page more than once destroys the old one first.
    void Open() { m_page = FrCreate(m_parent, 0x300, 1, DlgOptGr, 0, nullptr); }
    // Works for any child of the page, so the tests also use it for sliders and check boxes. The
    // result is 0 when there is no such child.
    FrameId List(uint32_t id) const { return FrGetChild(m_page, id); }
    // Picks item index of a list as the player does.
    void Pick(uint32_t id, uint32_t index) {
        // Two steps: the first changes the selection in the list, the second tells the page about
        // it. The panel test for the automatic choice uses the first alone to leave a choice
        // unapplied.
        CtlSend75W(List(id), index);
        FrNotifyParent(List(id), CTLDROPLIST_NOTIFY_SELECTED, index, 0);
    }
    // Collects the value attached to each item, in list order, and not its label. For the refresh
    // list these are the rates, with 0 for the default.
    std::vector<uint32_t> Values(uint32_t id) const {
        std::vector<uint32_t> v;
        for (uint32_t i = 0; i < CtlQuery68P(List(id)); ++i)
            v.push_back(CtlQuery72Args(List(id), i));
        return v;
    }
    // A null device means the default one, which Device has set.
    static uint32_t Fs(uint32_t setting) {
        return GrDevGetModeSetting(nullptr, GR_MODE_FULLSCREEN, setting);
    }
    HGrDevice m_device = nullptr;
    FrameId m_page = 0;
};

TEST_F(UiOptionsGrTest, SmallOrSixteenBitModesLeaveOnlyTheWindowedChoice) {
    // Each mode fails a limit: 640 x 480 and 799 x 600 are too narrow, 800 x 599 is one line too
    // low, and the other two have only 16 bits. The next test shows 800 x 600 at 24 bits being
    // accepted.
    Device({{640, 480, 32, 60},
            {800, 600, 16, 60},
            {1024, 768, 16, 75},
            {799, 600, 32, 60},
            {800, 599, 32, 60}});
    Open();
    // The one item left is the windowed choice, which is item 0.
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
    // Sizes come in ascending order although the adapter lists 1280 x 1024 first. For 1024 x 768
    // the rates 75, 60 and 60 become 60 and 75, with the default 0 in front.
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
        // Destroyed here so that the next pass finds the confirmation of its own change and not
        // this one.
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
    // The first item is "none", with value 0. A device offering nothing else makes last 0, and the
    // checks below still hold.
    EXPECT_EQ(offered[0], 0u);
    // Pick the last level the device offers (at least "none").
    const uint32_t last = static_cast<uint32_t>(offered.size() - 1);
    Pick(UI_OPTGR_MULTISAMPLE, last);
    EXPECT_EQ(FrGetChild(m_page, UI_OPTGR_CONFIRM), 0u);
    EXPECT_EQ(GrDevGetMode(nullptr), uint32_t{GR_MODE_WINDOWED});
    // The setting and the preference hold the value of the item, not its index in the list.
    EXPECT_EQ(GrDevGetModeSetting(nullptr, GR_MODE_WINDOWED, GR_SET_MULTISAMPLE), offered[last]);
    EXPECT_EQ(PrGetEnum(1), static_cast<int32_t>(offered[last]));
}

TEST_F(UiOptionsGrTest, ADeclinedOrExpiredConfirmationGoesBackToTheOldMode) {
    Device({{1024, 768, 32, 60}, {1024, 768, 32, 75}});
    Open();
    // Both modes have one size, so item 1 is 1024 x 768 and item 0 stays the windowed choice.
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
    // Removing the confirmation without an answer leaves the device in full screen, so the refresh
    // list still offers its rates.
    FrDestroy(FrGetChild(m_page, UI_OPTGR_CONFIRM));
    Pick(UI_OPTGR_REFRESH, 2);  // 0, 60, 75
    EXPECT_EQ(Fs(GR_SET_REFRESH), 75u);
    EXPECT_EQ(PrGetNumber(13), 75u);
}

TEST_F(UiOptionsGrTest, QualityPresetsWriteBothModesAndTheirPreferences) {
    Device({{1024, 768, 32, 60}});
    Open();
    // One row per slider position, with the values expected after it. Position 3, for example,
    // stores shader 3 and filter 1 in both modes and sets flag 82, which the lower positions leave
    // at 0.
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
        // Kind 2 is set before kind 1, and a single apply follows for the pair.
        const std::vector<std::pair<uint32_t, uint32_t>> map = {{2, c.terrain}, {1, c.reflection}};
        EXPECT_EQ(g_mapSet, map) << c.slider;
        EXPECT_EQ(g_mapApplied, applied + 1) << c.slider;
        // The preset goes into the settings of both modes, including the one not in use, so
        // changing between windowed and full screen keeps the quality.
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
    // Both sides must exceed the limit: 1024 x 600 is wide enough but its height is not above 600,
    // while 801 x 601 just passes.
    const struct {
        uint32_t width, height, enabled;
    } cases[] = {{800, 600, 0}, {1024, 600, 0}, {801, 601, 1}, {1024, 768, 1}};
    for (const auto& c : cases) {
        // The adapter's mode is the same in each case. Only the size of the windowed device
        // changes.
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
    // The value ~0u is -1 when read as signed. Index 3 therefore gives size class 2, and index 0
    // gives -1.
    EXPECT_EQ(Values(UI_OPTGR_SCALE), (std::vector<uint32_t>{~0u, 0, 1, 2}));
    Pick(UI_OPTGR_SCALE, 3);
    EXPECT_EQ(FrGetFontSizeClass(), 2);
    EXPECT_EQ(PrGetEnum(6), 2);
    Pick(UI_OPTGR_SCALE, 0);
    EXPECT_EQ(FrGetFontSizeClass(), -1);
}

// ---- The detailed panel ("Advanced") ----

uint32_t g_postStarts = 0, g_postStops = 0, g_postRunning = 0;

// Opens the detailed panel directly under the test's parent frame, without the page around it, so
// what the panel reports upwards lands in CtlNotes.
class UiOptionsPanelTest : public UiOptionsGrTest {
protected:
    void SetUp() override {
        UiOptionsGrTest::SetUp();
        g_postStarts = g_postStops = g_postRunning = 0;
        // This set replaces the one from the base fixture, so its five hooks are repeated and
        // postProcRunning is added.
        UiOptionsHooks h{};
        h.mapGetPref = [](uint32_t) { return 2u; };
        h.mapSetPref = [](uint32_t kind, uint32_t value) { g_mapSet.emplace_back(kind, value); };
        h.mapApplyPrefs = [] { ++g_mapApplied; };
        h.shadowGet = [] { return g_shadow; };
        h.shadowSet = [](uint32_t q) { g_shadow = q; };
        h.postProcRunning = [] { return g_postRunning; };
        UiSetHooksPart(&UiHooks::options, &h);
        UiStartHooks s{};
        // Start and stop only count. g_postRunning stays 0, so the panel is told that nothing is
        // running even after a start.
        s.postProcStart = [] { ++g_postStarts; };
        s.postProcStop = [] { ++g_postStops; };
        UiSetHooksPart(&UiHooks::start, &s);
    }
    void TearDown() override {
        UiSetHooksPart(&UiHooks::start, nullptr);
        UiOptionsGrTest::TearDown();
    }
    // A device of back end kind 2 or 3, then the panel.
    void OpenPanel(uint32_t backEnd = 3) {
        RecCfg(backEnd).modes = {{1024, 768, 32, 60}};
        m_device = GrDevCreate(backEnd, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        GrDevSetDefault(m_device);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        GrDevApplySettings(m_device);
        m_page = FrCreate(m_parent, 0x300, 2, DlgGraphics, 0, u"Advanced");
        // Drops notes made while the panel was created, so a test sees only those its own actions
        // cause.
        CtlNotes().clear();
    }
    // Returns the windowed value after checking that full screen holds the same one, so a caller
    // compares a single number for both modes.
    static uint32_t Both(uint32_t setting) {
        const uint32_t w = GrDevGetModeSetting(nullptr, GR_MODE_WINDOWED, setting);
        EXPECT_EQ(GrDevGetModeSetting(nullptr, GR_MODE_FULLSCREEN, setting), w) << setting;
        return w;
    }
};

TEST_F(UiOptionsPanelTest, GammaSliderMapsOntoHalfToThreeAndAHalfIn16Dot16) {
    OpenPanel();
    const struct {
        uint32_t slider, setting;
    } cases[] = {
        {0, 32768},      // 0.5 x 65536
        {1000, 229376},  // 3.5 x 65536
        {166, 65404},    // (3 x 0.166 + 0.5) x 65536 = 65404.9
        {500, 131072},   // 2.0 x 65536
    };
    for (const auto& c : cases) {
        CtlSliderSetValue(List(12), static_cast<int32_t>(c.slider));
        FrNotifyParent(List(12), CTLSLIDER_NOTIFY_CHANGED, c.slider, 0);
        EXPECT_EQ(Both(4), c.setting) << c.slider;
        EXPECT_EQ(PrGetNumber(8), c.setting) << c.slider;
        // Exactly one note for each slider move, with nothing left over from the pass before.
        EXPECT_EQ(CtlNotesJoin(), "6:0") << c.slider;  // the page hears of it
    }
}

TEST_F(UiOptionsPanelTest, RefreshPlacesTheGammaSliderFromTheFullScreenSetting) {
    OpenPanel();
    const struct {
        uint32_t setting;
        int32_t slider;
    } cases[] = {
        {0, 166},        // unset counts as gamma 1.0: (1 - 0.5) / 3 x 1000 = 166.7
        {65536, 166},    // 1.0
        {32768, 0},      // 0.5
        {229376, 1000},  // 3.5
        {131072, 500},   // 2.0
    };
    for (const auto& c : cases) {
        // Only the full screen setting is changed, which shows that the refresh reads this one.
        // The positions are cut to whole numbers, so 65536 gives 166, and the slider test above
        // turns 166 into 65404 and not back into 65536.
        GrDevSetModeSetting(nullptr, GR_MODE_FULLSCREEN, 4, c.setting);
        FrSendMsg(m_page, UI_OPTGR_PANEL_REFRESH, 0, 0);
        EXPECT_EQ(CtlSliderGetValue(List(12)), c.slider) << c.setting;
    }
}

TEST_F(UiOptionsPanelTest, PostProcessingBoxOnlyOnBackEndKind3) {
    const struct {
        // Kind 2 has to come first: g_postStarts and flag 44 are not reset between the cases, and
        // a start from kind 3 would still be counted.
        uint32_t backEnd, enabled, starts, flag;
    } cases[] = {{2, 0, 0, 0}, {3, 1, 1, 1}};
    for (const auto& c : cases) {
        OpenPanel(c.backEnd);
        const FrameId box = List(14);
        EXPECT_EQ(FrIsEnabled(box) != 0, c.enabled != 0) << c.backEnd;
        // The tick and its notification are sent even when the box is disabled, so for kind 2 this
        // also checks that the panel itself ignores them.
        CtlSend65W(box, 1);
        FrNotifyParent(box, CTLBTN_NOTIFY_CHECKED, 0, 0);
        EXPECT_EQ(g_postStarts, c.starts) << c.backEnd;
        EXPECT_EQ(PrGetFlag(44), c.flag) << c.backEnd;
        FrDestroy(m_page);
        m_page = 0;
        HandleClose(m_device);
        m_device = nullptr;
    }
}

TEST_F(UiOptionsPanelTest, AutomaticChoiceKeepsTheShaderButAppliesEverything) {
    OpenPanel();
    CtlSend75W(List(10), 2);  // shader "3", chosen before and never applied
    // The item values of this list are not its indices: index 2 carries shader value 3, the number
    // expected in both modes below.
    ASSERT_EQ(CtlQuery72Args(List(10), 2), 3u);
    FrNotifyParent(List(18), 6, 0, 0);
    EXPECT_EQ(Both(9), 3u);
    EXPECT_EQ(PrGetEnum(3), 3);
    EXPECT_EQ(Both(15), 1u);  // vertical sync ticked
    EXPECT_EQ(PrGetFlag(65), 1u);
    // Gamma was never set, so the slider stood at 166, and applying it writes (3 x 0.166 + 0.5) x
    // 65536, cut to 65404.
    EXPECT_EQ(Both(4), 65404u);  // slider 166
    EXPECT_EQ(PrGetFlag(82), 0u);
    // Many settings change, yet the map preferences are applied once and the parent gets a single
    // note.
    EXPECT_EQ(g_mapApplied, 1u);
    EXPECT_EQ(CtlNotesJoin(), "6:0");
}

}  // namespace
