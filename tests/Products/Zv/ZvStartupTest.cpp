#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Token.h"
#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/ZvCompositeFile.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/ZvStartup.h"
#include "client/core/EdMail.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"
#include "client/core/PrApi.h"
#include "client/core/WebPage.h"
#include "client/game/ConstText.h"
#include "client/net/GcConn.h"
#include "platform/ExeTime.h"

namespace {

// Every step the recording table sees, with its arguments.
std::vector<std::string> g_steps;
uint32_t g_exits;
// Results of the steps whose result decides the run.
uint32_t g_installCheck, g_dnInitialize, g_dnStart, g_uiInit;

void pRec(const std::string& s) { g_steps.push_back(s); }
// The trace of the steps the start-up calls directly.
void pRec(const char* step) { g_steps.push_back(step); }
std::string pNum(const char* name, uint32_t v) {
    return std::string(name) + "(" + std::to_string(v) + ")";
}
std::string pText(const char* name, const char16_t* t) {
    std::string out = std::string(name) + "(";
    for (; t && *t; ++t) out += static_cast<char>(*t);
    return out + ")";
}

// A table in which every step records itself; the steps that steer the
// process (quit, the first context) also do the real thing.
ZvSteps pRecordingSteps() {
    ZvSteps s{};
    s.setDirToModule = [] { pRec("setDirToModule"); };
    s.getUserLanguage = []() -> uint32_t {
        pRec("getUserLanguage");
        return 3;
    };
    s.watchdogConfigure = [](uint32_t set, uint32_t clear) {
        pRec(pNum("watchdogConfigure", set * 10 + clear));
    };
    s.parseParams = [] { pRec("parseParams"); };
    s.setUserDir = [](const char16_t* d) { pRec(pText("setUserDir", d)); };
    s.runMediaCenter = [] { pRec("runMediaCenter"); };
    // The install texts are the built-in rows 27 to 41.
    s.installInit = [](const char* const* t, uint32_t n) {
        const bool rows =
            n == 15 && t[0] == ConstTxtEmbGetText(27) && t[14] == ConstTxtEmbGetText(41);
        pRec("installInit(" + std::to_string(n) + (rows ? ",rows)" : ",other)"));
    };
    s.getUserDir = [](char16_t* out, uint32_t n) {
        pRec(pNum("getUserDir", n));
        out[0] = u'U';
        out[1] = 0;
    };
    s.installCheck = [](uint32_t a) -> uint32_t {
        pRec(pNum("installCheck", a));
        return g_installCheck;
    };
    s.installFlag = []() -> uint32_t { return 0; };
    s.getTerritory = []() -> int32_t {
        pRec("getTerritory");
        return 7;
    };
    s.setTerritory = [](uint32_t t) { pRec(pNum("setTerritory", t)); };
    s.diagRunDialog = [](const char16_t* p) { pRec(pText("diagRunDialog", p)); };
    s.fcSrvGetPort = []() -> uint32_t { return 6112; };
    s.gcApiInit = [](uint32_t p) { pRec(pNum("gcApiInit", p)); };
    s.gcApiShutdown = [] { pRec("gcApiShutdown"); };
    s.dnSetEnabled = [](uint32_t e) { pRec(pNum("dnSetEnabled", e)); };
    s.dnInitialize = []() -> uint32_t {
        pRec("dnInitialize");
        return g_dnInitialize;
    };
    s.dnStart = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) -> uint32_t {
        pRec("dnStart(" + std::to_string(a) + std::to_string(b) + std::to_string(c) +
             std::to_string(d) + std::to_string(e) + ")");
        return g_dnStart;
    };
    s.dnCloseSplash = [] { pRec("dnCloseSplash"); };
    s.dnShutdown = [] { pRec("dnShutdown"); };
    s.uiInit = [](LogQueueRec** r, ClientConfig* c) -> uint32_t {
        pRec(pNum("uiInit", (r && *r ? 1000u : 0u) + (c != nullptr ? 1u : 0u)));
        return g_uiInit;
    };
    s.uiCreateRoot = [] { pRec("uiCreateRoot"); };
    s.uiShutdown = [] { pRec("uiShutdown"); };
    s.sndSetParam = [](uint32_t id, uint32_t v) { pRec(pNum("sndSetParam", id + v)); };
    s.sndSetDeviceKind = [](uint32_t k) { pRec(pNum("sndSetDeviceKind", k)); };
    s.sndLoadCategories = [](const char16_t* n) { pRec(pText("sndLoadCategories", n)); };
    s.sndLoadFile2 = [](const char16_t* n) { pRec(pText("sndLoadFile2", n)); };
    s.sndInit = [](uint32_t a) { pRec(pNum("sndInit", a)); };
    s.sndShutdown = [] { pRec("sndShutdown"); };
    s.sndSetFocus = [](uint32_t f) { pRec(pNum("sndSetFocus", f)); };
    s.trace = pRec;
    return s;
}

