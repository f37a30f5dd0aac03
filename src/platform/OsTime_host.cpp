// Host stand-ins of the performance counter and local time: the host builds
// count in nanoseconds of the steady clock and take local time as UTC.

#include <chrono>

#include "Base/rtl/EdAssert.h"
#include "platform/OsTime.h"

int64_t OsTimeGetPerfCounter() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void OsTimeFileTimeToLocalDate(OsDate* date, uint64_t fileTime) {
    ASSERT(date != nullptr);
    OsTimeFileTimeToDate(date, fileTime);
}
