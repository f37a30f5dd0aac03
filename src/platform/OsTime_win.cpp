// The performance counter and local time of the Windows build.

#include <windows.h>

#include "Base/rtl/EdAssert.h"
#include "platform/OsTime.h"

// Returns the raw counter in ticks, not in a unit of time; a failed query is reported through
// EdAssertFailed under the name of the call.
int64_t OsTimeGetPerfCounter() {
    LARGE_INTEGER v;
    if (!QueryPerformanceCounter(&v)) EdAssertFailed("QueryPerformanceCounter", "OsTime", 0);
    return v.QuadPart;
}

void OsTimeFileTimeToLocalDate(OsDate* date, uint64_t fileTime) {
    if (date == nullptr) EdAssertFailed("date", "OsTime", 0);
    FILETIME utc, local;
    utc.dwLowDateTime = static_cast<DWORD>(fileTime);
    utc.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
    // If the conversion fails the UTC value is kept, so the caller still gets a date.
    if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
    OsTimeFileTimeToDate(date,
                         (static_cast<uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime);
}
