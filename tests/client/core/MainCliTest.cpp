#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/EvtApi.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "platform/ExeTime.h"

namespace {

uint32_t g_exits;
void pExit() { ++g_exits; }
void pNop(ExePollProc) {}
const EvtPlatformHooks kEvtHooks{pNop, pNop, pExit};

void pNoParse() {}
const MainCliHooks kHooks{nullptr, nullptr, nullptr, pNoParse, nullptr, nullptr, nullptr, nullptr, nullptr};

std::vector<std::string> pNames() {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < MainCliTraceCount(); ++i) out.push_back(MainCliTraceGet(i).name);
    return out;
}

// Index of the first step with the name at or after from; -1 when missing.
int pFind(const std::vector<std::string>& v, const std::string& name, int from = 0) {
    for (size_t i = static_cast<size_t>(from); i < v.size(); ++i)
        if (v[i] == name) return static_cast<int>(i);
    return -1;
}

const uint32_t kFlags[] = {PARAM_EXIT, PARAM_NOSOUND, PARAM_MUTE, PARAM_DSOUND, PARAM_SNDASIO,
                           PARAM_SNDWINMM, PARAM_SNDFASTBUF, PARAM_DIAG, PARAM_LODFULL, PARAM_MCE};

// The option store is process-wide: tests set flags and put them back.
class MainCliTest : public testing::Test {
protected:
    void SetUp() override {
        for (uint32_t i = 0; i < std::size(kFlags); ++i) m_saved[i] = ParamGetFlag(kFlags[i]);
        for (uint32_t f : kFlags) ParamSetFlag(f, 0);
        MainCliSetHooks(&kHooks);
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kEvtHooks);
        MainCliTraceClear();
        MainCliStandInResetResults();
        g_exits = 0;
    }
    void TearDown() override {
        for (uint32_t i = 0; i < std::size(kFlags); ++i) ParamSetFlag(kFlags[i], m_saved[i]);
        MainCliStandInResetResults();
        EvtSetPlatformHooks(nullptr);
        MainCliSetHooks(nullptr);
        EvtSchedulerReset();
    }
    uint32_t m_saved[std::size(kFlags)];
};

}  // namespace

TEST_F(MainCliTest, SoundOptionPrecedence) {
    struct {
        std::vector<uint32_t> flags;
        uint32_t kind;
        uint32_t setting;
    } cases[] = {
        {{PARAM_NOSOUND, PARAM_MUTE, PARAM_DSOUND}, MAINCLI_SOUND_NONE, 0},
        {{PARAM_MUTE, PARAM_DSOUND, PARAM_SNDASIO}, MAINCLI_SOUND_MUTE, 0},
        {{PARAM_DSOUND, PARAM_SNDASIO, PARAM_SNDFASTBUF}, MAINCLI_SOUND_DSOUND, 0},
        {{PARAM_SNDASIO, PARAM_SNDWINMM}, MAINCLI_SOUND_ASIO_WINMM, MAINCLI_SND_SETTING_ASIO},
        {{PARAM_SNDWINMM, PARAM_SNDFASTBUF}, MAINCLI_SOUND_ASIO_WINMM, MAINCLI_SND_SETTING_WINMM},
        {{PARAM_SNDFASTBUF}, MAINCLI_SOUND_DEFAULT, MAINCLI_SND_SETTING_FASTBUF},
        {{}, MAINCLI_SOUND_DEFAULT, 0},
    };
    for (auto& c : cases) {
        for (uint32_t f : kFlags) ParamSetFlag(f, 0);
        for (uint32_t f : c.flags) ParamSetFlag(f, 1);
        uint32_t setting = 99;
        EXPECT_EQ(MainCliChooseSound(&setting), c.kind);
        EXPECT_EQ(setting, c.setting);
    }
}

