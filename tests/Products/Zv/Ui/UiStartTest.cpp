// The UI entry's device and display mode choice over the recording back end,
// the video card check, and the small shared calls.

#include "Products/Zv/Ui/UiStart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/Time.h"
#include "Engine/graphics/GrBackEnd.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrId.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/graphics/RecBackEnd.h"
#include "Products/Zv/Ui/UiApi.h"
#include "Base/rtl/Token.h"
#include "Products/Zv/UiHooksPart.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"

namespace {

using Mode = std::tuple<uint32_t, uint32_t, uint32_t>;  // width, height, depth

// Modes offered to either back end, in the order they were offered, refused ones included.
std::vector<Mode> g_tried;
std::vector<Mode> g_accepted;  // empty: every mode applies
std::vector<std::string> g_alerts;
// The reply pAskAlert gives to a question; SetUp puts it back to yes, so a test that needs a no
// sets it after that.
bool g_answer = true;

// Text and link go into one string, "message#link", so a test can check the link by the end of the
// string. A null message is stored as empty text, because std::string must not be built from null.
void pRecordAlert(const char* message, uint32_t link) {
    g_alerts.push_back(std::string(message ? message : "") + "#" + std::to_string(link));
}
// Questions land in the same list as plain alerts, so the size of g_alerts counts both. The
// question text itself is not kept.
bool pAskAlert(const char* message, const char* question, uint32_t link) {
    pRecordAlert(message, link);
    return g_answer;
}

class UiStartTest : public testing::Test {
protected:
    void SetUp() override {
        RecReset();
        g_tried.clear();
        g_accepted.clear();
        g_alerts.clear();
        g_answer = true;
        // Static because GrSetBackEnds is handed its address and the tests run after SetUp has
        // returned.
        static const GrBackEnds kBackEnds = {RecEntry8, RecEntry9};
        GrSetBackEnds(&kBackEnds);
        GrDevInit();
        // Both back ends get the same modes and the same accept rule, so the expected results do
        // not depend on which of them the device is created with.
        for (uint32_t be : {2u, 3u}) {
            RecConfig& c = RecCfg(be);
            // Width, height, depth, refresh. The list holds the awkward cases: 640 x 480 only at
            // depth 16, 1024 x 768 at 60 twice, and 1280 x 1024 at 60 with both depths 24 and 32
            // but at 85 only with depth 24.
            c.modes = {{640, 480, 16, 60},   {800, 600, 24, 60},  {1024, 768, 24, 75},
                       {1024, 768, 24, 60},  {1024, 768, 24, 60}, {1280, 1024, 24, 85},
                       {1280, 1024, 32, 60}, {1280, 1024, 24, 60}};
            c.acceptMode = [](uint32_t w, uint32_t h, uint32_t bits) {
                // Recorded before the verdict, so that a failed attempt still shows in the order
                // the tests compare.
                g_tried.emplace_back(w, h, bits);
                if (g_accepted.empty()) return true;
                for (const Mode& m : g_accepted)
                    if (m == Mode{w, h, bits}) return true;
                return false;
            };
        }
        ParamShutdown();
        // Preferences without save timers or server uploads.
        PrHooks ph{};
        ph.timerSet = [](uint32_t, float) {};
        ph.timerKill = [](uint32_t) {};
        ph.timeNowMs = [] { return 0u; };
        PrSetHooks(&ph);
        PrUnload();
        PrLoad();
        PrSetFlag(UI_PR_FLAG_WINDOWED_TEST, 0);
        // Numbers 14, 15 and 13 are the full-screen width, height and refresh rate; 32 and 33 are
        // the window's size, seen in g_tried as 1000 x 700 with depth 0.
        PrSetNumber(14, 1280);
        PrSetNumber(15, 1024);
        PrSetNumber(13, 85);
        PrSetNumber(32, 1000);
        PrSetNumber(33, 700);
        UiStartHooks h{};
        h.alertShow = pRecordAlert;
        h.alertAsk = pAskAlert;
        UiSetHooksPart(&UiHooks::start, &h);
    }
    void TearDown() override {
        // The device goes before the graphics shutdown calls. A test that closes it itself sets
        // m_device to 0, or it would be closed a second time here.
        if (m_device) HandleClose(m_device);
        GrDevShutdown();
        GrPerfShutdown();
        GrIdShutdown();
        GrSetBackEnds(nullptr);
        UiSetHooksPart(&UiHooks::start, nullptr);
        ParamShutdown();
        PrUnload();
        // The hooks are taken away last, after PrUnload has run with them in place.
        PrSetHooks(nullptr);
    }
    // Preference flag that makes UiCreateDevice start in a window.
    static constexpr uint32_t UI_PR_FLAG_WINDOWED_TEST = 46;
    // The full-screen mode the device ends in: width, height, depth, refresh.
    std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> FullScreen() const {
        // Reads the settings kept for the full-screen mode, whichever mode the device is in; a
        // refresh of 0 means that no rate was chosen.
        return {GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, GR_SET_WIDTH),
                GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, GR_SET_HEIGHT),
                GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, GR_SET_BITS),
                GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, GR_SET_REFRESH)};
    }
    HHandle m_device = 0;
};

