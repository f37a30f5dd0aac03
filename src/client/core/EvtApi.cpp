/*
 * Runs event contexts on polling worker threads. Starting a context queues its start event and
 * enters it into a priority queue ordered by due time; a scheduler pass takes out the due
 * contexts, runs each outside the lock and puts it back one frame interval later. A run of a
 * started context delivers a time slice, the queued events and a frame to its handlers, in that
 * order. The scheduler lock guards the queue, user count and hooks; the quit flag is atomic
 * because a run reads it without the lock. Ending an interactive context makes the others quit
 * too.
 */
#include "client/core/EvtApi.h"

#include <atomic>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Time.h"
#include "client/core/EvtInput.h"
#include "platform/CritSect.h"
#include "platform/ExeTime.h"

namespace {

// Earlier due time first, then lower sequence. Signed differences keep the order across a wrap of
// the clock: 0xFFFFFFF0 against 0x10 gives -32, so the first one is earlier. This holds while the
// two values are less than 2^31 apart.
struct CBefore {
    bool operator()(const EvtContext* a, const EvtContext* b) const {
        int32_t d = static_cast<int32_t>(a->due - b->due);
        return d < 0 || (d == 0 && static_cast<int32_t>(a->sequence - b->sequence) < 0);
    }
};

struct IScheduler {
    PriQ<EvtContext, CBefore> queue{LIST_OFFSET(EvtContext, schedNode)};
    CCritSect lock;
    uint32_t users = 0;
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint32_t> quit{0};
    std::atomic<uint32_t> frameInterval{0};
    void (*endHook)() = nullptr;
    EvtPlatformHooks hooks{};
};

IScheduler& pSched() {
    static IScheduler* sched = new IScheduler;  // lives past static destruction
    return *sched;
}

void pPollAdd(ExePollProc proc) {
    // Each null hook falls back to its host function separately, so a partly filled table works.
    // The callers of these four helpers hold the scheduler lock.
    auto f = pSched().hooks.pollAdd;
    (f ? f : EvtHostPollAdd)(proc);
}
void pPollRemove(ExePollProc proc) {
    auto f = pSched().hooks.pollRemove;
    (f ? f : EvtHostPollRemove)(proc);
}
void pWake() {
    auto f = pSched().hooks.pollWake;
    (f ? f : EvtHostPollWake)();
}
void pExit() {
    auto f = pSched().hooks.exit;
    (f ? f : EvtHostExit)();
}

// Sets every queued context due at t (lock held).
void pMakeAllDue(IScheduler& s, uint32_t t) {
    // The queue is emptied before anything goes back. Changing due in place would break its order,
    // and inserting while popping would never end. A context that is running is not in the queue
    // and keeps its due time.
    Array<EvtContext*> all;
    while (EvtContext* c = s.queue.Pop()) all.Append(c);
    for (EvtContext* c : all) {
        c->due = t;
        s.queue.Insert(c);
    }
}

void pAddUser() {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    // The first context switches the clock and registers the pass; pRemoveUser undoes both with
    // the last one.
    if (++s.users == 1) {
        TimeUseContextClock();
        pPollAdd(EvtSchedulerPass);
    }
}

void pRemoveUser() {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    ASSERT(s.users > 0);
    if (--s.users == 0) {
        pPollRemove(EvtSchedulerPass);
        TimeUseRealClock();
        pExit();
    }
}

void* pCreate() {
    void* block = MemAlloc(sizeof(EvtContext), MEM_FLAG_ZERO, "EvtApi", 1112);
    auto* c = new (block) EvtContext;
    c->prop = PropGetCurrent();
    pAddUser();
    return c;
}

// Runs when the context's prop is destroyed, either at the end of a run or from EvtStartContext
// when quit came first. The user is given up last, because that may unregister the pass and call
// the exit function.
void pDestroy(void* value) {
    auto* c = static_cast<EvtContext*>(value);
    IScheduler& s = pSched();
    if (c->flags & EVT_CTX_INTERACTIVE) {
        void (*hook)() = nullptr;
        {
            CCritSectLock hold(s.lock);
            hook = s.endHook;
            // The hook is cleared as it is taken, so it runs once per setting. It is called after
            // the lock is released and may therefore call functions that take the lock.
            s.endHook = nullptr;
        }
        if (hook) hook();
        // Ending the game window posts a quit message to the worker that ran
        // the context; it is taken here, or it would end the next interactive
        // context bound to that worker at its first run.
        if (c->worker != 0) EvtOsPump(&c->queue);
        CCritSectLock hold(s.lock);
        if (!s.quit.load()) {
            s.quit.store(1);
            // The last run lies in the past, so the waiting contexts are due at once and meet the
            // quit flag in pRun.
            pMakeAllDue(s, c->lastRun);
            pWake();
        }
    }
    {
        CCritSectLock hold(s.lock);
        // A context ended by its own run was already taken out by the scheduler pass, hence the
        // test.
        if (s.queue.Contains(c)) s.queue.Remove(c);
    }
    EvtTimerDestroyAll(&c->timers);
    c->~EvtContext();  // queue and handler lists go with it
    MemFree(c);
    pRemoveUser();
}

struct CRegister {
    CRegister() {
        PropRegisterCreate(PROP_SLOT_EVENT, pCreate);
        PropRegisterDestroy(PROP_SLOT_EVENT, pDestroy);
    }
};
// Registers both callbacks during static initialisation. EvtStartContext relies on this, as it
// expects PropCreate to have filled the event slot.
CRegister s_register;

uint32_t pRead32(const void* p, uint32_t offset) {
    // Copied bytewise because a payload need not be aligned for a 32-bit read.
    uint32_t v;
    MemCopy(&v, static_cast<const uint8_t*>(p) + offset, 4);
    return v;
}

// One event inside the running context c, direct or drained.
void pHandle(EvtContext* c, uint32_t type, uint32_t size, const void* data, uint32_t live) {
    EvtInputObserve(type, size, data);
    void* out = nullptr;
    switch (type) {
        case EVT_TIME_SLICE:
            c->sliceTime = TimeAdvance(pRead32(data, 0));
            break;
        case EVT_FRAME:
            // Timers fire before the frame handlers and use the time set by the EVT_TIME_SLICE
            // that pRun handles earlier in the same run.
            EvtTimerFire(&c->timers, c->sliceTime);
            c->frameBudget = EVT_FRAME_BUDGET;
            c->frameOut[0] = c->frameOut[1] = 0;
            out = c->frameOut;
            break;
        case EVT_START: {
            ASSERT(size >= EVT_START_HEADER);
            uint64_t fileTime;
            MemCopy(&fileTime, data, 8);
            uint32_t ms = pRead32(data, 8);
            TimeSetContextTime(ms, fileTime);
            c->sliceTime = c->startTime = ms;
            c->flags |= EVT_CTX_STARTED;
            break;
        }
        case EVT_QUIT:
            c->flags |= EVT_CTX_ENDING;
            break;
        default:
            break;
    }
    // The context's own state is updated above, so handlers already see the new time and flags. A
    // type out of range has been observed by the input code but is not dispatched.
    if (type < EVT_TYPES) {
        uint32_t mode = live ? EVT_MODE_LIVE : 0u;
        c->flags = (c->flags & ~(3u << EVT_CTX_ORIGIN_SHIFT)) | (mode << EVT_CTX_ORIGIN_SHIFT);
        EvtDispatch(&c->handlers, mode, type, size, data, out);
    }
}

void pDrain(EvtContext* c) {
    EvtQueueIter iter;
    EvtQueueBegin(&c->queue, &iter);
    EvtRecordView record;
    while (EvtQueueNext(&iter, &record))
        pHandle(c, record.type, record.size, record.payload, record.live);
    EvtQueueEnd(&iter);
}

// Runs the context once; 0 when it ended and was destroyed.
uint32_t pRun(EvtContext* c, uint32_t now) {
    // Run time is summed over periods of a little more than a minute; the finished sum moves to
    // ticksPrev.
    if (static_cast<int32_t>(now - c->periodStart) > 60000) {
        c->ticksPrev = c->ticks;
        c->ticks = 0;
        c->periodStart = now;
    }
    uint64_t t0 = ExeTimePerfCounter();
    // A clock that seems to run backwards counts as no time, and a long pause is cut to
    // EVT_MAX_ELAPSED. With a last run at 1000, a now of 1016 gives 16 and a now of 997 gives 0.
    int32_t d = static_cast<int32_t>(now - c->lastRun);
    uint32_t elapsed =
        d <= 0 ? 0u
               : (static_cast<uint32_t>(d) > EVT_MAX_ELAPSED ? EVT_MAX_ELAPSED
                                                             : static_cast<uint32_t>(d));
    c->lastRun = now;
    // Handlers find their context through the current prop, so it is set before any event is
    // handled.
    PropSetCurrent(c->prop);
    if (c->flags & EVT_CTX_INTERACTIVE) EvtOsPump(&c->queue);
    // A requested quit bypasses the queue, and events still in it are not delivered. A context not
    // yet started drains its queue, where the start event waits, and gets its first frame in a
    // later run.
    if (pSched().quit.load()) {
        pHandle(c, EVT_QUIT, 0, nullptr, 1);
    } else if (c->flags & EVT_CTX_STARTED) {
        pHandle(c, EVT_TIME_SLICE, 4, &elapsed, 1);
        pDrain(c);
        if (!(c->flags & EVT_CTX_ENDING)) pHandle(c, EVT_FRAME, 4, &elapsed, 1);
    } else {
        pDrain(c);
    }
    if (c->flags & EVT_CTX_ENDING) {
        // This ends in pDestroy, which frees c, so nothing may use c from here on. The 0 tells the
        // pass not to put it back.
        PropDestroy(c->prop);
        PropSetCurrent(nullptr);
        return 0;
    }
    c->ticks += ExeTimePerfCounter() - t0;
    return 1;
}

// Ms from now until the first context that the worker may run (not bound to
// the other worker) is due, at least 1; 0xFFFFFFFF when there is none. Lock held.
uint32_t pNextDueFor(IScheduler& s, uint32_t now, uint32_t worker) {
    uint32_t result = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < s.queue.Count(); ++i) {
        const EvtContext* c = s.queue.At(i);
        if ((c->flags & EVT_CTX_INTERACTIVE) && c->worker != 0 && c->worker != worker) continue;
        const int32_t early = static_cast<int32_t>(c->due - now);
        // An overdue context counts as 1 ms, not 0, so a worker that may not run the front context
        // sleeps briefly instead of spinning.
        const uint32_t wait = early > 1 ? static_cast<uint32_t>(early) : 1u;
        if (wait < result) result = wait;
    }
    return result;
}

}  // namespace

