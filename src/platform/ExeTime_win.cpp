// The clock sources of the Windows build.

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "platform/ExeTime.h"

uint32_t ExeTimeTickCount() { return GetTickCount(); }

uint64_t ExeTimePerfCounter() {
    LARGE_INTEGER v;
    if (!QueryPerformanceCounter(&v)) EdAssertFailed("QueryPerformanceCounter", "ExeTime", 55);
    return static_cast<uint64_t>(v.QuadPart);
}

uint64_t ExeTimePerfFrequency() {
    LARGE_INTEGER v;
    if (!QueryPerformanceFrequency(&v)) EdAssertFailed("QueryPerformanceFrequency", "ExeTime", 39);
    return static_cast<uint64_t>(v.QuadPart);
}

uint64_t ExeTimeGetFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