void pExit() { ++g_exits; }
void pNop(ExePollProc) {}
const EvtPlatformHooks kEvtHooks{pNop, pNop, pExit, nullptr};

// The main wait of the host: runs the scheduler as the workers would, lets
// the focus come and go once the first context runs, then quits as a player
// does and waits for the last context to end.
void pDrivenWait() {
    pRec("mainWait");
    uint32_t now = ExeTimeGetMs() + 1000;
    if (EvtSchedulerUsers() == 0) return;
    EvtSchedulerPass(now, 1);
    MainCliOnFocusLost(nullptr, nullptr);
    MainCliOnFocusGained(nullptr, nullptr);
    pRec("player quits");
    EvtRequestQuit();
    for (int i = 0; i < 20 && EvtSchedulerUsers() != 0; ++i)
        EvtSchedulerPass(now + 100 * (i + 1), 1);
}

const uint32_t kFlags[] = {PARAM_EXIT,    PARAM_NOSOUND,  PARAM_MUTE,       PARAM_DSOUND,
                           PARAM_SNDASIO, PARAM_SNDWINMM, PARAM_SNDFASTBUF, PARAM_DIAG,
                           PARAM_LODFULL, PARAM_MCE,      PARAM_IMAGE,      PARAM_REPAIR,
                           PARAM_UPDATE,  PARAM_FQDN};

// The option store is process-wide: tests set flags and put them back.
class ZvStartupTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // One command line for the whole program: an auth server address and a frame-rate limit.
        CmdSetProcessLineProc(
            []() -> const char16_t* { return u"Zv.exe -authsrv 10.1.2.3:7000 -fps 30"; });
        ParamParse();
        PrLoad();  // the expected territory comes from the preferences
    }
    void SetUp() override {
        for (uint32_t i = 0; i < std::size(kFlags); ++i) m_saved[i] = ParamGetFlag(kFlags[i]);
        Reset();
    }
    void TearDown() override {
        Clean();
        for (uint32_t i = 0; i < std::size(kFlags); ++i) ParamSetFlag(kFlags[i], m_saved[i]);
    }
    // A fresh process: no option flags, the recording table, no context.
    void Reset() {
        for (uint32_t f : kFlags) ParamSetFlag(f, 0);
        MainCliHooks hooks{};
        hooks.mainWait = pDrivenWait;
        MainCliSetHooks(&hooks);
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kEvtHooks);
        // The composite data the start handler loads.
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
        ASSERT_TRUE(ZvTestPutCompositeFile());
        ZvSteps steps = pRecordingSteps();
        ZvStateInit(&steps);
        g_steps.clear();
        g_exits = 0;
        g_installCheck = g_dnInitialize = g_dnStart = g_uiInit = 1;
    }
    void Clean() {
        ZvStateShutdown();
        MainCliShutdownState();
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
        CpsDataShutdown();
        FileArchiveSetDefault(nullptr);
        if (m_archive) HandleClose(m_archive);
        m_archive = nullptr;
    }
    uint32_t m_saved[std::size(kFlags)];
    HArchive m_archive = nullptr;
};

const std::vector<std::string> kPlatformStart = {
    "setDirToModule", "getUserLanguage",       "urlSetLanguage", "crashSetText",
    "logQueueOpen",   "watchdogConfigure(10)", "parseParams"};

std::vector<std::string> pJoin(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

}  // namespace

// The table of every build holds the platform's hooks; the modules of the
// Windows program leave their slots null here.
TEST(ZvSteps, DefaultsAreThePlatformsHooks) {
    ZvSteps d = ZvDefaultSteps();
    const MainCliHooks& h = MainCliDefaultHooks();
    EXPECT_EQ(d.setDirToModule, h.setDirToModule);
    EXPECT_EQ(d.getUserDir, h.getUserDir);
    EXPECT_EQ(d.runMediaCenter, h.runMediaCenter);
    EXPECT_EQ(d.installCheck, nullptr);
    EXPECT_EQ(d.dnInitialize, nullptr);
    EXPECT_EQ(d.uiInit, nullptr);  // needs the program's graphics back ends
    EXPECT_EQ(d.sndInit, nullptr);
    EXPECT_EQ(d.trace, nullptr);
}

