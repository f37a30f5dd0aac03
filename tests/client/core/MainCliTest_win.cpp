#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "client/core/EvtApi.h"
#include "client/core/MainCli.h"

namespace {

std::atomic<uint32_t> g_started{0};
std::atomic<uint32_t> g_quits{0};
std::atomic<uint32_t> g_shutdowns{0};

void pStartup() {
    ClientConfig c{};
    MainCliStartContext(&c);
}
void pStart(ClientConfig*) { g_started.store(1); }
void pQuit() { g_quits.fetch_add(1); }
void pShutdown() { g_shutdowns.fetch_add(1); }

}  // namespace

// The real main wait: the context runs on the workers, and the wait returns
// once a quit request has ended it.
TEST(MainCliWin, RunsTheContextOnTheWorkersAndQuitsWhenAsked) {
    EvtSetPlatformHooks(nullptr);
    EvtSchedulerReset();
    MainCliSetHooks(nullptr);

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
        for (int i = 0; i < 200 && !g_started.load(); ++i) Sleep(50);
        EvtRequestQuit();
    });
    const MainCliProgram program{pStartup, pStart, pQuit, nullptr, pShutdown};
    int rc = MainCliRun(&program);
    done.store(true);
    asker.join();
    guard.join();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(g_started.load(), 1u);
    EXPECT_EQ(g_quits.load(), 1u);
    EXPECT_EQ(g_shutdowns.load(), 1u);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    MainCliShutdownState();
    EvtSchedulerReset();
}
