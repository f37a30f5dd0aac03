// The options window on a bare frame system: its pages and tabs per style,
// the page remembered across openings, the window placement read from and
// written to its window preference, and the sound page driving the sound
// system's options and the preferences through its controls' notifications.

#include "Products/Zv/Ui/UiOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/sound/MusicPlugin.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Engine/sound/SndMain.h"
#include "Products/Zv/Ui/UiLanguage.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/PrApi.h"
#include "Products/Zv/Ui/Controls/UiSkinArchive.h"

namespace {

std::vector<FrWord> g_pageEvents;  // word 1 of each page-change broadcast

uint32_t EventSpy(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_OPTIONS_EVENT_PAGE) g_pageEvents.push_back(w);
    return FrDefProc(msg, w, l);
}

class UiOptionsTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        m_recDevice.Stop();  // the fixture's own device below
        // The graphics page reads the default device: a recording one in a window.
        TimeSetContextTime(1000, 0x01D0000000000000ull);
        RecReset();
        RecCfg(3).modes = {{1024, 768, 32, 60}};
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        m_device = GrDevCreate(3, 0, nullptr);
        GrDevSetDefault(m_device);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        GrDevApplySettings(m_device);
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        // The general page asks which languages are allowed: no installation here.
        static const UiLanguageHooks kLanguage{nullptr, [] { return int32_t{-1}; }, nullptr};
        UiSetHooksPart(&UiHooks::language, &kLanguage);
        SndResetOptions();
        g_pageEvents.clear();
        m_spy = FrCreate(0, 0, 7, EventSpy, 0, nullptr);
        FrSubscribe(m_spy, UI_OPTIONS_EVENT_PAGE);
    }
    void TearDown() override {
        FrDestroy(m_spy);
        MusicPluginState = MUSIC_PLUGIN_NONE;
        SndResetOptions();
        UiLanguageShutdown();
        UiSetHooksPart(&UiHooks::language, nullptr);
        UiOptionsShutdownState();
        PrUnload();
        PrSetHooks(nullptr);
        // The content models are engine models: they go with the frames, before the engine.
        ControlTextTest::TearDown();
        HandleClose(m_device);
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
    }
    FrameId Open(uint32_t style) {
        const FrameId o = FrCreate(m_parent, style, 0, DlgOptions, 0, u"Options");
        FrSetPosition(o, FrPoint{100, 50}, FrSize{400, 500});
        FrRectUpdateAll();
        return o;
    }
    static FrameId Pages(FrameId o) { return FrGetChild(o, UI_OPTIONS_CHILD_PAGES); }
    static uint32_t TabEnabled(FrameId o, uint32_t page) { return CtlQuery70W(Pages(o), page); }
    static uint32_t Current(FrameId o) {
        uint32_t page = ~0u;
        FrSendMsg(Pages(o), CTLPAGE_GETCURRENT, 0, reinterpret_cast<FrWord>(&page));
        return page;
    }
    // The sound page inside its view's frame list.
    static FrameId SoundPage(FrameId o) {
        const FrameId view = CtlQuery68W(Pages(o), UI_OPTIONS_PAGE_SOUND);
        return CtlQuery69W(CtlQuery7FFFFFFC(view), 0);
    }
    FrameId m_spy = 0;
    HGrDevice m_device = nullptr;
};