// The whole run as the process entry runs it: start-up on the main thread,
// the start handler in the first context, focus, quit, shutdown.
TEST_F(ZvStartupTest, FullRunInOrder) {
    ParamSetFlag(PARAM_NOSOUND, 1);
    ParamSetFlag(PARAM_MUTE, 1);
    ParamSetFlag(PARAM_LODFULL, 1);
    ParamSetFlag(PARAM_IMAGE, 1);
    ParamSetFlag(PARAM_REPAIR, 1);
    EXPECT_EQ(ZvRun(), 0);
    auto expected = pJoin(
        {kPlatformStart,
         {"installInit(15,rows)", "getUserDir(260)", "setUserDir(U)", "installCheck(0)",
          "gcConnSetAuthServer", "setFrameRate", "dnSetEnabled(1)", "dnInitialize", "prLoad",
          "getConfig", "startContext", "mainWait",
          // the first context's start handler
          "randomSeed", "textSetBuiltinTable", "modelSetClientMode", "getTerritory",
          "setTerritory(" + std::to_string(PrGetNumber(21)) + ")", "dnStart(11100)", "cpsInit",
          "gcApiInit(6112)", "uiInit(1001)", "sndSetDeviceKind(4)", "sndLoadCategories(",
          "sndLoadFile2(", "sndInit(0)", "uiCreateRoot", "modelSuspendLod", "dnCloseSplash",
          // focus, then quit
          "sndSetFocus(0)", "sndSetFocus(1)", "player quits", "uiShutdown", "avShutdown",
          "agWorldReleaseAll", "gcApiShutdown", "cpsCloseAll", "modelShutdown", "sndShutdown",
          // shutdown after the main wait
          "dnShutdown", "logQueueClose"}});
    ASSERT_EQ(g_steps.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // The sound files are archive names: compare only the step.
        if (expected[i].back() == '(') {
            EXPECT_EQ(g_steps[i].rfind(expected[i], 0), 0u) << i;
            EXPECT_GT(g_steps[i].size(), expected[i].size() + 1) << i;  // a name was given
        } else {
            EXPECT_EQ(g_steps[i], expected[i]) << i;
        }
    }
    EXPECT_EQ(g_exits, 1u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    // What the direct steps did: the platform's language, the crash dialog's
    // texts from the built-in rows, the frame rate of the "fps" option.
    EXPECT_EQ(OsUrlGetLanguage(), 3u);
    EXPECT_STREQ(EdGetDialogText(0), ConstTxtEmbGetText(42));
    EXPECT_STREQ(EdGetDialogText(9), ConstTxtEmbGetText(51));
    EXPECT_EQ(EvtGetFrameInterval(), 34u);  // 1000 / 30 rounded upwards
}

// Start-up ends early: each case runs the entry body and compares what
// follows the option parsing.
TEST_F(ZvStartupTest, EarlyEnds) {
    const std::vector<std::string> head = {"installInit(15,rows)", "getUserDir(260)",
                                           "setUserDir(U)"};
    const std::vector<std::string> toDn =
        pJoin({head,
               {"installCheck(0)", "gcConnSetAuthServer", "setFrameRate", "dnSetEnabled(1)",
                "dnInitialize"}});
    const std::vector<std::string> toStart =
        pJoin({toDn,
               {"prLoad", "getConfig", "startContext", "mainWait", "randomSeed",
                "textSetBuiltinTable", "modelSetClientMode", "getTerritory",
                "setTerritory(" + std::to_string(PrGetNumber(21)) + ")"}});
    const std::vector<std::string> quit = {"uiShutdown",    "avShutdown",  "agWorldReleaseAll",
                                           "gcApiShutdown", "cpsCloseAll", "modelShutdown",
                                           "sndShutdown"};
    struct Case {
        const char* name;
        uint32_t flag;                   // an option set, or 0
        uint32_t* result;                // a step result set to 0, or null
        std::vector<std::string> after;  // the steps after the option parsing
    } cases[] = {
        {"exit", PARAM_EXIT, nullptr, {"requestQuit", "mainWait", "logQueueClose"}},
        {"diag", PARAM_DIAG, nullptr,
         pJoin({head,
                {"diagRunDialog(U/NetworkDiag.log)", "requestQuit", "mainWait", "logQueueClose"}})},
        {"install check", 0, &g_installCheck,
         pJoin({head, {"installCheck(0)", "requestQuit", "mainWait", "logQueueClose"}})},
        // The front end was enabled: shutdown shuts it down.
        {"download front end", 0, &g_dnInitialize,
         pJoin({toDn, {"requestQuit", "mainWait", "dnShutdown", "logQueueClose"}})},
        {"download start", 0, &g_dnStart,
         pJoin(
             {toStart,
              {"dnStart(10000)", "requestQuit", "sndSetFocus(0)", "sndSetFocus(1)", "player quits"},
              quit,
              {"dnShutdown", "logQueueClose"}})},
        // A failed UI start ends the start handler: no sound, no root, the splash stays.
        {"ui", 0, &g_uiInit,
         pJoin({toStart,
                {"dnStart(10000)", "cpsInit", "gcApiInit(6112)", "uiInit(1001)", "sndSetFocus(0)",
                 "sndSetFocus(1)", "player quits"},
                quit,
                {"dnShutdown", "logQueueClose"}})},
    };
    for (const Case& c : cases) {
        Clean();
        Reset();
        if (c.flag) ParamSetFlag(c.flag, 1);
        if (c.result) *c.result = 0;
        EXPECT_EQ(ZvRun(), 0) << c.name;
        std::vector<std::string> after(g_steps.begin() + static_cast<long>(kPlatformStart.size()),
                                       g_steps.end());
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i].rfind("diagRunDialog(", 0) == 0) {
                // The path joins the user folder and the log name with the host's separator.
                std::string& s = after[i];
                for (char& ch : s)
                    if (ch == '\\') ch = '/';
            }
        EXPECT_EQ(std::vector<std::string>(
                      g_steps.begin(), g_steps.begin() + static_cast<long>(kPlatformStart.size())),
                  kPlatformStart)
            << c.name;
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(EvtSchedulerUsers(), 0u) << c.name;
        EXPECT_EQ(g_exits, 1u) << c.name;
    }
}

