#pragma once
// An event context of the tests, turned by hand on the scheduler of the test
// thread: Start runs the given start procedure as the context's start, each
// Pass runs the scheduler once, a second later than the last (or the step
// SetPassStep sets; or, once UseRealTime is set, at the clock's time, so that the context's frames
// pass as much time as the test does), and Stop ends the context and leaves the scheduler as it was
// before Start.
#include <gtest/gtest.h>

#include "client/core/EvtApi.h"
#include "platform/ExeTime.h"

class CEvtTestContext {
public:
    void Start(EvtHandlerProc startProc) {
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kHooks);
        m_now = ExeTimeGetMs();
        ASSERT_EQ(EvtStartContext(startProc, 0, nullptr), 1u);
        Pass();
    }
    void Pass() {
        if (m_realTime) {
            const uint32_t t = ExeTimeGetMs() + m_offset;
            m_now = int32_t(t - m_now) > 0 ? t : m_now + 1;
        } else {
            m_now += m_stepMs;
        }
        EvtSchedulerPass(m_now, 1);
    }
    // From now on each pass is this much later than the last (not on the clock).
    void SetPassStep(uint32_t ms) {
        m_realTime = false;
        m_stepMs = ms;
    }
    // From now on the passes follow the clock, going on from the context's time.
    void UseRealTime(bool on) {
        m_realTime = on;
        m_offset = m_now - ExeTimeGetMs();
    }
    void Stop() {
        if (EvtSchedulerUsers() != 0) {
            EvtRequestQuit();
            for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) Pass();
        }
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
    }

private:
    // The test thread polls nothing and the process does not exit.
    static void NoPoll(ExePollProc) {}
    static void NoExit() {}
    static constexpr EvtPlatformHooks kHooks{NoPoll, NoPoll, NoExit, nullptr};
    uint32_t m_now = 0;
    uint32_t m_offset = 0;
    uint32_t m_stepMs = 1000;
    bool m_realTime = false;
};
