// Stand-ins for the clock sources and the timer thread in the host (non-
// Windows) build, where only the portable logic runs. The Windows binding
// supplies the real ones (ExeTime_win.cpp, ExeTimer_win.cpp).

#include <chrono>

#include "platform/ExeTime.h"
#include "platform/ExeTimer.h"

uint32_t ExeTimeTickCount() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint32_t>(ms.count());
}

uint64_t ExeTimePerfCounter() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<uint64_t>(ns.count());
}

uint64_t ExeTimePerfFrequency() { return 1000000000u; }

uint64_t ExeTimeGetFileTime() {
    // 100 ns units since 1601-01-01.
    auto t = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<uint64_t>(t.count()) * 10u + 116444736000000000ull;
}

// The host build has no binding to install: tests fill the table themselves.
void ExeIoPlatformInit() {}

// The host build has no timer thread: its tests turn the queue with ExeTimerServe.
void ExeTimerThreadStart() {}
void ExeTimerThreadWake() {}

void ExeTimerStop(uint32_t) { ExeTimerShutdownQueue(); }