// The sound options reach the sound steps: the first matching option wins.
TEST_F(ZvStartupTest, SoundOptionsReachTheSoundSteps) {
    struct {
        uint32_t flag;
        std::vector<std::string> steps;  // the sound steps before the files are loaded
    } cases[] = {
        {PARAM_DSOUND, {"sndSetDeviceKind(2)"}},
        {PARAM_SNDASIO, {pNum("sndSetParam", 0x30027bea + 1), "sndSetDeviceKind(1)"}},
        {PARAM_SNDWINMM, {pNum("sndSetParam", 0x30311cd0 + 1), "sndSetDeviceKind(1)"}},
        {PARAM_SNDFASTBUF, {pNum("sndSetParam", 0x636fff0f + 1)}},
        {0, {}},
    };
    for (auto& c : cases) {
        Clean();
        Reset();
        if (c.flag) ParamSetFlag(c.flag, 1);
        ZvRun();
        auto ui = std::find(g_steps.begin(), g_steps.end(), "uiInit(1001)");
        ASSERT_NE(ui, g_steps.end());
        std::vector<std::string> sound(ui + 1, ui + 1 + static_cast<long>(c.steps.size()));
        EXPECT_EQ(sound, c.steps) << c.flag;
        EXPECT_EQ(ui[1 + static_cast<long>(c.steps.size())].rfind("sndLoadCategories(", 0), 0u)
            << c.flag;
    }
}

// With the program's own table the run goes through every null slot and
// ends as the real entry does: the context starts, quits and is gone.
TEST_F(ZvStartupTest, ProgramTableRunsWithItsNullSlots) {
    ZvStateInit(nullptr);
    OsUrlSetLanguage(5);
    EXPECT_EQ(ZvRun(), 0);
    EXPECT_EQ(OsUrlGetLanguage(), MainCliDefaultHooks().getUserLanguage());
    EXPECT_EQ(g_steps, (std::vector<std::string>{"mainWait", "player quits"}));
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_exits, 1u);
    EXPECT_EQ(EvtGetFrameInterval(), 34u);  // 1000 / 30 rounded upwards
    // The start handler loaded the composite data.
    EXPECT_EQ(CpsDataGetRaceCount(), 3u);
}

// The login screen's diagnostic button: the report goes into the user folder.
TEST_F(ZvStartupTest, NetDiagReportsIntoTheUserFolder) {
    ZvRunNetDiag();
    // The path joins the user folder and the log name with the host's separator.
    for (std::string& step : g_steps)
        for (char& ch : step)
            if (ch == '\\') ch = '/';
    EXPECT_EQ(g_steps,
              (std::vector<std::string>{"getUserDir(260)", "diagRunDialog(U/NetworkDiag.log)"}));
}