EvtContext::EvtContext()
    : flags(0),
      prop(nullptr),
      timers(LIST_OFFSET(EvtTimerRec, node)),
      due(0),
      sequence(0),
      frameOut{0, 0},
      frameBudget(EVT_FRAME_BUDGET),
      lastRun(0),
      created(0),
      sliceTime(0),
      startTime(0),
      ticks(0),
      ticksPrev(0),
      periodStart(0),
      worker(0) {}

void EvtSetPlatformHooks(const EvtPlatformHooks* hooks) {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    // The table is copied. Set it before the first context starts, so that the same side gets both
    // the add and the remove of the pass.
    s.hooks = hooks ? *hooks : EvtPlatformHooks{};
}

uint32_t EvtStartContext(EvtHandlerProc startProc, uint32_t startSize, const void* startData) {
    ASSERT(PropGetCurrent() == nullptr);
    ASSERT(startProc != nullptr);
    PropContext* prop = PropCreate(PROP_FLAG_INTERACTIVE);
    ASSERT(prop != nullptr);
    auto* c = static_cast<EvtContext*>(prop->slots[PROP_SLOT_EVENT]);
    ASSERT(c != nullptr);
    PropContext* previous = PropGetCurrent();
    PropSetCurrent(prop);
    uint32_t now = ExeTimeGetMs();
    c->flags = EVT_CTX_INTERACTIVE;
    c->frameBudget = EVT_FRAME_BUDGET;
    c->lastRun = c->created = c->periodStart = now;
    EvtQueueSetLive(&c->queue, true);
    c->sequence = pSched().sequence.fetch_add(1);
    c->due = c->lastRun;
    // The start handler and start event are in place before the context enters the queue, since a
    // worker may run it as soon as the lock is released.
    EvtHandlerInsert(&c->handlers, EVT_START, startProc, 0);
    uint8_t header[EVT_START_HEADER];
    uint64_t fileTime = ExeTimeGetFileTime();
    uint32_t ms = ExeTimeGetMs();
    MemCopy(header, &fileTime, 8);
    MemCopy(header + 8, &ms, 4);
    MemCopy(header + 12, &startSize, 4);
    uint32_t put =
        EvtQueuePutEvent2(&c->queue, EVT_START, sizeof(header), header, startSize, startData);
    ASSERT(put != 0);
    PropSetCurrent(previous);
    IScheduler& s = pSched();
    {
        CCritSectLock hold(s.lock);
        // Quit is set under the same lock. A context is thus either queued in time to be made due
        // by the quit, or released below.
        if (!s.quit.load()) {
            s.queue.Insert(c);
            pWake();  // the workers may sleep until another context is due
            return 1;
        }
    }
    // Quit was already requested: the context never runs; it is released here.
    PropDestroy(prop);
    PropSetCurrent(previous);
    return 0;
}

