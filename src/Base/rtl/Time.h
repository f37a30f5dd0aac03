#pragma once
// The time that game code reads: the per-context clock (slot 1) while event
// contexts run, the real clocks otherwise; and the conversions between file
// times and the seconds and minutes since 2001 that game data carries.

#include <cstdint>

// The per-context time record (slot 1). Set when fileTime is nonzero.
struct TimeRec {
    uint64_t fileTime;  // 100-ns units since 1601-01-01 UTC
    uint32_t ms;        // the context clock
};

enum : uint32_t {
    TIME_UNIT_SECONDS = 0,
    TIME_UNIT_MINUTES = 1,
    TIME_UNIT_HOURS = 2,
    TIME_UNIT_DAYS = 3,
    TIME_UNIT_WEEKS = 4,
    TIME_UNIT_MONTHS = 5,
    TIME_UNIT_YEARS = 6,
};

void TimeUseContextClock();
void TimeUseRealClock();
void TimeSetContextTime(uint32_t ms, uint64_t fileTime);
uint32_t TimeAdvance(uint32_t ms);
uint32_t TimeGetMs();
uint32_t TimeGetRealMs();
uint64_t TimeGetFileTime();
// Minutes and seconds since 2001-01-01 00:00 UTC.
uint32_t TimeGetMinutes();
uint32_t TimeGetSeconds();
uint32_t TimeFileTimeToSeconds(uint64_t fileTime);
uint64_t TimeSecondsToFileTime(uint32_t seconds);
void TimeSplitInterval(uint32_t seconds, uint32_t* unit, uint32_t* count);

// The real clocks: the platform layer installs its millisecond clock and
// system file time; until then the C++ library's clocks stand in.
using TimeMsProc = uint32_t (*)();
using TimeFileTimeProc = uint64_t (*)();
void TimeSetRealClock(TimeMsProc msProc, TimeFileTimeProc fileTimeProc);
