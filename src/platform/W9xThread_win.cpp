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

struct IPool {
    // The exit and task events exist from the first use on, so a quit that
    // comes before the workers start still ends the main wait.
    IPool()
        : exitEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          taskEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    HANDLE stopEvent = nullptr;
    HANDLE exitEvent;
    HANDLE taskEvent;
    HANDLE workers[2] = {nullptr, nullptr};
    volatile LONG pollRole = -1;
    volatile LONG stopping = 0;  // set with the stop event; read without a system call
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
                if (p.tasks.HasPending()) SetEvent(p.taskEvent);
                continue;
            }
        }
        if (p.tasks.RunNext()) wait = 0;
        DWORD r;
        if (wait == 0) {
            r = p.stopping ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        } else {
            HANDLE both[2] = {p.stopEvent, p.taskEvent};
            r = WaitForMultipleObjects(2, both, FALSE, wait);
        }
        if (r == WAIT_OBJECT_0) break;
    }
    if (holding) InterlockedDecrement(&p.pollRole);
    return 0;
}

void W9xExit() { SetEvent(pPool().exitEvent); }

void W9xMainWait() {
    IPool& p = pPool();
    SetEvent(p.taskEvent);
    WaitForSingleObject(p.exitEvent, INFINITE);
}

void W9xStartWorkers() {
    IPool& p = pPool();
    {
        CCritSectLock lock(p.tasks.Lock());
        p.tasks.Restart();
    }
    InterlockedExchange(&p.stopping, 0);
    if (p.stopEvent == nullptr) {
        p.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        ASSERTMSG(p.stopEvent != nullptr, "CreateEvent");
    } else {
        ResetEvent(p.stopEvent);
    }
    if (p.taskEvent == nullptr) {
        p.taskEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        ASSERTMSG(p.taskEvent != nullptr, "CreateEvent");
    }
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
    if (p.stopEvent) SetEvent(p.stopEvent);
    for (int i = 1; i >= 0; --i) {
        if (p.workers[i] == nullptr) continue;
        WaitForSingleObject(p.workers[i], timeoutMs);
        CloseHandle(p.workers[i]);
        p.workers[i] = nullptr;
    }
    W9xSocketStopThread();
    for (HANDLE* h : {&p.stopEvent, &p.exitEvent, &p.taskEvent}) {
        if (*h) CloseHandle(*h);
        *h = nullptr;
    }
}

}  // namespace

uint32_t W9xPostTask(ExeTaskObject* object, void* request) {
    IPool& p = pPool();
    // A task behind others is taken by the worker that runs them (it goes on
    // until none is pending), so only the first one wakes a worker.
    bool wake = false;
    uint32_t id = p.tasks.Post(object, request, &wake);
    if (wake) SetEvent(p.taskEvent);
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
