// File objects with asynchronous read, write, flush and marker requests run
// in order per file by the worker pool, and waiting for a request by id.

#include <windows.h>

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "platform/ExeApi.h"
#include "platform/ExeTask.h"
#include "platform/ExeTime.h"
#include "platform/OsStr_win.h"
#include "platform/W9xWin.h"

// Implements the file slots of ExeApi on Win32 handles, with W9xFillFileSlots as the way in.
// Callers hold each open file as an ExeIoFile pointer, behind which stands a W9xFileObject. Queued
// operations become a W9xFileReq, go to the worker pool and come back to W9xFileObject::Execute,
// which does the work and, if asked, calls the file's callback; the id from posting can be given
// to W9xFileWait. The pool lock covers finding tasks and linking waiters, and each file's own lock
// covers its queued work. W9xFileClose has to be the last call on a file, since it releases the
// object.
struct ExeIoFile {};

namespace {

// One queued operation. The truncation fields matter only to a flush, and info doubles as the
// record handed to the callback.
struct W9xFileReq {
    uint32_t op;
    uint32_t notify;
    ExeFileInfo info;
    uint32_t truncLow;
    uint32_t truncHigh;
};

class W9xFileObject : public ExeTaskObject, public ExeIoFile {
public:
    W9xFileObject(HANDLE h, ExeFileProc p, uintptr_t user) : handle(h), proc(p), userData(user) {}
    ~W9xFileObject() override {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    void Execute(void* request, CCritSect* poolLock, uint32_t id) override;

    // Keeps a seek and the transfer after it together, because both use the handle's single file
    // position.
    CCritSect lock;
    HANDLE handle;
    ExeFileProc proc;
    uintptr_t userData;
};

// The cast must stay a static_cast: ExeIoFile is the second base, so its address may differ from
// that of the object. Only pointers that came from W9xFileOpen may be passed.
W9xFileObject* pObj(ExeIoFile* file) { return static_cast<W9xFileObject*>(file); }

bool pSeek(HANDLE h, uint32_t low, uint32_t high) {
    LARGE_INTEGER pos;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0x10 give 0x100000010.
    pos.QuadPart = static_cast<LONGLONG>((static_cast<uint64_t>(high) << 32) | low);
    return SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) != 0;
}

[[noreturn]] void pDiskFull() {
    MessageBoxA(nullptr, "Disk full!", "Error", MB_ICONHAND | MB_SYSTEMMODAL);
    // Ends the process at once, without the orderly shutdown of ExitProcess. The ExitProcess call
    // keeps the noreturn promise should the first call come back.
    TerminateProcess(GetCurrentProcess(), 1);
    ExitProcess(1);
}

// Runs a read or write; fills status and transferred. A read that stops at
// the end of the file zero-fills the rest and is no error; a failed seek,
// read or write and a short write report an error code.
void pReadWrite(HANDLE h, uint32_t op, ExeFileInfo* info) {
    info->status = 0;
    info->transferred = 0;
    if (!pSeek(h, info->offsetLow, info->offsetHigh)) {
        info->status = ExeMapWin32Error(GetLastError());
        // A failed read also clears the whole buffer, so the caller does not take old bytes for
        // file data.
        if (op == EXE_FILE_OP_READ) MemZero(info->buffer, info->size);
        return;
    }
    DWORD done = 0;
    if (op == EXE_FILE_OP_READ) {
        if (!ReadFile(h, info->buffer, info->size, &done, nullptr)) {
            info->status = ExeMapWin32Error(GetLastError());
            done = 0;
        }
        // With 1000 bytes left in the file and a size of 4096, transferred is 1000, the last 3096
        // bytes become zero and status stays 0.
        if (done < info->size)
            MemZero(static_cast<uint8_t*>(info->buffer) + done, info->size - done);
    } else {
        if (!WriteFile(h, info->buffer, info->size, &done, nullptr)) {
            DWORD error = GetLastError();
            // A full disk does not return to the caller as an error; pDiskFull ends the program
            // here.
            if (error == ERROR_DISK_FULL) pDiskFull();
            info->status = ExeMapWin32Error(error);
        } else if (done < info->size) {
            info->status = FILE_ERR_PATH;
        }
    }
    info->transferred = done;
}

void W9xFileObject::Execute(void* request, CCritSect* poolLock, uint32_t id) {
    auto* req = static_cast<W9xFileReq*>(request);
    // The file lock is taken before the pool lock is given up. Otherwise another worker could pick
    // up the file's next request and get ahead of this one.
    lock.Enter();
    poolLock->Leave();
    switch (req->op) {
        case EXE_FILE_OP_FLUSH: {
            uint32_t result = 0;
            // Both halves at 0xFFFFFFFF mean that the size stays as it is; any other pair is the
            // new end of the file. The flush runs only if that cut succeeded, so its result cannot
            // hide the earlier error.
            if (req->truncLow != 0xFFFFFFFFu || req->truncHigh != 0xFFFFFFFFu) {
                if (!pSeek(handle, req->truncLow, req->truncHigh) || !SetEndOfFile(handle))
                    result = ExeMapWin32Error(GetLastError());
            }
            if (result == 0 && !FlushFileBuffers(handle)) result = ExeMapWin32Error(GetLastError());
            // The callback finds the flush result in offsetLow as well as in status.
            req->info.offsetLow = result;
            req->info.status = result;
            break;
        }
        case EXE_FILE_OP_READ:
        case EXE_FILE_OP_WRITE:
            pReadWrite(handle, req->op, &req->info);
            break;
        // A marker does no file work; it serves through its id and its callback.
        default:
            break;
    }
    lock.Leave();
    // The callback runs after the file lock is released, so that lock does not hold back the
    // file's other requests meanwhile. It gets the address of userData and can therefore replace
    // the stored value.
    if (req->notify) {
        req->info.id = id;
        proc(this, req->op, &req->info, &userData);
    }
}

// A zeroed request for the worker pool; the caller fills the operation's own fields.
W9xFileReq* pNewReq(uint32_t op, uint32_t notify, uint32_t user, int32_t line) {
    auto* req =
        static_cast<W9xFileReq*>(MemAlloc(sizeof(W9xFileReq), MEM_FLAG_ZERO, "W9xFile", line));
    req->op = op;
    req->notify = notify;
    req->info.user = user;
    return req;
}

uint32_t pReadWriteSlot(uint32_t op, ExeIoFile* file, void* buffer, uint32_t offsetLow,
                        uint32_t offsetHigh, uint32_t size, uint32_t flags, uint32_t user) {
    W9xFileObject* obj = pObj(file);
    // An immediate request runs on the calling thread and returns 0, so it has no id to wait for
    // and makes no callback. A failure is written to the log.
    if (flags & EXE_IO_IMMEDIATE) {
        ExeFileInfo info{};
        info.offsetLow = offsetLow;
        info.offsetHigh = offsetHigh;
        info.buffer = buffer;
        info.size = size;
        pReadWrite(obj->handle, op, &info);
        if (info.status != 0 || (op == EXE_FILE_OP_WRITE && info.transferred != size))
            LogPrintfA(2, "W9xFile: %s failed [%u]", op == EXE_FILE_OP_READ ? "read" : "write",
                       info.status);
        return 0;
    }
    W9xFileReq* req = pNewReq(op, flags & EXE_IO_NOTIFY, user, 282);
    req->info.offsetLow = offsetLow;
    req->info.offsetHigh = offsetHigh;
    // Only the pointer is stored, so the buffer must stay valid until the request has finished.
    req->info.buffer = buffer;
    req->info.size = size;
    return W9xPostTask(obj, req);
}

uint32_t W9xFileRead(ExeIoFile* file, void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                     uint32_t size, uint32_t flags, uint32_t user) {
    return pReadWriteSlot(EXE_FILE_OP_READ, file, buffer, offsetLow, offsetHigh, size, flags, user);
}

uint32_t W9xFileWrite(ExeIoFile* file, const void* buffer, uint32_t offsetLow, uint32_t offsetHigh,
                      uint32_t size, uint32_t flags, uint32_t user) {
    // Reads and writes share one buffer field, which is not const; the write path only reads from
    // it.
    return pReadWriteSlot(EXE_FILE_OP_WRITE, file, const_cast<void*>(buffer), offsetLow, offsetHigh,
                          size, flags, user);
}

uint32_t W9xFileFlush(ExeIoFile* file, uint32_t notify, uint32_t truncLow, uint32_t truncHigh,
                      uint32_t user) {
    W9xFileReq* req = pNewReq(EXE_FILE_OP_FLUSH, notify, user, 532);
    req->truncLow = truncLow;
    req->truncHigh = truncHigh;
    return W9xPostTask(pObj(file), req);
}

uint32_t W9xFilePostMarker(ExeIoFile* file, uint32_t notify, uint32_t user) {
    return W9xPostTask(pObj(file), pNewReq(EXE_FILE_OP_MARKER, notify, user, 579));
}

void W9xFileClose(ExeIoFile* file, uint32_t truncLow, uint32_t truncHigh) {
    W9xFileObject* obj = pObj(file);
    if (truncLow != 0xFFFFFFFFu || truncHigh != 0xFFFFFFFFu) {
        // Cutting the file moves its position, so it must not fall between a worker's seek and
        // transfer. The block ends before Release because the lock is a member of the object being
        // released.
        CCritSectLock lock(obj->lock);
        if (pSeek(obj->handle, truncLow, truncHigh)) SetEndOfFile(obj->handle);
    }
    W9xTasks().Release(obj);
}

// A waiter for one request: a flag and a condition variable rather than an
// event, so a wait creates no kernel object and, under Wine, a wake-up does
// not go through the server.
struct W9xWaiter : ExeTaskWaiter {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE done = CONDITION_VARIABLE_INIT;
    bool signalled = false;
};

// Called with the pool lock held: the waiter takes that lock again before it
// returns, so it cannot go before this has finished with it.
void pSignalWaiter(ExeTaskWaiter* base) {
    auto* waiter = static_cast<W9xWaiter*>(base);
    AcquireSRWLockExclusive(&waiter->lock);
    waiter->signalled = true;
    ReleaseSRWLockExclusive(&waiter->lock);
    WakeConditionVariable(&waiter->done);
}

uint32_t W9xFileWait(ExeIoFile*, uint32_t id, uint32_t timeoutMs) {
    ExeTaskQueue& q = W9xTasks();
    q.Lock().Enter();
    ExeTaskRec* task = q.Find(id);
    // An id that is not found counts as finished, so waiting for a completed request returns 1 at
    // once.
    if (task == nullptr) {
        q.Lock().Leave();
        return 1;
    }
    // A timeout of 0 only asks whether the request is still pending.
    if (timeoutMs == 0) {
        q.Lock().Leave();
        return 0;
    }
    W9xWaiter waiter;
    waiter.signal = pSignalWaiter;
    // The waiter is linked under the same hold of the pool lock that found the task, so a
    // completion cannot slip in between and go unnoticed.
    task->waiters.InsertTail(&waiter);
    q.Lock().Leave();
    const uint64_t start = timeoutMs != INFINITE ? ExeTimePerfCounter() : 0;
    AcquireSRWLockExclusive(&waiter.lock);
    while (!waiter.signalled) {
        DWORD left = INFINITE;
        if (timeoutMs != INFINITE) {
            // The remaining time is worked out anew after each wake-up, so spurious ones do not
            // prolong the wait. With a limit of 500 ms and 120 ms spent, the next sleep lasts at
            // most 380 ms.
            uint64_t spent = (ExeTimePerfCounter() - start) * 1000u / ExeTimePerfFrequency();
            if (spent >= timeoutMs) break;
            left = timeoutMs - static_cast<DWORD>(spent);
        }
        // Without a limit this ends at the task's completion (pSignalWaiter,
        // on the worker that ran it); a spurious wake-up waits on.
        if (!SleepConditionVariableSRW(&waiter.done, &waiter.lock, left, 0)) break;
    }
    // Released before the pool lock is taken, because pSignalWaiter takes the two in the order
    // pool, then waiter; holding this one here could deadlock.
    ReleaseSRWLockExclusive(&waiter.lock);
    CCritSectLock lock(q.Lock());
    // Timed out, unless it completed between the timeout and here (the
    // waiter is then already unlinked).
    if (waiter.link.IsLinked()) {
        // The waiter lives on this stack frame and must leave the task's list before the function
        // returns.
        waiter.link.Unlink();
        return 0;
    }
    return 1;
}

ExeIoFile* W9xFileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t userData, uint64_t* size, uint64_t* lastWrite) {
    ASSERTMSG(!((flags & EXE_OPEN_CREATE) && (flags & EXE_OPEN_READ_ONLY)),
              "A file cannot be created read only");
    DWORD disposition = OPEN_EXISTING;
    // EXE_OPEN_EXISTING wins over EXE_OPEN_CREATE, so with both set a missing file is not created.
    if (!(flags & EXE_OPEN_EXISTING) && (flags & EXE_OPEN_CREATE)) disposition = OPEN_ALWAYS;
    HANDLE h = INVALID_HANDLE_VALUE;
    bool readOnly = false;
    if (!(flags & EXE_OPEN_READ_ONLY)) {
        // Share mode 0 keeps others from opening the file while it is open for writing.
        h = OsCreateFile(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *status = 0;
        } else {
            *status = ExeMapWin32Error(GetLastError());
            // A caller that wanted to create gets no read-only fallback. Others do, and status
            // then keeps the error of the write attempt even though a file is returned.
            if (flags & EXE_OPEN_CREATE) return nullptr;
            readOnly = true;
        }
    } else {
        *status = FILE_ERR_SHARING;
        readOnly = true;
    }
    if (readOnly) {
        h = OsCreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            *status = ExeMapWin32Error(GetLastError());
            return nullptr;
        }
    }
    // Paths can also name devices or pipes, which lack the size and seeking that the other
    // functions rely on.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        *status = FILE_ERR_NOT_FOUND;
        CloseHandle(h);
        return nullptr;
    }
    if (size) {
        LARGE_INTEGER s;
        if (!GetFileSizeEx(h, &s)) {
            *status = ExeMapWin32Error(GetLastError());
            CloseHandle(h);
            return nullptr;
        }
        *size = static_cast<uint64_t>(s.QuadPart);
    }
    if (lastWrite) {
        // Zeroed beforehand, so a failed query yields a time of 0 and does not fail the open.
        FILETIME ft{};
        GetFileTime(h, nullptr, nullptr, &ft);
        *lastWrite = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    }
    // The object now owns the handle and closes it in its destructor; the failure paths above
    // close it themselves.
    return new W9xFileObject(h, proc, userData);
}