TEST_F(UiStartTest, PreferredModeAndItsRefreshRate) {
    struct Case {
        // A nonzero safe overrides the preference: the last row asks for the same mode as the
        // first, yet ends at 800 x 600.
        uint32_t width, height, refresh, safe;
        std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> want;
    } cases[] = {
        {1280, 1024, 85, 0, {1280, 1024, 24, 85}},  // listed at 85
        {1280, 1024, 75, 0, {1280, 1024, 24, 0}},   // 75 not listed for this mode
        {1024, 768, 60, 0, {1024, 768, 24, 60}},    // listed twice: kept once
        {1600, 1200, 60, 0, {800, 600, 24, 0}},     // no such mode
        {640, 480, 60, 0, {800, 600, 24, 0}},       // only at depth 16
        {1280, 1024, 85, 1, {800, 600, 24, 0}},     // Alt, Ctrl and Shift held
    };
    for (const Case& c : cases) {
        PrSetNumber(14, c.width);
        PrSetNumber(15, c.height);
        PrSetNumber(13, c.refresh);
        g_tried.clear();
        m_device = UiCreateDevice(c.safe);
        ASSERT_NE(m_device, nullptr);
        EXPECT_EQ(FullScreen(), c.want) << c.width << "x" << c.height << "@" << c.refresh;
        EXPECT_EQ(GrDevGetMode(m_device), uint32_t(GR_MODE_FULLSCREEN));
        // One attempt even for 1600 x 1200: an unsuitable preference is replaced from the mode
        // list before anything is applied, not after a refusal.
        EXPECT_EQ(g_tried.size(), 1u);
        HandleClose(m_device);
        m_device = 0;
    }
}

TEST_F(UiStartTest, WindowedIsTriedBeforeTheFallbackChain) {
    // Full screen at 1280 x 1024 fails; the window of 1000 x 700 applies.
    g_accepted = {{1000, 700, 0}};
    m_device = UiCreateDevice(0);
    ASSERT_NE(m_device, nullptr);
    EXPECT_EQ(GrDevGetMode(m_device), uint32_t(GR_MODE_WINDOWED));
    // A window is offered with depth 0, so the accepted entry above needs depth 0 as well: the
    // comparison covers all three values.
    std::vector<Mode> want = {{1280, 1024, 24}, {1000, 700, 0}};
    EXPECT_EQ(g_tried, want);
}

TEST_F(UiStartTest, FallbackChainEndsInFullScreen) {
    // Only 640 x 480 at depth 16 applies: every step of the chain is tried in order.
    g_accepted = {{640, 480, 16}};
    m_device = UiCreateDevice(0);
    ASSERT_NE(m_device, nullptr);
    // Seven attempts: the preferred mode, the window, then five fixed steps, each size at depth 32
    // before 16 until 640 x 480, which comes only at 16.
    std::vector<Mode> want = {{1280, 1024, 24}, {1000, 700, 0}, {1024, 768, 32}, {1024, 768, 16},
                              {800, 600, 32},   {800, 600, 16}, {640, 480, 16}};
    EXPECT_EQ(g_tried, want);
    EXPECT_EQ(GrDevGetMode(m_device), uint32_t(GR_MODE_FULLSCREEN));
    EXPECT_EQ(FullScreen(), std::make_tuple(640u, 480u, 16u, 0u));
    // Multisampling ends up off for both display modes, not only for the one that applied.
    EXPECT_EQ(GrDevGetModeSetting(m_device, GR_MODE_FULLSCREEN, GR_SET_MULTISAMPLE), 0u);
    EXPECT_EQ(GrDevGetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_MULTISAMPLE), 0u);
}

