// The worker pool: two "W9xWorker" threads that take turns at the poll
// callbacks and execute queued tasks, the main wait and its exit event.

#include <windows.h>

#include <atomic>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "platform/ExeApi.h"
#include "platform/ExeTask.h"
#include "platform/ExeThread.h"
#include "platform/ExeTime.h"
#include "platform/W9xWin.h"

namespace {

// What wakes an idle worker: a wake-up kept for one worker (like an
// auto-reset event) and the stop, both under a slim lock with a condition
// variable, so that posting a task creates no kernel object and, under
// Wine, waking a worker does not go through the server. Each start of the
// workers is a generation; a stop ends the current one, so that a worker
// of a stopped generation leaves even when the pool is started again
// before it has noticed.
class CWake {
public:
    // Wakes one waiting worker, or the next one to wait.
    void Set() {
        AcquireSRWLockExclusive(&m_lock);
        m_set = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeConditionVariable(&m_cv);
    }
    // Ends the current generation: its workers leave their loop.
    void Stop() {
        AcquireSRWLockExclusive(&m_lock);
        m_generation.fetch_add(1);
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_cv);
    }
    uint32_t Generation() const { return m_generation.load(); }
    // Waits up to timeoutMs for a wake-up (taking it) or the end of the
    // worker's generation.
    enum IWaitResult { WAIT_TIMED_OUT, WAIT_WOKEN, WAIT_STOPPED };
    IWaitResult Wait(uint32_t timeoutMs, uint32_t generation) {
        const uint64_t start = timeoutMs != INFINITE ? ExeTimePerfCounter() : 0;
        AcquireSRWLockExclusive(&m_lock);
        while (m_generation.load() == generation && !m_set) {
            DWORD left = INFINITE;
            if (timeoutMs != INFINITE) {
                uint64_t spent = (ExeTimePerfCounter() - start) * 1000u / ExeTimePerfFrequency();
                if (spent >= timeoutMs) break;
                left = timeoutMs - static_cast<DWORD>(spent);
            }
            // Without a limit this ends at Set (a posted task, a wanted poll
            // pass) or Stop; a wake-up without the flag (taken by another)
            // waits on for the rest.
            if (!SleepConditionVariableSRW(&m_cv, &m_lock, left, 0)) break;
        }
        IWaitResult result = WAIT_TIMED_OUT;
        if (m_generation.load() != generation) {
            result = WAIT_STOPPED;
        } else if (m_set) {
            m_set = false;
            result = WAIT_WOKEN;
        }
        ReleaseSRWLockExclusive(&m_lock);
        return result;
    }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_cv = CONDITION_VARIABLE_INIT;
    bool m_set = false;
    std::atomic<uint32_t> m_generation{0};  // written under m_lock
};

struct CPool {
    // The exit event and the wake-up exist from the first use on, so a quit
    // that comes before the workers start still ends the main wait.
    CPool() : exitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    HANDLE exitEvent;
    CWake wake;
    // Serialises starting and stopping the workers, which several threads
    // may do at once.
    CCritSect life;
    HANDLE workers[2] = {nullptr, nullptr};
    volatile LONG pollRole = -1;
    // Set when a poll pass is asked for (a procedure was added, the main
    // wait began); the worker that takes the poll role clears it before its
    // pass, and no worker goes to sleep while it is set and the role is free.
    std::atomic<uint32_t> passWanted{0};
    ExeTaskQueue tasks;
    CCritSect pollLock;
    Array<ExePollProc> polls;
    std::atomic<uint32_t> pollCount{0};  // polls.Count(), written under pollLock
};

CPool& pPool() {
    static CPool* pool = new CPool;  // used by the exit routine after static destruction began
    return *pool;
}

// Asks for a poll pass that begins after this call, and wakes a worker for it.
void pWantPass(CPool& p) {
    p.passWanted.store(1);
    p.wake.Set();
}

