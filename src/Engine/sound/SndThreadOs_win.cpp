// The decode thread on Win32: an auto-reset event, a program thread, COM
// initialised on it and its priority raised one step above normal.

#include <objbase.h>
#include <windows.h>

#include "Engine/sound/SndThreadOs.h"
#include "platform/ExeThread.h"
#include "platform/OsMem.h"

namespace {

struct OsState {
    HANDLE event = nullptr;
    HANDLE thread = nullptr;
    void (*body)() = nullptr;
};

OsState& State() {
    static OsState s;
    return s;
}

// COM is set up per thread, so this flag is too: asked from a thread that did not enter, it reads
// false.
thread_local bool t_comReady = false;

uint32_t pThreadProc(ExeThreadRec*) {
    State().body();
    return 0;
}

}  // namespace

bool SndOsEventCreate() {
    State().event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return State().event != nullptr;
}

void SndOsEventSet() {
    if (State().event) SetEvent(State().event);
}

void SndOsEventWait(uint32_t timeoutMs) {
    // The event resets itself when the wait ends; a set made before the wait ends it at once, and
    // several sets before it count as one.
    WaitForSingleObject(State().event, timeoutMs == SND_WAIT_INFINITE ? INFINITE : timeoutMs);
}

void SndOsEventClose() {
    if (State().event) CloseHandle(State().event);
    State().event = nullptr;
}

bool SndOsThreadStart(void (*body)()) {
    // Stored before the thread is created, because pThreadProc calls it as soon as the new thread
    // runs.
    State().body = body;
    State().thread = reinterpret_cast<HANDLE>(ExeThreadCreate(pThreadProc, 0, u"DsDecodeThread"));
    return State().thread != nullptr;
}

void SndOsThreadJoin() {
    if (!State().thread) return;
    WaitForSingleObject(State().thread, INFINITE);
    CloseHandle(State().thread);
    // With the handle cleared, a second join returns at once and SndOsThreadExists turns false.
    State().thread = nullptr;
}

bool SndOsThreadExists() { return State().thread != nullptr; }

void SndOsThreadEnter() {
    t_comReady = SUCCEEDED(CoInitialize(nullptr));
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
}

void SndOsThreadLeave() {
    // Each successful CoInitialize needs one CoUninitialize on the same thread, and a failed one
    // needs none.
    if (t_comReady) CoUninitialize();
    t_comReady = false;
}

int32_t SndOsThreadPriority() { return GetThreadPriority(GetCurrentThread()); }

bool SndOsThreadComReady() { return t_comReady; }

uint32_t SndOsPhysicalMemoryMb() {
    uint32_t status[MEM_STATUS_WORDS] = {};
    MemGetStatus(status);
    return status[0];
}