void EvtRequestQuit() {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    s.quit.store(1);
    // With contexts alive, the exit function is left to the last pRemoveUser; with none, nobody
    // else would call it.
    if (s.users != 0) {
        pMakeAllDue(s, ExeTimeGetMs());
        pWake();
    } else {
        pExit();
    }
}

void EvtQuitContext() {
    EvtContext* c = EvtGetContextOrNull();
    ASSERT(c != nullptr);
    EvtQueuePutEvent(&c->queue, EVT_QUIT, 0, nullptr);
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    // Being due at its last run makes the context due now, whatever the frame interval. If it is
    // running, it is not in the queue, and the pass sets a new due time when it puts it back.
    c->due = c->lastRun;
    if (s.queue.Contains(c)) s.queue.Update(c);
    pWake();
}

EvtContext* EvtGetContextOrNull() {
    PropContext* prop = PropGetCurrent();
    // PropForbidden is a marker value, not a context, and must not be dereferenced.
    if (prop == nullptr || prop == PropForbidden()) return nullptr;
    return static_cast<EvtContext*>(prop->slots[PROP_SLOT_EVENT]);
}

EvtContext* EvtGetContext() {
    PropContext* prop = PropGetCurrent();
    ASSERT(prop != nullptr && prop != PropForbidden());
    return static_cast<EvtContext*>(prop->slots[PROP_SLOT_EVENT]);
}