uint32_t pPollPass(uint32_t now, uint32_t worker) {
    CPool& p = pPool();
    PropSetCurrent(nullptr);
    ExePollProc copy[64];
    ExePollProc* procs = copy;
    Array<ExePollProc> big;
    uint32_t n;
    {
        CCritSectLock lock(p.pollLock);
        n = p.polls.Count();
        if (n > 64) {
            big.Assign(p.polls);
            procs = big.Data();
        } else {
            for (uint32_t i = 0; i < n; ++i) copy[i] = p.polls[i];
        }
    }
    ExeTlsSetWord(0);
    uint32_t wait = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t r = procs[i](now, worker);
        if (r < wait) wait = r;
    }
    ExeTlsSetWord(1);
    PropSetCurrent(nullptr);
    return wait;
}

bool pTakePollRole(CPool& p) {
    if (InterlockedIncrement(&p.pollRole) == 0) return true;
    InterlockedDecrement(&p.pollRole);
    return false;
}

// The thread argument: the worker's index in bit 0, its generation above.
uint32_t W9xWorkerLoop(ExeThreadRec* record) {
    CPool& p = pPool();
    uint32_t number = (record->arg & 1u) + 1;
    uint32_t generation = record->arg >> 1;
    bool holding = false;
    // Whether the worker took a wake-up that may have been meant for a task
    // (a new worker may have inherited one from the stopped generation).
    bool woken = true;
    // When the callbacks of this worker's last pass asked to run again (on
    // its clock, from the start of that pass), if they did.
    bool passDue = false;
    uint32_t dueAt = 0;
    ExePerfClock clock;
    ExePerfClockInit(&clock);
    for (;;) {
        if (p.wake.Generation() != generation) break;
        if (!holding) holding = pTakePollRole(p);
        if (holding) {
            p.passWanted.store(0);
            // The pass may keep this worker for long, or wait for a task it
            // posts: a task whose wake-up this worker took wakes the other.
            if (woken && p.pollCount.load() != 0 && p.tasks.HasPending()) p.wake.Set();
            woken = false;
            const uint32_t now = ExePerfClockRead(&clock);
            const uint32_t wait = pPollPass(now, number);
            if (wait == 0) continue;  // the callbacks want to run again at once
            InterlockedDecrement(&p.pollRole);
            holding = false;
            passDue = wait != 0xFFFFFFFFu;
            dueAt = now + wait;
        }
        woken = false;
        if (p.tasks.RunNext()) continue;
        // A pass wanted after the current holder began its own: take the
        // role for it when it is free; a holder looks again after its pass.
        if (p.passWanted.load() != 0 && pTakePollRole(p)) {
            holding = true;
            continue;
        }
        // Asleep until the pass is due, a task or a wanted pass wakes it, or
        // the stop. A pass due already while the other worker holds the role
        // is looked at again shortly.
        uint32_t timeout = INFINITE;
        if (passDue) {
            const int32_t left = static_cast<int32_t>(dueAt - ExePerfClockRead(&clock));
            if (left <= 0 && pTakePollRole(p)) {
                holding = true;
                continue;
            }
            timeout = left > 0 ? static_cast<uint32_t>(left) : 1u;
        }
        CWake::IWaitResult r = p.wake.Wait(timeout, generation);
        if (r == CWake::WAIT_STOPPED) break;
        woken = r == CWake::WAIT_WOKEN;
    }
    if (holding) {
        InterlockedDecrement(&p.pollRole);
        // A pass wanted meanwhile is left to the workers of a new start.
        if (p.passWanted.load() != 0) p.wake.Set();
    }
    return 0;
}

void W9xExit() { SetEvent(pPool().exitEvent); }

void W9xMainWait() {
    CPool& p = pPool();
    // What start-up left to do (the first event context) runs at once.
    pWantPass(p);
    // Ended by ExeExit's SetEvent (the scheduler's last context ended).
    WaitForSingleObject(p.exitEvent, INFINITE);
}

