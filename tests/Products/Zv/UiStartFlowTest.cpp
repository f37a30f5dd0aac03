// The UI's start, root and stop as the program runs them (ZvUiInit, then
// UiCreateRoot, then UiStop) over the recording graphics device: the language
// walk, the failure paths with their alerts, the account key of UiContext and
// the root's play-time reminder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrDriver.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/EvtGr.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Gm/GmContext.h"
#include "Products/Zv/Gm/HelpGuideHistory.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Products/Zv/Ui/UiRoot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/UiHooksPart.h"
#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvUi.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "ZvGraphicsTeardown.h"

namespace {

// Both clock functions below read this value and nothing in these tests advances it, so real time
// stands still. Play time is driven separately, through g_minute.
uint64_t g_ms = 5000;
uint32_t pMs() { return static_cast<uint32_t>(g_ms); }
// File time counts units of 100 ns, hence the factor: 5000 ms gives 50,000,000.
uint64_t pFileTime() { return g_ms * 10000u; }

// The hooks are lambdas without captures, so they record here instead of in the fixture. Entries
// stay in call order, which lets a test check sequence as well as count.
std::vector<std::string> g_calls;
uint32_t g_minute = 0;

// Runs the real start and stop code against recording back ends and recording hooks. SetUp
// prepares everything short of the UI itself, so a test can still change the device or the hooks
// before it calls Start.
class UiStartFlowTest : public testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_minute = 1000;
        RecReset();
        TimeSetRealClock(pMs, pFileTime);
        // Static, because GrSetBackEnds receives only the address and the table has to outlive
        // SetUp.
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        GrTransInit();
        GrMatInternInit();
        GrModelInit();
        RecCfg(3).modes = {{800, 600, 24, 60}};
        // Entry 16 is the device id that the start compares with preference 12. SetUp gives both
        // the value 0x0400, so no question about the card comes up.
        RecCfg(3).caps = {{16, 0x0400}, {17, 0x10DE}};
        m_old = PropGetCurrent();
        m_prop = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_prop);
        TimeSetContextTime(pMs(), pFileTime());
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        ParamShutdown();
        // Set after PrLoad, so that loading cannot replace the preset values.
        PrSetNumber(12, 0x0400);  // the card is known
        PrSetFlag(46, 1);         // windowed
        UiStartHooks h{};
        h.alertShow = [](const char* m, uint32_t link) {
            // Only the first 30 characters are kept, exactly the length of "Unable to initialize
            // 3D output", so expected strings must be cut at the same place.
            g_calls.push_back("alert(" + std::string(m).substr(0, 30) + "," + std::to_string(link) +
                              ")");
        };
        h.alertAsk = [](const char*, const char*, uint32_t) {
            g_calls.push_back("ask");
            // Answering no makes the start give up on an unknown card.
            return false;
        };
        h.languageStart = [] { g_calls.push_back("languages"); };
        h.contextsCreate = [] { g_calls.push_back("contextsCreate"); };
        h.contextsDestroy = [] { g_calls.push_back("contextsDestroy"); };
        h.contextsReset = [] { g_calls.push_back("contextsReset"); };
        h.minuteClock = [] { return g_minute; };
        h.postPlayTime = [](uint32_t text, uint32_t minutes) {
            g_calls.push_back("reminder(" + std::to_string(text) + "," + std::to_string(minutes) +
                              ")");
        };
        UiSetHooksPart(&UiHooks::start, &h);
    }
    // Also runs after a failed start and after a test that already stopped the UI, so UiStop must
    // accept a UI that is not running. The hooks are removed only after it, since stopping calls
    // contextsDestroy.
    void TearDown() override {
        UiStop();
        FrModelFlushTextures();
        FrFontShutdown();
        EvtGrShutdown();
        FrSetDriverSteps(nullptr);
        UiSetHooksPart(&UiHooks::start, nullptr);
        PrUnload();
        PrSetHooks(nullptr);
        ParamShutdown();
        // The previous property context becomes current again before the test's own is destroyed,
        // so the current one never dangles.
        PropSetCurrent(m_old);
        PropDestroy(m_prop);
        ZvTestShutdownGraphics();
        TimeSetRealClock(nullptr, nullptr);
    }
    uint32_t Start() {
        ClientConfig config{};
        config.volUi = 50;
        return ZvUiInit(nullptr, &config);
    }
    // Returns the recorded calls that begin with prefix, in call order. "contexts" therefore
    // gathers the create, destroy and reset entries in one list.
    std::vector<std::string> Calls(const char* prefix) {
        std::vector<std::string> out;
        for (const std::string& c : g_calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    PropContext* m_old = nullptr;
    PropContext* m_prop = nullptr;
};

TEST_F(UiStartFlowTest, StartsOnTheDeviceAndChoosesTheLanguagesOnce) {
    ASSERT_EQ(Start(), 1u);
    EXPECT_EQ(Calls("languages").size(), 1u);
    EXPECT_TRUE(FrIsInitialized());
    EXPECT_EQ(GrDevGetMode(0), uint32_t(GR_MODE_WINDOWED));
    EXPECT_TRUE(Calls("alert").empty());
    EXPECT_TRUE(Calls("ask").empty());
}

TEST_F(UiStartFlowTest, NoDeviceShowsTheAlertAndEndsTheContext) {
    // Both device configurations refuse creation, so neither can stand in for the other.
    RecCfg(2).createStatus = RecCfg(3).createStatus = 5;
    EXPECT_EQ(Start(), 0u);
    EXPECT_EQ(Calls("alert"), std::vector<std::string>{"alert(Unable to initialize 3D output,1)"});
    EXPECT_FALSE(FrIsInitialized());
    EXPECT_FALSE(GrDevExists());
    EXPECT_TRUE(Calls("languages").empty());
}

TEST_F(UiStartFlowTest, RefusedCardClosesTheDeviceWithoutAFurtherMessage) {
    // Id 0x0001 differs from the preset 0x0400, so the question is asked once and the hook's no
    // ends the start.
    RecCfg(3).caps = {{16, 0x0001}, {17, 0x1234}};
    EXPECT_EQ(Start(), 0u);
    EXPECT_EQ(Calls("ask"), std::vector<std::string>{"ask"});
    EXPECT_TRUE(Calls("alert").empty());
    EXPECT_FALSE(GrDevExists());
    EXPECT_FALSE(FrIsInitialized());
}

TEST_F(UiStartFlowTest, AccountKeyAndPlayTimeReminder) {
    ASSERT_EQ(Start(), 1u);
    UiCreateRoot();
    FrameId root = FrGetChild(0, 0);
    ASSERT_NE(root, 0u);
    const uint8_t keyA[16] = {1, 2, 3};
    // Differs from keyA in the third byte only, so a comparison that stopped earlier would take
    // both for one account.
    const uint8_t keyB[16] = {1, 2, 4};
    // Set before the key, because the login minute is read from the clock when a new key arrives.
    g_minute = 100;
    UiContextSetKey(keyA);
    EXPECT_EQ(UiContextGet()->loginMinute, 100u);
    EXPECT_EQ(Calls("contextsReset").size(), 1u);
    // The same key again keeps the counts and the login minute.
    g_minute = 110;
    UiContextSetKey(keyA);
    EXPECT_EQ(UiContextGet()->loginMinute, 100u);
    EXPECT_EQ(Calls("contextsReset").size(), 1u);
    // Another account starts afresh.
    g_minute = 120;
    UiContextSetKey(keyB);
    EXPECT_EQ(UiContextGet()->loginMinute, 120u);
    EXPECT_EQ(Calls("contextsReset").size(), 2u);
    // The reminder speaks at most once per 60 minutes; after 120 minutes of
    // play its text changes.
    auto tick = [&](uint32_t minute) {
        // The message goes straight to the root, so no real timer is involved; the elapsed play
        // time comes from g_minute alone.
        g_minute = minute;
        FrTimerMsg m{1, 300.0f};
        FrMsgSendTop(root, FR_MSG_TIMER, reinterpret_cast<FrWord>(&m), 0);
    };
    // Login was at minute 120. Minutes 150 and 179 are too early, and 180 gives the first reminder
    // at 60 minutes. 200 and 239 fall within the next hour, 240 gives 120 minutes still with the
    // first text, 241 is too soon again, and 300 gives 180 minutes with the second text.
    for (uint32_t minute : {150u, 179u, 180u, 200u, 239u, 240u, 241u, 300u}) tick(minute);
    EXPECT_EQ(Calls("reminder"),
              (std::vector<std::string>{"reminder(31476,60)", "reminder(31476,120)",
                                        "reminder(31477,180)"}));
}

// The program's context hooks: the in-game UI context comes with the UI's
// context, is reset when another account logs in (not for the same one) and
// goes at the stop.
TEST_F(UiStartFlowTest, TheInGameContextFollowsTheAccount) {
    // Only the three context hooks are replaced by the program's; the others keep recording. This
    // has to precede Start, which already creates the context.
    UiStartHooks h = UiGetStartHooks();
    const UiStartHooks program = ZvUiStartHooks();
    h.contextsCreate = program.contextsCreate;
    h.contextsDestroy = program.contextsDestroy;
    h.contextsReset = program.contextsReset;
    UiSetHooksPart(&UiHooks::start, &h);
    ASSERT_EQ(Start(), 1u);
    ASSERT_TRUE(GmContextExists());
    const uint8_t keyA[16] = {7, 7};
    const uint8_t keyB[16] = {7, 8};
    UiContextSetKey(keyA);
    // Written after the first key, since that key counts as a new account too and resets the
    // context.
    GmContextGet()->mapZoom = 2.5f;
    HelpGuideNoteMap(12, 0);
    // The same account again keeps what the windows remember.
    UiContextSetKey(keyA);
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 2.5f);
    EXPECT_EQ(HelpGuideMapCount(), 1u);
    // Another account starts from the defaults.
    UiContextSetKey(keyB);
    EXPECT_FLOAT_EQ(GmContextGet()->mapZoom, 1.0f);
    EXPECT_EQ(HelpGuideMapCount(), 0u);
    UiStop();
    EXPECT_FALSE(GmContextExists());
    EXPECT_FALSE(HelpGuideHistoryExists());
}

TEST_F(UiStartFlowTest, StopUndoesTheStart) {
    ASSERT_EQ(Start(), 1u);
    UiCreateRoot();
    UiStop();
    EXPECT_FALSE(FrIsInitialized());
    // No reset appears in the list because this test never sets an account key.
    EXPECT_EQ(Calls("contexts"), (std::vector<std::string>{"contextsCreate", "contextsDestroy"}));
    // A second start in the same process works once the device is released.
    EvtGrShutdown();
    EXPECT_FALSE(GrDevExists());
    g_calls.clear();
    ASSERT_EQ(Start(), 1u);
    UiCreateRoot();
    EXPECT_NE(FrGetChild(0, 0), 0u);
}

}  // namespace
