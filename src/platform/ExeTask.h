#pragma once
// Queued tasks of the worker pool: reference-counted task objects, request
// ids, the pending and running lists, and waiters for one request. Tasks run
// in posting order; a task object's execute operation takes the object's own
// lock before it releases the pool's lock, so the requests of one object run
// one at a time and in order even with several workers.

#include <cstdint>

#include "Base/rtl/List.h"
#include "platform/CritSect.h"

class ExeTaskObject {
public:
    ExeTaskObject() = default;
    ExeTaskObject(const ExeTaskObject&) = delete;
    ExeTaskObject& operator=(const ExeTaskObject&) = delete;
    // The count must be 0 when the object goes.
    virtual ~ExeTaskObject();
    // Runs the request; receives the pool lock held and must release it
    // after taking the object's own lock.
    virtual void Execute(void* request, CCritSect* poolLock, uint32_t id) = 0;
    // Frees the request record.
    virtual void ReleaseRequest(void* request);

    uint32_t refs = 1;
};

struct ExeTaskWaiter {
    ListLink<ExeTaskWaiter> link;
    // Wakes the waiting thread; called with the pool lock held.
    void (*signal)(ExeTaskWaiter* waiter);
};

struct ExeTaskRec {
    ExeTaskObject* object;
    void* request;
    uint32_t id;
    List<ExeTaskWaiter> waiters{LIST_OFFSET(ExeTaskWaiter, link)};
    ListLink<ExeTaskRec> link;
};

// The id after the counter: counter + 1, and 1 after 0xFFFFFFFF.
inline uint32_t ExeTaskNextId(uint32_t counter) {
    return counter == 0xFFFFFFFFu ? 1u : counter + 1u;
}

class ExeTaskQueue {
public:
    ExeTaskQueue() = default;
    ExeTaskQueue(const ExeTaskQueue&) = delete;
    ExeTaskQueue& operator=(const ExeTaskQueue&) = delete;

    CCritSect& Lock() { return m_lock; }

    // Queues a request for the object (taking a reference); returns its id.
    // *wake (when given) tells whether no task was pending before: otherwise
    // a worker is already bound to come for this one. Posting after Stop is
    // fatal.
    uint32_t Post(ExeTaskObject* object, void* request, bool* wake = nullptr);
    // Takes the first pending task and runs it: true when one ran (the pool
    // lock is released either way). Must be called with the lock not held.
    bool RunNext();
    // The task with the id, pending or running, or null (lock held).
    ExeTaskRec* Find(uint32_t id) const;
    // Releases a reference under the pool lock (destroying at 0).
    void Release(ExeTaskObject* object);
    // A task waits to be taken (takes the lock).
    bool HasPending() {
        CCritSectLock lock(m_lock);
        return !m_pending.Empty();
    }
    // Both lists empty (lock held).
    bool Idle() const { return m_pending.Empty() && m_running.Empty(); }
    void Stop() { m_stopped = true; }
    void Restart() { m_stopped = false; }
    bool Stopped() const { return m_stopped; }
    // Sets the id counter (tests).
    void SetLastId(uint32_t id) { m_lastId = id; }

private:
    CCritSect m_lock;
    List<ExeTaskRec> m_pending{LIST_OFFSET(ExeTaskRec, link)};
    List<ExeTaskRec> m_running{LIST_OFFSET(ExeTaskRec, link)};
    uint32_t m_lastId = 0;
    bool m_stopped = false;
};
