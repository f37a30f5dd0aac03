#pragma once
// The performance counter and conversions between file times (100 ns units
// since 1601-01-01), calendar dates and the packed date word.

#include <cstdint>

struct OsDate {
    uint32_t year;
    uint32_t month;      // 1-12
    uint32_t day;        // of the month
    uint32_t dayOfWeek;  // 0 = Sunday; ignored by conversions to a file time
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
};

int64_t OsTimeGetPerfCounter();
// The date as a file time (milliseconds 0); 0 when the date is invalid.
uint64_t OsTimeDateToFileTime(const OsDate* date);
// A UTC file time as a date (with its day of week).
void OsTimeFileTimeToDate(OsDate* date, uint64_t fileTime);
// The same after converting the file time to local time.
void OsTimeFileTimeToLocalDate(OsDate* date, uint64_t fileTime);
// Packed word: low 16 bits days since 1900-01-01, high 16 bits minute of the day.
uint64_t OsTimePackedToFileTime(uint32_t packed);