uint32_t EvtIsPlayback() {
    ASSERT(EvtGetContextOrNull() != nullptr);
    return 0;
}

uint32_t EvtPost(EvtContext* context, uint32_t source, uint32_t code, const void* data,
                 uint32_t size) {
    ASSERT(context != nullptr);
    const void* pieces[1] = {data};
    uint32_t sizes[1] = {size};
    return EvtQueuePost(&context->queue, source, code, 1, sizes, pieces);
}

// A rate of 60 gives (60 + 999) / 60 = 17 ms. A rate of 0 gives an interval of 0, which makes a
// context due again right after its run. The new value applies when a context is next put back.
void EvtSetFrameRate(uint32_t fps) {
    // 1000 / fps rounded upwards, computed wide so a huge value gives 1.
    uint32_t interval = fps == 0 ? 0u : static_cast<uint32_t>((uint64_t(fps) + 999u) / fps);
    pSched().frameInterval.store(interval);
}

uint32_t EvtGetFrameInterval() { return pSched().frameInterval.load(); }

void EvtSetInteractiveEndHook(void (*hook)()) {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    s.endHook = hook;
}

void EvtAddHandler(uint32_t type, EvtHandlerProc proc, int32_t priority) {
    EvtContext* c = EvtGetContextOrNull();
    ASSERT(c != nullptr);
    ASSERT(type < EVT_TYPES);
    // Timers have a list of their own in the context and are fired from there on each frame.
    ASSERT(type != EVT_TYPE_TIMER);
    ASSERT(proc != nullptr);
    EvtHandlerInsert(&c->handlers, type, proc, priority);
}