TEST_F(UiStartTest, WindowedPreferenceStartsWindowedAndNothingAppliesFails) {
    PrSetFlag(UI_PR_FLAG_WINDOWED_TEST, 1);
    m_device = UiCreateDevice(0);
    ASSERT_NE(m_device, nullptr);
    EXPECT_EQ(GrDevGetMode(m_device), uint32_t(GR_MODE_WINDOWED));
    // With the flag set, the full-screen preference of 1280 x 1024 is not tried first.
    EXPECT_EQ(g_tried, std::vector<Mode>{Mode(1000, 700, 0)});
    HandleClose(m_device);
    m_device = 0;
    // No mode at all: windowed, then the five steps, then no device.
    g_accepted = {{1, 1, 1}};
    g_tried.clear();
    EXPECT_EQ(UiCreateDevice(0), nullptr);
    // One fewer than the full chain of seven, because the preferred full-screen mode is left out.
    EXPECT_EQ(g_tried.size(), 6u);
    // The device made for the attempts must be gone too, not just missing from the return value.
    EXPECT_FALSE(GrDevExists());
}

TEST_F(UiStartTest, NoDeviceFails) {
    // Here creation itself fails on both back ends, whereas in the test above a device exists but
    // no mode applies to it.
    RecCfg(2).createStatus = RecCfg(3).createStatus = 5;
    EXPECT_EQ(UiCreateDevice(0), nullptr);
}

TEST_F(UiStartTest, VideoCardCheck) {
    struct Case {
        // lastDevice is preference number 12 before the check and lastAfter the same number after
        // it.
        uint32_t vendor, device, lastDevice;
        // Matters only when a question is asked: 10DE:0160 has the answer no and is still
        // accepted, because nothing is asked.
        bool answer;
        uint32_t accepted, asked, lastAfter;
    } cases[] = {
        // Known vendors, current cards: accepted, remembered.
        {0x10DE, 0x0400, 0, true, 1, 0, 0x0400},
        {0x1002, 0x9400, 0, true, 1, 0, 0x9400},
        {0x8086, 0x2A42, 0x2A42, true, 1, 0, 0x2A42},
        // Another vendor asks once per device id.
        {0x1234, 0x0001, 0, true, 1, 1, 0x0001},
        {0x1234, 0x0001, 0x0001, true, 1, 0, 0x0001},
        {0x1234, 0x0002, 0x0001, false, 0, 1, 0x0002},
        // Known-old ranges include both ends.
        {0x1002, 0x4C59, 0, true, 1, 1, 0x4C59},
        {0x1002, 0x4C5A, 0, false, 0, 1, 0x4C5A},
        {0x1002, 0x4C5B, 0, true, 1, 0, 0x4C5B},
        {0x8086, 0x712A, 0, false, 0, 1, 0x712A},
        {0x10DE, 0x015F, 0, false, 0, 1, 0x015F},
        {0x10DE, 0x0160, 0, false, 1, 0, 0x0160},
        // Always-warn cards ask even when remembered, and do not update it.
        {0x10DE, 0x002C, 0x002C, true, 1, 1, 0x002C},
        {0x5333, 0x8A26, 0x8A26, false, 0, 1, 0x8A26},
        {0x10DE, 0x00A0, 7, true, 1, 1, 7},
    };
    for (const Case& c : cases) {
        // Capability 16 carries the device id and 17 the vendor id.
        RecCfg(3).caps = {{16, c.device}, {17, c.vendor}};
        m_device = GrDevCreate(3, 0, nullptr);
        ASSERT_NE(m_device, nullptr);
        GrDevSelectMode(m_device, GR_MODE_WINDOWED);
        ASSERT_TRUE(GrDevApplySettings(m_device));
        PrSetNumber(12, c.lastDevice);
        g_alerts.clear();
        g_answer = c.answer;
        EXPECT_EQ(UiCheckVideoCard(m_device), c.accepted)
            << std::hex << c.vendor << ":" << c.device;
        EXPECT_EQ(g_alerts.size(), c.asked) << std::hex << c.vendor << ":" << c.device;
        if (!g_alerts.empty()) {
            // The alert must carry link 2; comparing only the last two characters leaves the
            // wording of the message free.
            EXPECT_EQ(g_alerts[0].substr(g_alerts[0].size() - 2), "#2");
        }
        // A refused card is remembered as well: for 1234:0002 the answer is no, yet the number
        // goes from 1 to 2.
        EXPECT_EQ(PrGetNumber(12), c.lastAfter) << std::hex << c.vendor << ":" << c.device;
        HandleClose(m_device);
        m_device = 0;
    }
}

