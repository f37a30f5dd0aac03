#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "Products/Zv/ZvStartup.h"
#include "Products/Zv/ZvCompositeFile.h"
#include "client/core/EvtApi.h"
#include "client/core/Param.h"

namespace {

std::atomic<uint32_t> g_started{0};

}  // namespace

// The real entry body with the program's own table: the platform's main
// wait, the first context on the worker threads, quit on request, shutdown.
// Only the option parsing stays out (the test's command line is not the
// program's), and the last step of the start handler tells the test it ran.
TEST(ZvStartupWin, RunsTheEntryBodyAndQuitsWhenAsked) {
    EvtSetPlatformHooks(nullptr);
    EvtSchedulerReset();
    MainCliSetHooks(nullptr);
    uint32_t savedExit = ParamGetFlag(PARAM_EXIT);
    ParamSetFlag(PARAM_EXIT, 0);
    // The composite data the start handler loads.
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    ASSERT_TRUE(ZvTestPutCompositeFile());
    ZvSteps steps = ZvDefaultSteps();
    steps.parseParams = [] {};
    ASSERT_EQ(steps.dnCloseSplash, nullptr);
    steps.dnCloseSplash = [] { g_started.store(1); };
    ZvStateInit(&steps);

    std::atomic<bool> done{false};
    // A bounded guard: a hang ends the program with a failure code.
    std::thread guard([&] {
        for (int i = 0; i < 300 && !done.load(); ++i) Sleep(100);
        if (!done.load()) {
            std::fputs("ZvStartupWin: the run did not end\n", stderr);
            std::_Exit(3);
        }
    });
    std::thread asker([&] {
        for (int i = 0; i < 200 && !g_started.load(); ++i) Sleep(50);
        EvtRequestQuit();
    });
    int rc = ZvRun();
    done.store(true);
    asker.join();
    guard.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(g_started.load(), 1u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    ParamSetFlag(PARAM_EXIT, savedExit);
    ZvStateShutdown();
    MainCliShutdownState();
    EvtSchedulerReset();
    CpsDataShutdown();
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}