TEST_F(MainCliTest, ExitOptionEndsAtOnceWithoutAContext) {
    ParamSetFlag(PARAM_EXIT, 1);
    EXPECT_EQ(MainCliRun(), 0);
    EXPECT_EQ(g_exits, 1u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    auto n = pNames();
    int parse = pFind(n, "ParamParse");
    ASSERT_GE(parse, 0);
    EXPECT_LT(pFind(n, "SetDirToModule"), pFind(n, "OsUrlSetLanguage"));
    EXPECT_LT(pFind(n, "CrashSetTexts"), pFind(n, "LogQueueOpen"));
    EXPECT_LT(pFind(n, "LogQueueOpen"), pFind(n, "ExeWatchdogConfigure"));
    EXPECT_LT(pFind(n, "ExeWatchdogConfigure"), parse);
    EXPECT_EQ(pFind(n, "EvtRequestQuit"), parse + 1);
    EXPECT_EQ(pFind(n, "InInstallInit"), -1);
    EXPECT_EQ(pFind(n, "DnSetEnabled"), -1);
    EXPECT_EQ(pFind(n, "DnShutdown"), -1);  // the front end was never enabled
    EXPECT_GT(pFind(n, "LogQueueClose"), pFind(n, "ExeMainWait"));
}

TEST_F(MainCliTest, FailedInstallCheckEndsStartUp) {
    MainCliStandInSetResult("MainInstCheck", 0);
    MainCliStartup();
    auto n = pNames();
    EXPECT_EQ(pFind(n, "EvtRequestQuit"), pFind(n, "MainInstCheck") + 1);
    EXPECT_EQ(pFind(n, "EvtStartContext"), -1);
    EXPECT_EQ(g_exits, 1u);
}

TEST_F(MainCliTest, StartUpContextAndQuitInOrder) {
    ParamSetFlag(PARAM_MUTE, 1);
    ParamSetFlag(PARAM_NOSOUND, 1);
    MainCliStartup();
    EXPECT_EQ(EvtSchedulerUsers(), 1u);
    uint32_t now = ExeTimeGetMs() + 1000;
    EvtSchedulerPass(now, 1);  // the start handler
    EvtRequestQuit();
    for (int i = 0; i < 10 && EvtSchedulerUsers() != 0; ++i) EvtSchedulerPass(now + 100 * (i + 1), 1);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_exits, 1u);
    MainCliShutdown();

    auto n = pNames();
    const char* startUp[] = {"SetDirToModule", "OsGetUserLanguage", "OsUrlSetLanguage", "CrashSetTexts",
                             "LogQueueOpen", "ExeWatchdogConfigure", "ParamParse", "InInstallInit",
                             "InGetUserDir", "ExeSetUserDir", "MainInstCheck", "EvtSetFrameRate",
                             "DnSetEnabled", "DnInitialize", "PrLoad", "MainCliGetConfig", "EvtStartContext",
                             // the start handler
                             "EvtAddHandler", "RandomSeed", "TextSetBuiltinTable", "ModelSetClientMode",
                             "InGetTerritory", "DnStart", "CpsInit", "GcApiInit", "UiInit", "SndSelectDevice",
                             "SndLoadCategories", "SndLoadFile", "SndInit", "UiCreateRootFrame", "DnCloseSplash",
                             // quit, then shutdown
                             "UiShutdown", "AgentReleaseAll", "GcApiShutdown", "CpsCloseAll", "ModelShutdown",
                             "SndShutdown", "DnShutdown", "LogQueueClose"};
    int at = 0;
    for (const char* step : startUp) {
        int found = pFind(n, step, at);
        EXPECT_GE(found, at) << step;
        if (found >= 0) at = found + 1;
    }
    int device = pFind(n, "SndSelectDevice");
    ASSERT_GE(device, 0);
    EXPECT_EQ(MainCliTraceGet(static_cast<uint32_t>(device)).arg, MAINCLI_SOUND_NONE);
    EXPECT_EQ(pFind(n, "SndSetSetting"), -1);
}

TEST_F(MainCliTest, FailedUiInitEndsTheStartHandler) {
    MainCliStandInSetResult("UiInit", 0);
    MainCliStartup();
    uint32_t now = ExeTimeGetMs() + 1000;
    EvtSchedulerPass(now, 1);
    auto n = pNames();
    EXPECT_GE(pFind(n, "UiInit"), 0);
    EXPECT_EQ(pFind(n, "SndInit"), -1);
    EXPECT_EQ(pFind(n, "DnCloseSplash"), -1);
    EvtRequestQuit();
    for (int i = 0; i < 10 && EvtSchedulerUsers() != 0; ++i) EvtSchedulerPass(now + 100 * (i + 1), 1);
    MainCliShutdown();
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
}