TEST_F(UiStartTest, YesToTheQuestionNeedsTheModeToApplyAgain) {
    RecCfg(3).caps = {{16, 0x0001}, {17, 0x1234}};
    m_device = GrDevCreate(3, 0, nullptr);
    GrDevSelectMode(m_device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDevApplySettings(m_device));
    PrSetNumber(12, 0);
    GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_WIDTH, 1000);  // pending again
    GrDevSetModeSetting(m_device, GR_MODE_WINDOWED, GR_SET_HEIGHT, 700);
    // Set only after the first apply has succeeded. The pending window of 1000 x 700 is not in
    // this list, so applying it again fails.
    g_accepted = {{640, 480, 16}};
    // The answer is still yes from SetUp, so the 0 comes from the mode and not from the user; the
    // single alert below shows that the question was asked.
    EXPECT_EQ(UiCheckVideoCard(m_device), 0u);
    EXPECT_EQ(g_alerts.size(), 1u);
}

// Values from -2 to 6 have their own texts except -1, which gets the same text as anything out of
// range; 5 and 6 share one. The two extremes matter if the value is ever shifted to form an index:
// INT32_MAX + 2 would overflow.
TEST(UiStartCalls, TerritoryNameTexts) {
    struct Case {
        int32_t territory;
        uint32_t text;
    } cases[] = {{-2, 2575},   {0, 2576},           {1, 2580},          {2, 2578},    {3, 2581},
                 {4, 2579},    {5, 2577},           {6, 2577},          {-1, 100267}, {7, 100267},
                 {-3, 100267}, {INT32_MAX, 100267}, {INT32_MIN, 100267}};
    for (const Case& c : cases)
        EXPECT_EQ(UiGetTerritoryNameText(c.territory), c.text) << c.territory;
}

// Both accepted addresses contain "wiki." with the dot, once in the host and once in the path;
// "/wiki/" has the word without the dot and is refused.
TEST(UiStartCalls, WikiAddresses) {
    EXPECT_TRUE(UiUrlIsWiki("https://wiki.example.net/Skills"));
    EXPECT_TRUE(UiUrlIsWiki("http://www.example.net/wiki.html"));
    EXPECT_FALSE(UiUrlIsWiki("https://WIKI.example.net/"));  // case-sensitive
    EXPECT_FALSE(UiUrlIsWiki("https://example.net/wiki/"));
    EXPECT_FALSE(UiUrlIsWiki(""));
}

TEST(UiStartCalls, StartPasswordIsHandedOnOnceAndWipedEverywhere) {
    ParamShutdown();
    ClientConfig config{};
    // Sizes are in bytes with the terminator: 8 characters and a zero make 9 x 2 = 18, and the
    // address 6 x 2 = 12.
    std::memcpy(config.password, u"hunter22", 18);
    std::memcpy(config.email, u"a@b.c", 12);
    UiSetClientConfig(&config);
    // The option store holds the same text as start-up read it.
    CmdSetProcessLineProc([]() -> const char16_t* { return u"Zv.exe -password hunter22"; });
    ParamParse();
    // Shows that the option was really filled, so the zeros checked later come from the wipe.
    ASSERT_EQ(std::u16string(ParamGetString(PARAM_PASSWORD)), u"hunter22");
    char16_t out[256];
    ASSERT_EQ(UiTakeStartPassword(out, 256), 1u);
    EXPECT_EQ(std::u16string(out), u"hunter22");
    // Every character of every copy is zero, not only the first.
    const ClientConfig* ui = UiGetClientConfig();
    for (char16_t ch : ui->password) ASSERT_EQ(ch, 0);
    const char16_t* option = ParamGetString(PARAM_PASSWORD);
    for (uint32_t i = 0; i < PARAM_STRING_CHARS; ++i) ASSERT_EQ(option[i], 0);
    EXPECT_EQ(std::u16string(ui->email), u"a@b.c");  // the rest stays
    // A second call (a later return to the pregame) has nothing to send.
    out[0] = u'x';
    EXPECT_EQ(UiTakeStartPassword(out, 256), 0u);
    // The 'x' put there before the call shows that the empty string was written by it and not left
    // over.
    EXPECT_EQ(out[0], 0);
    const ClientConfig zero{};
    UiSetClientConfig(&zero);  // leave the process-wide copy as the next test expects it
    ParamShutdown();
    // Otherwise a later ParamParse in this process would read the password from this command line
    // again.
    CmdSetProcessLineProc(nullptr);
}

}  // namespace