void EvtRemoveHandler(uint32_t type, EvtHandlerProc proc) {
    EvtContext* c = EvtGetContextOrNull();
    ASSERT(c != nullptr);
    ASSERT(type < EVT_TYPES);
    ASSERT(type != EVT_TYPE_TIMER);
    ASSERT(proc != nullptr);
    EvtHandlerRemove(&c->handlers, type, proc);
}

// Returns the milliseconds the worker may sleep: 0 for another pass at once, 0xFFFFFFFF when
// nothing is waiting for it. Worker 0 is refused because 0 marks a context as unbound.
uint32_t EvtSchedulerPass(uint32_t now, uint32_t worker) {
    ASSERT(worker != 0);
    IScheduler& s = pSched();
    uint32_t pass = s.sequence.fetch_add(1);
    uint32_t result;
    s.lock.Enter();
    for (;;) {
        EvtContext* c = s.queue.Top();
        if (c == nullptr) {
            result = 0xFFFFFFFFu;
            break;
        }
        if (c->flags & EVT_CTX_INTERACTIVE) {
            if (c->worker != 0 && c->worker != worker) {
                // The bound worker runs it when it is due; this one gives up the
                // role and comes back only for a context it may run itself.
                result = pNextDueFor(s, now, worker);
                break;
            }
            // The first worker to find an interactive context at the front is bound to it for
            // good, even if it is not due yet.
            if (c->worker == 0) c->worker = worker;
        }
        const int32_t early = static_cast<int32_t>(c->due - now);
        if (early > 0) {
            result = static_cast<uint32_t>(early);  // the worker sleeps until then
            break;
        }
        // Each context runs at most once per pass. One with sequence 5 runs in pass 6 and gets
        // sequence 6; if due again, 6 - 6 = 0 stops the loop. A context started during the pass
        // has a higher sequence and waits too.
        if (static_cast<int32_t>(pass - c->sequence) <= 0) {
            result = 0;  // ran in this pass and due again already: the next pass at once
            break;
        }
        // Out of the queue, the context cannot be picked by another worker while the lock is
        // released for the run.
        s.queue.Remove(c);
        s.lock.Leave();
        uint32_t alive = pRun(c, now);
        s.lock.Enter();
        if (!alive) continue;
        c->due = c->lastRun + s.frameInterval.load();
        c->sequence = pass;
        s.queue.Insert(c);
    }
    s.lock.Leave();
    PropSetCurrent(nullptr);
    return result;
}

uint32_t EvtSchedulerUsers() {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    return s.users;
}

uint32_t EvtSchedulerQuitting() { return pSched().quit.load(); }

// Allowed once every context is gone. Until the quit flag is cleared, EvtStartContext releases
// each new context instead of queueing it. Hooks and the sequence counter are kept.
void EvtSchedulerReset() {
    IScheduler& s = pSched();
    CCritSectLock hold(s.lock);
    ASSERT(s.users == 0);
    s.quit.store(0);
    s.frameInterval.store(0);
}