void W9xStartWorkers() {
    CPool& p = pPool();
    CCritSectLock life(p.life);
    {
        CCritSectLock lock(p.tasks.Lock());
        p.tasks.Restart();
    }
    if (p.exitEvent == nullptr) {
        p.exitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERTMSG(p.exitEvent != nullptr, "CreateEvent");
    } else {
        ResetEvent(p.exitEvent);
    }
    const uint32_t generation = p.wake.Generation();
    bool created = false;
    for (uint32_t i = 0; i < 2; ++i) {
        if (p.workers[i] != nullptr) continue;
        p.workers[i] = reinterpret_cast<HANDLE>(
            ExeThreadCreate(W9xWorkerLoop, i | generation << 1, u"W9xWorker"));
        created = true;
    }
    // New workers begin with a pass, also when a worker of the stopped
    // generation still holds the poll role: it hands the pass on as it leaves.
    if (created) pWantPass(p);
}

void W9xStopWorkers(uint32_t timeoutMs) {
    CPool& p = pPool();
    HANDLE stopped[2];
    {
        CCritSectLock life(p.life);
        // Every queued task runs first. The lifecycle lock is let go between
        // the checks, so a task may open a file (which starts the pool).
        p.tasks.Lock().Enter();
        while (!p.tasks.Idle()) {
            p.tasks.Lock().Leave();
            p.life.Leave();
            Sleep(10);
            p.life.Enter();
            p.tasks.Lock().Enter();
        }
        p.tasks.Stop();
        p.tasks.Lock().Leave();
        // The workers of this generation leave; a start after this point
        // creates new ones, which a late leaver does not disturb.
        p.wake.Stop();
        for (uint32_t i = 0; i < 2; ++i) {
            stopped[i] = p.workers[i];
            p.workers[i] = nullptr;
        }
    }
    for (int i = 1; i >= 0; --i) {
        if (stopped[i] == nullptr) continue;
        // Ended when the worker leaves its loop after the stop above.
        WaitForSingleObject(stopped[i], timeoutMs);
        CloseHandle(stopped[i]);
    }
    W9xSocketStopThread();
}

}  // namespace

uint32_t W9xPostTask(ExeTaskObject* object, void* request) {
    CPool& p = pPool();
    // A task behind others is taken by the worker that runs them (it goes on
    // until none is pending, and one that takes the poll role first wakes
    // the other), so only the first one wakes a worker.
    bool wake = false;
    uint32_t id = p.tasks.Post(object, request, &wake);
    if (wake) p.wake.Set();
    return id;
}

ExeTaskQueue& W9xTasks() { return pPool().tasks; }

void W9xFillThreadSlots(ExeApi* api) {
    api->exit = W9xExit;
    api->mainWait = W9xMainWait;
    api->startThreads = W9xStartWorkers;
    api->stopThreads = W9xStopWorkers;
    api->sleep = [](uint32_t ms) { Sleep(ms); };
}

void ExePollAdd(ExePollProc proc) {
    ExeIoStartThreads();
    CPool& p = pPool();
    {
        CCritSectLock lock(p.pollLock);
        p.polls.Append(proc);
        p.pollCount.store(p.polls.Count());
    }
    // Workers that sleep without a time limit would not notice it otherwise.
    pWantPass(p);
}

void ExePollRemove(ExePollProc proc) {
    CPool& p = pPool();
    CCritSectLock lock(p.pollLock);
    for (uint32_t i = 0; i < p.polls.Count(); ++i) {
        if (p.polls[i] == proc) {
            p.polls.RemoveUnordered(i);
            p.pollCount.store(p.polls.Count());
            return;
        }
    }
}

void ExePollWake() { pWantPass(pPool()); }

uint32_t ExePollCount() {
    CPool& p = pPool();
    CCritSectLock lock(p.pollLock);
    return p.polls.Count();
}
