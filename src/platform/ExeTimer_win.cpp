// The "ExeTimer" thread: turns the timer queue and sleeps on its wake event.

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "platform/ExeApi.h"
#include "platform/ExeThread.h"
#include "platform/ExeTimer.h"

namespace {

HANDLE s_wake;
HANDLE s_thread;
volatile LONG s_running;

uint32_t pTimerThread(ExeThreadRec*) {
    while (s_running) {
        uint32_t wait = ExeTimerServe();
        // Without a due timer this ends at ExeTimerThreadWake (a timer set
        // earlier) or at the stop's SetEvent.
        WaitForSingleObject(s_wake, wait);
    }
    return 0;
}

}  // namespace

void ExeTimerThreadStart() {
    s_running = 1;
    s_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (s_wake == nullptr) ExeFatal("CreateEvent %u", GetLastError());
    s_thread = reinterpret_cast<HANDLE>(ExeThreadCreate(pTimerThread, 0, u"ExeTimer"));
}

void ExeTimerThreadWake() {
    if (s_wake) SetEvent(s_wake);
}

void ExeTimerStop(uint32_t timeoutMs) {
    s_running = 0;
    if (s_thread) {
        SetEvent(s_wake);
        // Ends when the thread sees the cleared running flag after this wake.
        WaitForSingleObject(s_thread, timeoutMs);
        CloseHandle(s_thread);
        s_thread = nullptr;
    }
    if (s_wake) {
        CloseHandle(s_wake);
        s_wake = nullptr;
    }
    ExeTimerShutdownQueue();
    ASSERTMSG(ExePollCount() == 0, "poll callback still registered");
}
