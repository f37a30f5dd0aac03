#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "client/core/EvtApi.h"
#include "client/core/MainCli.h"
#include "client/core/Param.h"
#include "platform/ExeApi.h"

namespace {

bool pHasStep(const char* name) {
    for (uint32_t i = 0; i < MainCliTraceCount(); ++i)
        if (std::strcmp(MainCliTraceGet(i).name, name) == 0) return true;
    return false;
}

void pNoParse() {}

}  // namespace

TEST(MainCliWin, RunsTheContextOnTheWorkersAndQuitsWhenAsked) {
    EvtSetPlatformHooks(nullptr);
    EvtSchedulerReset();
    MainCliTraceClear();
    MainCliStandInResetResults();
    uint32_t savedExit = ParamGetFlag(PARAM_EXIT);
    ParamSetFlag(PARAM_EXIT, 0);
    MainCliHooks hooks{};
    hooks.parseParams = pNoParse;
    MainCliSetHooks(&hooks);

    std::atomic<bool> done{false};
    // A bounded guard: a hang ends the program with a failure code.
    std::thread guard([&] {
        for (int i = 0; i < 300 && !done.load(); ++i) Sleep(100);
        if (!done.load()) {
            std::fputs("MainCliWin: the run did not end\n", stderr);
            std::_Exit(3);
        }
    });
    std::thread asker([&] {
        for (int i = 0; i < 200 && !pHasStep("DnCloseSplash"); ++i) Sleep(50);
        EvtRequestQuit();
    });
    int rc = MainCliRun();
    done.store(true);
    asker.join();
    guard.join();
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(pHasStep("DnCloseSplash"));
    EXPECT_TRUE(pHasStep("SndShutdown"));  // the quit handler ran
    EXPECT_TRUE(pHasStep("LogQueueClose"));
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    ParamSetFlag(PARAM_EXIT, savedExit);
    MainCliSetHooks(nullptr);
    EvtSchedulerReset();
}