void* W9xFileAlloc(uint32_t size) { return MemAlloc(size, 0, "W9xFile", 0); }

uint32_t W9xFileSetTime(ExeIoFile* file, uint64_t lastWrite) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(lastWrite);
    ft.dwHighDateTime = static_cast<DWORD>(lastWrite >> 32);
    // Fails and returns 0 for a file opened read-only, whose handle has no right to change
    // attributes.
    return SetFileTime(pObj(file)->handle, nullptr, nullptr, &ft) ? 1 : 0;
}

}  // namespace

void W9xFillFileSlots(ExeApi* api) {
    api->fileAlloc = W9xFileAlloc;
    // Pairs with W9xFileAlloc, which takes its memory from MemAlloc.
    api->fileFree = MemFree;
    api->fileOpen = W9xFileOpen;
    api->fileCreate = [](const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                         uintptr_t userData) -> ExeIoFile* {
        // Creation is an open with EXE_OPEN_CREATE added; the null pointers skip the size and time
        // queries.
        return W9xFileOpen(path, proc, status, flags | EXE_OPEN_CREATE, userData, nullptr, nullptr);
    };
    api->fileClose = W9xFileClose;
    api->fileRead = W9xFileRead;
    api->fileWrite = W9xFileWrite;
    api->fileFlush = W9xFileFlush;
    api->fileWait = W9xFileWait;
    api->filePostMarker = W9xFilePostMarker;
    api->fileSetTime = W9xFileSetTime;
}
