// The worker pool: two "W9xWorker" threads that take turns at the poll
// callbacks and execute queued tasks, the main wait and its exit event.

#include <windows.h>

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
// Wine, waking a worker does not go through the server.
class IWake {
public:
    // Wakes one waiting worker, or the next one to wait.
    void Set() {
        AcquireSRWLockExclusive(&m_lock);
        m_set = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeConditionVariable(&m_cv);
    }
    void Stop() {
        AcquireSRWLockExclusive(&m_lock);
        m_stop = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_cv);
    }
    // After the workers stopped: no stop and no wake-up kept.
    void Reset() {
        AcquireSRWLockExclusive(&m_lock);
        m_stop = false;
        m_set = false;
        ReleaseSRWLockExclusive(&m_lock);
    }
    // Waits up to timeoutMs for a wake-up (taking it) or the stop: true on
    // the stop, which stays set for every worker.
    bool Wait(uint32_t timeoutMs) {
        const uint64_t start = timeoutMs != INFINITE ? ExeTimePerfCounter() : 0;
        AcquireSRWLockExclusive(&m_lock);
        while (!m_stop && !m_set) {
            DWORD left = INFINITE;
            if (timeoutMs != INFINITE) {
                uint64_t spent = (ExeTimePerfCounter() - start) * 1000u / ExeTimePerfFrequency();
                if (spent >= timeoutMs) break;
                left = timeoutMs - static_cast<DWORD>(spent);
            }
            // A wake-up without the flag (taken by another) waits on for the rest.
            if (!SleepConditionVariableSRW(&m_cv, &m_lock, left, 0)) break;
        }
        bool stop = m_stop;
        if (!stop) m_set = false;
        ReleaseSRWLockExclusive(&m_lock);
        return stop;
    }

private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    CONDITION_VARIABLE m_cv = CONDITION_VARIABLE_INIT;
    bool m_set = false;
    bool m_stop = false;
};

struct IPool {
    // The exit event and the wake-up exist from the first use on, so a quit
    // that comes before the workers start still ends the main wait.
    IPool() : exitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    HANDLE exitEvent;
    IWake wake;
    HANDLE workers[2] = {nullptr, nullptr};
    volatile LONG pollRole = -1;
    volatile LONG stopping = 0;  // set with the stop; read without taking a lock
    ExeTaskQueue tasks;
    CCritSect pollLock;
    Array<ExePollProc> polls;
};

IPool& pPool() {
    static IPool* pool = new IPool;  // used by the exit routine after static destruction began
    return *pool;
}

uint32_t pPollPass(uint32_t now, uint32_t worker) {
    IPool& p = pPool();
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

uint32_t W9xWorkerLoop(ExeThreadRec* record) {
    IPool& p = pPool();
    uint32_t number = record->arg + 1;
    bool holding = false;
    ExePerfClock clock;
    ExePerfClockInit(&clock);
    for (;;) {
        uint32_t wait = 0xFFFFFFFFu;
        if (!holding) {
            if (InterlockedIncrement(&p.pollRole) == 0)
                holding = true;
            else
                InterlockedDecrement(&p.pollRole);
        }
        if (holding) {
            wait = pPollPass(ExePerfClockRead(&clock), number);
            if (wait != 0) {
                InterlockedDecrement(&p.pollRole);
                holding = false;
            } else {
                if (p.stopping) break;
                // Busy polls keep this worker from the tasks: wake the other.
                if (p.tasks.HasPending()) p.wake.Set();
                continue;
            }
        }
        if (p.tasks.RunNext()) wait = 0;
        bool stop = wait == 0 ? p.stopping != 0 : p.wake.Wait(wait);
        if (stop) break;
    }
    if (holding) InterlockedDecrement(&p.pollRole);
    return 0;
}

void W9xExit() { SetEvent(pPool().exitEvent); }

void W9xMainWait() {
    IPool& p = pPool();
    p.wake.Set();
    WaitForSingleObject(p.exitEvent, INFINITE);
}

void W9xStartWorkers() {
    IPool& p = pPool();
    {
        CCritSectLock lock(p.tasks.Lock());
        p.tasks.Restart();
    }
    InterlockedExchange(&p.stopping, 0);
    if (p.exitEvent == nullptr) {
        p.exitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERTMSG(p.exitEvent != nullptr, "CreateEvent");
    } else {
        ResetEvent(p.exitEvent);
    }
    for (uint32_t i = 0; i < 2; ++i)
        if (p.workers[i] == nullptr)
            p.workers[i] =
                reinterpret_cast<HANDLE>(ExeThreadCreate(W9xWorkerLoop, i, u"W9xWorker"));
}

void W9xStopWorkers(uint32_t timeoutMs) {
    IPool& p = pPool();
    p.tasks.Lock().Enter();
    while (!p.tasks.Idle()) {
        p.tasks.Lock().Leave();
        Sleep(10);
        p.tasks.Lock().Enter();
    }
    p.tasks.Stop();
    p.tasks.Lock().Leave();
    InterlockedExchange(&p.stopping, 1);
    p.wake.Stop();
    for (int i = 1; i >= 0; --i) {
        if (p.workers[i] == nullptr) continue;
        WaitForSingleObject(p.workers[i], timeoutMs);
        CloseHandle(p.workers[i]);
        p.workers[i] = nullptr;
    }
    W9xSocketStopThread();
    p.wake.Reset();
    if (p.exitEvent) CloseHandle(p.exitEvent);
    p.exitEvent = nullptr;
}

}  // namespace

uint32_t W9xPostTask(ExeTaskObject* object, void* request) {
    IPool& p = pPool();
    // A task behind others is taken by the worker that runs them (it goes on
    // until none is pending), so only the first one wakes a worker.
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
    IPool& p = pPool();
    CCritSectLock lock(p.pollLock);
    p.polls.Append(proc);
}

void ExePollRemove(ExePollProc proc) {
    IPool& p = pPool();
    CCritSectLock lock(p.pollLock);
    for (uint32_t i = 0; i < p.polls.Count(); ++i) {
        if (p.polls[i] == proc) {
            p.polls.RemoveUnordered(i);
            return;
        }
    }
}

uint32_t ExePollCount() {
    IPool& p = pPool();
    CCritSectLock lock(p.pollLock);
    return p.polls.Count();
}
