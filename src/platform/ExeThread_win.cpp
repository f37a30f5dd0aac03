// Program threads on _beginthreadex, the deadlock watchdog and the user folder.

#include <process.h>
#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Str.h"
#include "platform/ExeApi.h"
#include "platform/ExeThread.h"
#include "platform/OsPath.h"

namespace {

unsigned __stdcall pTrampoline(void* arg) { return ExeThreadRun(static_cast<ExeThreadRec*>(arg)); }

struct IWatchdog {
    HANDLE thread = nullptr;
    volatile LONG started = 0;
    HANDLE event = nullptr;
    volatile LONG stop = 0;
    volatile LONG flags = 0;
};
IWatchdog s_dog;

char16_t s_userDir[260];

bool pKeyDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

unsigned __stdcall pWatchdogThread(void*) {
    WaitForSingleObject(s_dog.event, 5000);
    while (!s_dog.stop) {
        {
            CCritSectLock lock(ExeThreadListLock());
            if ((s_dog.flags & EXE_WATCHDOG_KEYS) && pKeyDown('D') && pKeyDown('L') &&
                pKeyDown(VK_MENU) && pKeyDown(VK_SHIFT) && pKeyDown(VK_CONTROL)) {
                if (ExeDeadlockReportProc report = ExeGetDeadlockReportProc())
                    report(0, "Check Deadlock");
            }
        }
        WaitForSingleObject(s_dog.event, 5000);
    }
    return 0;
}

}  // namespace

uintptr_t ExeThreadCreate(ExeThreadProc proc, uint32_t arg, const char16_t* name) {
    ExeThreadRec* record = ExeThreadRecCreate(proc, arg, name);
    unsigned id;
    uintptr_t handle = _beginthreadex(nullptr, 0, pTrampoline, record, CREATE_SUSPENDED, &id);
    if (handle == 0) {
        LogPrintfA(2, "%s (%u)", "ExeThread", static_cast<uint32_t>(GetLastError()));
        EdAssertFailed("_beginthreadex", "ExeThread", 366);
    }
    record->handle = handle;
    ExeThreadRecLink(record);
    ResumeThread(reinterpret_cast<HANDLE>(handle));
    return handle;
}

void ExeWatchdogConfigure(uint32_t set, uint32_t clear) {
    LONG flags = s_dog.flags;
    InterlockedExchange(&s_dog.flags, static_cast<LONG>((flags | set) & ~clear));
    if (set == 0 || InterlockedExchange(&s_dog.started, 1) != 0) return;
    s_dog.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (s_dog.event == nullptr) ExeFatal("CreateEvent %#x", GetLastError());
    unsigned id;
    s_dog.thread =
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, pWatchdogThread, nullptr, 0, &id));
    if (s_dog.thread == nullptr) ExeFatal("_beginthreadex %#x", GetLastError());
    SetThreadPriority(s_dog.thread, THREAD_PRIORITY_HIGHEST);
}

uint32_t ExeWatchdogFlags() { return static_cast<uint32_t>(s_dog.flags); }

void ExeWatchdogStop(uint32_t timeoutMs) {
    if (s_dog.thread) {
        s_dog.stop = 1;
        SetEvent(s_dog.event);
        WaitForSingleObject(s_dog.thread, timeoutMs);
        CloseHandle(s_dog.thread);
        s_dog.thread = nullptr;
        s_dog.flags = 0;
    }
    if (s_dog.event) {
        CloseHandle(s_dog.event);
        s_dog.event = nullptr;
    }
    for (uint32_t waited = 0; ExeGetCounter(EXE_COUNTER_THREADS_RUNNING) != 0 && waited < 10000;
         waited += 10)
        Sleep(10);
    CCritSectLock lock(ExeThreadListLock());
    if (!ExeThreadList().Empty()) {
        LogPrintfA(2, "Deadlock on shutdown");
        if (ExeDeadlockReportProc report = ExeGetDeadlockReportProc())
            report(0, "Deadlock on shutdown");
    }
}

void ExeSetUserDir(const char16_t* folder) {
    if (s_userDir[0] != 0) return;
    StrCopyW(s_userDir, folder, 260);
    PathCreateDirectory(s_userDir, PATH_DIR_ALL_LEVELS);
}

void ExeSetUserDirFromModule(const char16_t* relativeName) {
    char16_t dir[260];
    char16_t full[260];
    PathGetModuleDir(dir, 260);
    PathCombine(full, dir, relativeName, 260);
    ExeSetUserDir(full);
}

void ExeGetUserDir(uint32_t capacity, char16_t* out) {
    if (s_userDir[0] == 0) PathGetModuleDir(s_userDir, 260);
    StrCopyW(out, s_userDir, capacity);
}
