// The task queue of the worker pool.

#include "platform/ExeTask.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

ExeTaskObject::~ExeTaskObject() { ASSERT(refs == 0); }

void ExeTaskObject::ReleaseRequest(void* request) { MemFree(request); }

uint32_t ExeTaskQueue::Post(ExeTaskObject* object, void* request, bool* wake) {
    auto* task = static_cast<ExeTaskRec*>(MemAlloc(sizeof(ExeTaskRec), 0, "W9xThread", 80));
    new (task) ExeTaskRec();
    task->object = object;
    task->request = request;
    CCritSectLock lock(m_lock);
    ASSERTMSG(!m_stopped, "pool stopped");
    ++object->refs;
    m_lastId = ExeTaskNextId(m_lastId);
    task->id = m_lastId;
    if (wake) *wake = m_pending.Empty();
    m_pending.InsertTail(task);
    return task->id;
}

bool ExeTaskQueue::RunNext() {
    m_lock.Enter();
    ExeTaskRec* task = m_pending.Head();
    if (task == nullptr) {
        m_lock.Leave();
        return false;
    }
    m_running.InsertTail(task);
    task->object->Execute(task->request, &m_lock, task->id);
    task->object->ReleaseRequest(task->request);
    m_lock.Enter();
    m_running.Unlink(task);
    while (ExeTaskWaiter* waiter = task->waiters.Head()) {
        task->waiters.Unlink(waiter);
        waiter->signal(waiter);
    }
    Release(task->object);
    m_lock.Leave();
    task->~ExeTaskRec();
    MemFree(task);
    return true;
}

ExeTaskRec* ExeTaskQueue::Find(uint32_t id) const {
    for (ExeTaskRec* t : m_pending)
        if (t->id == id) return t;
    for (ExeTaskRec* t : m_running)
        if (t->id == id) return t;
    return nullptr;
}

void ExeTaskQueue::Release(ExeTaskObject* object) {
    CCritSectLock lock(m_lock);
    if (--object->refs == 0) delete object;
}