TEST_F(UiOptionsTest, TabsFollowTheStyleAndOnlyBuiltPagesAreEnabled) {
    const struct {
        uint32_t style;
        uint32_t enabled[UI_OPTIONS_PAGE_COUNT];
    } cases[] = {
        // The pregame window has no key bindings or customization page.
        {32, {1, 1, 1, 1, 1}},
        {1056, {1, 1, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        const FrameId o = Open(c.style);
        for (uint32_t p = 0; p < UI_OPTIONS_PAGE_COUNT; ++p) {
            ASSERT_NE(FrGetChild(Pages(o), ~p), 0u) << c.style << " tab " << p;
            EXPECT_EQ(TabEnabled(o, p), c.enabled[p]) << c.style << " tab " << p;
        }
        EXPECT_NE(SoundPage(o), 0u);
        FrDestroy(o);
    }
}

TEST_F(UiOptionsTest, RemembersTheChosenPageButNotUnderTheCustomizationStyle) {
    FrameId o = Open(32);
    EXPECT_EQ(UiOptionsGetRememberedPage(), 0u);
    EXPECT_EQ(Current(o), uint32_t{UI_OPTIONS_PAGE_GENERAL});
    EXPECT_EQ(g_pageEvents, std::vector<FrWord>{0});  // the general page, announced
    g_pageEvents.clear();
    CtlSend64(FrGetChild(Pages(o), ~uint32_t{UI_OPTIONS_PAGE_SOUND}));  // click the sound tab
    EXPECT_EQ(Current(o), uint32_t{UI_OPTIONS_PAGE_SOUND});
    EXPECT_EQ(UiOptionsGetRememberedPage(), uint32_t{UI_OPTIONS_PAGE_SOUND});
    EXPECT_EQ(g_pageEvents, std::vector<FrWord>{0});
    FrDestroy(o);

    // Reopened: the sound page again, announced.
    g_pageEvents.clear();
    o = Open(32);
    EXPECT_EQ(Current(o), uint32_t{UI_OPTIONS_PAGE_SOUND});
    EXPECT_EQ(g_pageEvents, std::vector<FrWord>{0});
    FrDestroy(o);

    // The customization style shows page 4 (word 1 = 1) and keeps the remembered page.
    g_pageEvents.clear();
    o = Open(2080);
    EXPECT_EQ(Current(o), uint32_t{UI_OPTIONS_PAGE_CUSTOMIZE});
    EXPECT_EQ(g_pageEvents, std::vector<FrWord>{1});
    CtlSend64(FrGetChild(Pages(o), ~uint32_t{UI_OPTIONS_PAGE_SOUND}));
    EXPECT_EQ(UiOptionsGetRememberedPage(), uint32_t{UI_OPTIONS_PAGE_SOUND});
    FrDestroy(o);
}

TEST_F(UiOptionsTest, PlacementComesFromTheWindowPreferenceOfItsStyle) {
    // Record {flags, left, top distance, right, bottom distance}.
    const PrWindow stored{12 | 1, {10, 20, 310, 220}};
    PrSetWindow(UI_OPTIONS_PREF_WINDOW_PREGAME, &stored);
    const PrWindow other{5, {1, 2, 3, 4}};  // not a placement record
    PrSetWindow(UI_OPTIONS_PREF_WINDOW, &other);

    FrameId o = FrCreate(m_parent, 1056, 0, DlgOptions, 0, u"Options");
    FramePlacement p{};
    FrGetPlacement(o, &p);
    EXPECT_EQ(p.anchors, uint32_t{FR_ANCHOR_LEFT | FR_ANCHOR_TOP});
    EXPECT_FLOAT_EQ(p.left, 10);
    EXPECT_FLOAT_EQ(p.bottom, 220);
    EXPECT_FLOAT_EQ(p.right, 310);
    EXPECT_FLOAT_EQ(p.top, 20);
    FrDestroy(o);

    o = FrCreate(m_parent, 32, 0, DlgOptions, 0, u"Options");
    FrGetPlacement(o, &p);
    EXPECT_EQ(p.anchors & (FR_ANCHOR_LEFT | FR_ANCHOR_TOP), 0u);
    FrDestroy(o);
}

TEST_F(UiOptionsTest, MoveAndResizeEndStoreTheRectangleMeasuredFromTheParentsTop) {
    const struct {
        uint32_t style, pref, msg;
        bool open;
    } cases[] = {
        {32, UI_OPTIONS_PREF_WINDOW, FR_MSG_MOVE_END, false},
        {1056, UI_OPTIONS_PREF_WINDOW_PREGAME, FR_MSG_SIZE_END, true},
    };
    for (const auto& c : cases) {
        PrSetWindowOpen(c.pref, c.open ? 1 : 0);
        const FrameId o = Open(c.style);  // at {100, 50}, 400 x 500, in an 800 x 600 parent
        FrMsgSendTop(o, c.msg, 0, 0);
        PrWindow w{};
        PrGetWindow(c.pref, &w);
        EXPECT_EQ(w.flags, 12u | (c.open ? 1u : 0u)) << c.style;
        // Left 100, right 500; upper edge at 550 is 50 below the top, lower edge 50 is 550.
        EXPECT_FLOAT_EQ(w.rect[0], 100) << c.style;
        EXPECT_FLOAT_EQ(w.rect[1], 50) << c.style;
        EXPECT_FLOAT_EQ(w.rect[2], 500) << c.style;
        EXPECT_FLOAT_EQ(w.rect[3], 550) << c.style;
        FrDestroy(o);
    }
}

TEST_F(UiOptionsTest, VolumeSlidersSetTheirGroupAndPreference) {
    const FrameId o = Open(32);
    const FrameId page = SoundPage(o);
    ASSERT_NE(page, 0u);
    const struct {
        uint32_t slider, group, pref, value;
    } cases[] = {
        {2, 3, 27, 37}, {4, 0, 24, 100}, {6, 1, 26, 5}, {8, 4, 25, 64}, {10, 2, 28, 0},
    };
    for (const auto& c : cases) {
        const FrameId s = FrGetChild(page, c.slider);
        ASSERT_NE(s, 0u) << c.slider;
        FrNotifyParent(s, CTLSLIDER_NOTIFY_CHANGED, c.value, 0);
        EXPECT_NEAR(SndGetGroupVolume(c.group), c.value / 100.0, 0.001) << c.slider;
        EXPECT_EQ(PrGetNumber(c.pref), c.value) << c.slider;
    }
    // The other groups kept the defaults' 0.8 until their own slider moved.
    FrDestroy(o);
}

TEST_F(UiOptionsTest, RefreshShowsTheSoundOptionsAndTheNullDeviceDisablesHardware) {
    SndSetGroupVolume(3, 0.37f);
    SndSetGroupVolume(2, 0.05f);
    SndSetChannelLevel(3);
    SndSetPlayInBackground(true);
    const FrameId o = Open(32);
    const FrameId page = SoundPage(o);
    ASSERT_NE(page, 0u);
    // Volumes 0.37 and 0.05 through the sound system's centibel storage come back as 37
    // and 5 (2000 log10 v truncated, then back: checked for every percent by hand).
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(page, 2)), 37);
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(page, 10)), 5);
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(page, 4)), 80);
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(page, UI_OPTSOUND_CHANNEL_LEVEL)), 3);
    EXPECT_EQ(CtlQuery66(FrGetChild(page, UI_OPTSOUND_MUTE_BACKGROUND)), 0u);  // plays on
    // The null device has no hardware 3D channels and no reverb.
    EXPECT_EQ(FrIsEnabled(FrGetChild(page, UI_OPTSOUND_HARDWARE)), 0u);
    EXPECT_EQ(FrIsEnabled(FrGetChild(page, UI_OPTSOUND_REVERB)), 0u);
    FrDestroy(o);
}

