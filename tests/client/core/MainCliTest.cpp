#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/EvtApi.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "platform/ExeTime.h"

namespace {

std::vector<std::string> g_mainCliLog;
uint32_t g_mainCliExits;
ClientConfig g_seen;

void pMainCliExit() { ++g_mainCliExits; }
void pNop(ExePollProc) {}
const EvtPlatformHooks kEvtHooks{pNop, pNop, pMainCliExit, nullptr};

// The main wait of the host: runs the scheduler as the workers would, sends
// focus lost and gained, then quits and waits for the last context.
void pDrivenWait() {
    g_mainCliLog.push_back("wait");
    uint32_t now = ExeTimeGetMs() + 1000;
    if (EvtSchedulerUsers() == 0) return;
    EvtSchedulerPass(now, 1);
    MainCliOnFocusLost(nullptr, nullptr);
    MainCliOnFocusGained(nullptr, nullptr);
    EvtRequestQuit();
    for (int i = 0; i < 20 && EvtSchedulerUsers() != 0; ++i)
        EvtSchedulerPass(now + 100 * (i + 1), 1);
}

// A program whose phases record themselves; start-up starts the first
// context with a recognisable configuration.
void pStartup() {
    g_mainCliLog.push_back("startup");
    ClientConfig c{};
    c.volUi = 77;
    c.character[0] = u'Q';
    c.soundQuality = 5;
    MainCliStartContext(&c);
}
void pStart(ClientConfig* c) {
    g_mainCliLog.push_back("start");
    g_seen = *c;
}
void pQuit() { g_mainCliLog.push_back("quit"); }
void pFocus(uint32_t gained) { g_mainCliLog.push_back(gained ? "focus+" : "focus-"); }
void pShutdown() { g_mainCliLog.push_back("shutdown"); }

const uint32_t kFlags[] = {PARAM_NOSOUND, PARAM_MUTE,     PARAM_DSOUND,
                           PARAM_SNDASIO, PARAM_SNDWINMM, PARAM_SNDFASTBUF};

// The option store is process-wide: tests set flags and put them back.
class MainCliTest : public testing::Test {
protected:
    void SetUp() override {
        for (uint32_t i = 0; i < std::size(kFlags); ++i) m_saved[i] = ParamGetFlag(kFlags[i]);
        for (uint32_t f : kFlags) ParamSetFlag(f, 0);
        MainCliHooks hooks{};
        hooks.mainWait = pDrivenWait;
        MainCliSetHooks(&hooks);
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kEvtHooks);
        g_mainCliLog.clear();
        g_mainCliExits = 0;
        g_seen = ClientConfig{};
    }
    void TearDown() override {
        for (uint32_t i = 0; i < std::size(kFlags); ++i) ParamSetFlag(kFlags[i], m_saved[i]);
        MainCliShutdownState();
        EvtSetPlatformHooks(nullptr);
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

// The entry body runs the program's phases around the main wait; the first
// context hands the program its copy of the configuration, then its focus
// and quit events.
TEST_F(MainCliTest, RunsTheProgramsPhasesInOrder) {
    const MainCliProgram program{pStartup, pStart, pQuit, pFocus, pShutdown};
    EXPECT_EQ(MainCliRun(&program), 0);
    EXPECT_EQ(g_mainCliLog, (std::vector<std::string>{"startup", "wait", "start", "focus-",
                                                      "focus+", "quit", "shutdown"}));
    EXPECT_EQ(g_seen.volUi, 77u);
    EXPECT_EQ(g_seen.character[0], u'Q');
    EXPECT_EQ(g_seen.soundQuality, 5u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_mainCliExits, 1u);
    // After the run the program table is gone: late handlers reach nothing.
    g_mainCliLog.clear();
    MainCliOnQuit(nullptr, nullptr);
    MainCliStartup();
    MainCliShutdown();
    EXPECT_TRUE(g_mainCliLog.empty());
}

// A program that ends start-up by quitting never starts a context; null
// phases are skipped.
TEST_F(MainCliTest, QuitDuringStartupEndsAtOnce) {
    const MainCliProgram program{[] {
                                     g_mainCliLog.push_back("startup");
                                     EvtRequestQuit();
                                 },
                                 nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(MainCliRun(&program), 0);
    EXPECT_EQ(g_mainCliLog, (std::vector<std::string>{"startup", "wait"}));
    EXPECT_EQ(g_mainCliExits, 1u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
}
