// The end of the interactive context on a real Windows thread: the quit
// message that destroying its game window leaves behind on the thread that
// ran it must not end the next interactive context run by that thread.

#include <windows.h>

#include <gtest/gtest.h>

#include "client/core/EvtApi.h"
#include "platform/ExeTime.h"

namespace {

uint32_t g_quits = 0;
uint32_t g_frames = 0;

void pPollAdd(ExePollProc) {}
void pPollRemove(ExePollProc) {}
void pExit() {}
void pWake() {}
const EvtPlatformHooks kHooks{pPollAdd, pPollRemove, pExit, pWake};

// As the graphics engine's end hook does when it destroys the last game window.
void pEndHookPostsQuit() { PostQuitMessage(0); }

void pOnQuit(const EvtDispatchInfo*, const void*) { ++g_quits; }
void pOnFrame(const EvtDispatchInfo*, const void*) { ++g_frames; }

void pStartEnding(const EvtDispatchInfo*, const void*) {
    EvtSetInteractiveEndHook(pEndHookPostsQuit);
    EvtQuitContext();
}

void pStartStaying(const EvtDispatchInfo*, const void*) {
    EvtAddHandler(EVT_FRAME, pOnFrame, 0);
    EvtAddHandler(EVT_QUIT, pOnQuit, 0);
}

TEST(EvtApiWin, QuitMessageOfAnEndedContextDoesNotEndTheNextOne) {
    ASSERT_EQ(EvtSchedulerUsers(), 0u);
    EvtSchedulerReset();
    EvtSetPlatformHooks(&kHooks);
    g_quits = g_frames = 0;
    const uint32_t now = ExeTimeGetMs();

    // The first context starts, queues its quit and ends in its second run.
    ASSERT_EQ(EvtStartContext(pStartEnding, 0, nullptr), 1u);
    for (uint32_t i = 0; i < 10 && EvtSchedulerUsers() != 0; ++i) EvtSchedulerPass(now + i, 1);
    ASSERT_EQ(EvtSchedulerUsers(), 0u);

    // The second one runs on the same thread: its first run handles the
    // start, each of the next four passes gives it one frame tick.
    EvtSchedulerReset();
    ASSERT_EQ(EvtStartContext(pStartStaying, 0, nullptr), 1u);
    for (uint32_t i = 0; i < 5; ++i) EvtSchedulerPass(now + 100 + i, 1);
    EXPECT_EQ(EvtSchedulerUsers(), 1u);
    EXPECT_EQ(g_quits, 0u);
    EXPECT_EQ(g_frames, 4u);

    EvtRequestQuit();
    for (uint32_t i = 0; i < 10 && EvtSchedulerUsers() != 0; ++i)
        EvtSchedulerPass(now + 200 + i, 1);
    EXPECT_EQ(EvtSchedulerUsers(), 0u);
    EXPECT_EQ(g_quits, 1u);
    EvtSetPlatformHooks(nullptr);
    EvtSchedulerReset();
}

}  // namespace