TEST_F(UiOptionsTest, CheckBoxesAndChannelLevelWriteTheirFlags) {
    const FrameId o = Open(32);
    const FrameId page = SoundPage(o);
    const FrameId mute = FrGetChild(page, UI_OPTSOUND_MUTE_BACKGROUND);
    FrNotifyParent(mute, CTLBTN_NOTIFY_UNCHECKED, 0, 0);
    EXPECT_TRUE(SndGetPlayInBackground());
    EXPECT_EQ(PrGetFlag(55), 1u);
    FrNotifyParent(mute, CTLBTN_NOTIFY_CHECKED, 0, 0);
    EXPECT_FALSE(SndGetPlayInBackground());
    EXPECT_EQ(PrGetFlag(55), 0u);

    FrNotifyParent(FrGetChild(page, UI_OPTSOUND_CHANNEL_LEVEL), CTLSLIDER_NOTIFY_CHANGED, 4, 0);
    EXPECT_EQ(SndGetChannelLevel(), 4);
    EXPECT_EQ(PrGetNumber(19), 4u);

    const FrameId reverb = FrGetChild(page, UI_OPTSOUND_REVERB);
    FrNotifyParent(reverb, CTLBTN_NOTIFY_CHECKED, 0, 0);
    EXPECT_TRUE(SndGetReverb());
    EXPECT_EQ(PrGetFlag(54), 1u);

    const FrameId hardware = FrGetChild(page, UI_OPTSOUND_HARDWARE);
    FrNotifyParent(hardware, CTLBTN_NOTIFY_CHECKED, 0, 0);
    EXPECT_TRUE(SndGetHardwareMixing());
    EXPECT_EQ(PrGetFlag(56), 1u);
    EXPECT_EQ(FrIsEnabled(reverb), 0u);  // the null device has no reverb
    CtlSend65W(reverb, 1);
    // Hardware off unticks and disables the reverb box, and leaves flag 54 alone.
    FrNotifyParent(hardware, CTLBTN_NOTIFY_UNCHECKED, 0, 0);
    EXPECT_FALSE(SndGetHardwareMixing());
    EXPECT_EQ(PrGetFlag(56), 0u);
    EXPECT_EQ(CtlQuery66(reverb), 0u);
    EXPECT_EQ(FrIsEnabled(reverb), 0u);
    EXPECT_EQ(PrGetFlag(54), 1u);
    FrDestroy(o);
}

