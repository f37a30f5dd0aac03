// The timer queue: timers ordered by due time (signed difference), the
// destroy list, and the turn of the timer thread.

#include "platform/ExeTimer.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"
#include "platform/CritSect.h"
#include "platform/ExeApi.h"
#include "platform/ExeTime.h"

namespace {

using TimerQueue = PriQ<ExeTimerRec, PriQByTime<ExeTimerRec, &ExeTimerRec::due>>;

struct ITimerState {
    CCritSect lock;
    TimerQueue queue{LIST_OFFSET(ExeTimerRec, node)};
    List<ExeTimerRec> destroyList{LIST_OFFSET(ExeTimerRec, destroyLink)};
    bool threadStarted = false;
    std::atomic<ExeTimerProc> current{nullptr};
};

ITimerState& pState() {
    static ITimerState* state = new ITimerState;  // lives until process end
    return *state;
}

uint32_t pCheckDelay(ExeTimerRec* timer, uint32_t delay) {
    if (static_cast<int32_t>(delay) < 0) {
        delay = EXE_TIMER_NEGATIVE_DELAY;
        if (!timer->warned) {
            timer->warned = 1;
            LogPrintfA(2, "ExeTimer: negative sleep from %p", reinterpret_cast<void*>(timer->proc));
        }
    }
    return delay;
}

// Calls proc for the timer with the lock released and the timer's context current.
uint32_t pCall(ITimerState& st, ExeTimerRec* timer, ExeTimerProc proc) {
    st.current.store(proc);
    st.lock.Leave();
    PropSetCurrent(timer->context);
    uint32_t result = proc(timer->arg);
    PropSetCurrent(nullptr);
    st.current.store(nullptr);
    st.lock.Enter();
    return result;
}

void pFreeDestroyed(ITimerState& st) {
    while (ExeTimerRec* timer = st.destroyList.Head()) {
        st.destroyList.Unlink(timer);
        if (timer->finalProc) pCall(st, timer, timer->finalProc);
        if (st.queue.Contains(timer)) st.queue.Remove(timer);
        timer->destroyLink.~ListLink<ExeTimerRec>();
        MemFree(timer);
    }
}

}  // namespace

void ExeTimerCreate(ExeTimerRec** out, ExeTimerProc proc, uint32_t delayMs, uint32_t arg,
                    PropContext* context) {
    ITimerState& st = pState();
    auto* timer =
        static_cast<ExeTimerRec*>(MemAlloc(sizeof(ExeTimerRec), MEM_FLAG_ZERO, "ExeTimer", 315));
    new (&timer->destroyLink) ListLink<ExeTimerRec>();
    timer->proc = proc;
    timer->arg = arg;
    timer->context = context;
    timer->due = ExeTimeGetMs() + delayMs;
    *out = timer;
    CCritSectLock lock(st.lock);
    if (!st.threadStarted) {
        st.threadStarted = true;
        ExeTimerThreadStart();
    }
    if (delayMs != EXE_TIMER_NEVER) {
        st.queue.Insert(timer);
        if (st.queue.Top() == timer) ExeTimerThreadWake();
    }
}

void ExeTimerSchedule(ExeTimerRec* timer, uint32_t delayMs, uint32_t flags) {
    ITimerState& st = pState();
    CCritSectLock lock(st.lock);
    bool queued = st.queue.Contains(timer);
    if (delayMs == EXE_TIMER_NEVER) {
        if (!(flags & EXE_TIMER_ONLY_EARLIER) && queued) st.queue.Remove(timer);
        return;
    }
    delayMs = pCheckDelay(timer, delayMs);
    uint32_t due = ExeTimeGetMs() + delayMs;
    if ((flags & EXE_TIMER_ONLY_EARLIER) && queued && ExeTimeDiff(due, timer->due) >= 0) return;
    if (queued) st.queue.Remove(timer);
    timer->due = due;
    st.queue.Insert(timer);
    if (st.queue.Top() == timer) ExeTimerThreadWake();
}

void ExeTimerDestroy(ExeTimerRec* timer, ExeTimerProc finalProc) {
    ITimerState& st = pState();
    CCritSectLock lock(st.lock);
    if (timer->destroyLink.IsLinked()) EdAssertFailed("timer already destroyed", "ExeTimer", 384);
    timer->finalProc = finalProc;
    st.destroyList.InsertTail(timer);
    if (finalProc) ExeTimerThreadWake();
}

void ExeTimerDestroyWait(ExeTimerRec* timer, uint32_t flags) {
    if ((flags & 1) && ExeTlsGetWord() != 0) EdAssertFailed("AssertCanWait", "ExeTimer", 371);
    // The timer may be freed as soon as it is handed over: keep its procedure.
    ExeTimerProc proc = timer->proc;
    ExeTimerDestroy(timer, nullptr);
    if (!(flags & 1)) return;
    while (pState().current.load() == proc)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint32_t ExeTimerServe() {
    ITimerState& st = pState();
    CCritSectLock lock(st.lock);
    for (;;) {
        pFreeDestroyed(st);
        ExeTimerRec* first = st.queue.Top();
        if (first == nullptr) return EXE_TIMER_NEVER;
        int32_t wait = ExeTimeDiff(first->due, ExeTimeGetMs());
        if (wait > 0) return static_cast<uint32_t>(wait);
        st.queue.Pop();
        uint32_t result = pCall(st, first, first->proc);
        // A timer destroyed during its call is freed at the next turn.
        if (result == EXE_TIMER_NEVER || first->destroyLink.IsLinked()) continue;
        result = pCheckDelay(first, result);
        if (st.queue.Contains(first)) st.queue.Remove(first);
        first->due = ExeTimeGetMs() + result;
        st.queue.Insert(first);
    }
}

void ExeTimerShutdownQueue() {
    ITimerState& st = pState();
    CCritSectLock lock(st.lock);
    pFreeDestroyed(st);
    if (!st.queue.Empty()) EdAssertFailed("timer still queued", "ExeTimer", 227);
}

uint32_t ExeTimerQueuedCount() {
    ITimerState& st = pState();
    CCritSectLock lock(st.lock);
    return st.queue.Count();
}
