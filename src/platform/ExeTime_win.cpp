// The clock sources of the Windows build.

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "platform/ExeTime.h"

uint32_t ExeTimeTickCount() { return GetTickCount(); }

uint64_t ExeTimePerfCounter() {
    LARGE_INTEGER v;
    BOOL ok = QueryPerformanceCounter(&v);
    ASSERTMSG(ok, "QueryPerformanceCounter");
    return static_cast<uint64_t>(v.QuadPart);
}

uint64_t ExeTimePerfFrequency() {
    LARGE_INTEGER v;
    BOOL ok = QueryPerformanceFrequency(&v);
    ASSERTMSG(ok, "QueryPerformanceFrequency");
    return static_cast<uint64_t>(v.QuadPart);
}

uint64_t ExeTimeGetFileTime() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