TEST_F(UiOptionsTest, DefaultsButtonRestoresTheSoundAndWritesItBack) {
    const FrameId o = Open(32);
    const FrameId page = SoundPage(o);
    FrNotifyParent(FrGetChild(page, 2), CTLSLIDER_NOTIFY_CHANGED, 12, 0);
    FrNotifyParent(FrGetChild(page, UI_OPTSOUND_MUTE_BACKGROUND), CTLBTN_NOTIFY_UNCHECKED, 0, 0);
    FrNotifyParent(FrGetChild(page, UI_OPTSOUND_CHANNEL_LEVEL), CTLSLIDER_NOTIFY_CHANGED, 4, 0);
    FrNotifyParent(FrGetChild(page, UI_OPTSOUND_DEFAULTS), 6, 0, 0);
    // The sound defaults: every group at 0.8 (80 after the centibel round trip),
    // channel level 2, background play, hardware mixing and reverb off.
    for (uint32_t pref = 24; pref <= 28; ++pref) EXPECT_EQ(PrGetNumber(pref), 80u) << pref;
    EXPECT_EQ(PrGetNumber(19), 2u);
    EXPECT_EQ(PrGetFlag(55), 0u);
    EXPECT_EQ(PrGetFlag(56), 0u);
    EXPECT_EQ(PrGetFlag(54), 0u);
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(page, 2)), 80);
    EXPECT_EQ(CtlSliderGetValue(FrGetChild(page, UI_OPTSOUND_CHANNEL_LEVEL)), 2);
    EXPECT_NE(CtlQuery66(FrGetChild(page, UI_OPTSOUND_MUTE_BACKGROUND)), 0u);
    FrDestroy(o);
}

TEST_F(UiOptionsTest, MusicStatusShowsTheCellOfThePluginState) {
    const struct {
        uint32_t state;
        bool shown;
        uint32_t cell;
    } cases[] = {
        {MUSIC_PLUGIN_NONE, false, 0},
        {MUSIC_PLUGIN_FOUND, true, 1},
        {MUSIC_PLUGIN_LOADED, true, 3},
        {MUSIC_PLUGIN_PLAYING, true, 0},
        {7, false, 0},
    };
    // Every archive file holds a picture; the files read are noted.
    const HArchive archive = FileArchiveAttach(new CUiSkinArchive);
    FileArchiveSetDefault(archive);
    for (const auto& c : cases) {
        UiSkinPictureLog() = UiSkinPictures{};
        MusicPluginState = c.state;
        const FrameId s = FrCreate(m_parent, 0x300, 19, UiCtlMusicStatus, 0, u"MusicLinkStatus");
        const FrameId image = FrGetChild(s, 0);
        EXPECT_EQ(image != 0, c.shown) << c.state;
        const FrSize size = FrMeasure(s, FrSize{500, 500});
        if (c.shown) {
            EXPECT_EQ(CtlQuery65(image), c.cell) << c.state;
            EXPECT_NE(FrHasTip(image), 0u) << c.state;
            EXPECT_EQ(UiSkinPictureLog().asked, std::vector<uint32_t>{UI_OPTIONS_MUSIC_FILE})
                << c.state;
            EXPECT_GT(size.width, 0) << c.state;
        } else {
            EXPECT_FLOAT_EQ(size.width, 0) << c.state;
            EXPECT_FLOAT_EQ(size.height, 0) << c.state;
        }
        FrDestroy(s);
    }
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

}  // namespace
