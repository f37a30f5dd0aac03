// Calendar arithmetic of file times (proleptic Gregorian calendar, as the
// system's own conversions use it).

#include "platform/OsTime.h"

#include "Base/rtl/EdAssert.h"

namespace {

constexpr uint64_t kTicksPerSecond = 10000000ull;
constexpr uint64_t kSecondsPerDay = 86400ull;
// Days from 0000-03-01 (the civil algorithm's epoch) to 1601-01-01.
constexpr int64_t kDaysTo1601 = 584694;

int64_t pDaysFromCivil(int64_t y, uint32_t m, uint32_t d) {
    y -= m <= 2;
    int64_t era = y / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

bool pLeap(uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

uint32_t pDaysInMonth(uint32_t y, uint32_t m) {
    static const uint8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && pLeap(y) ? 29 : days[m - 1];
}

}  // namespace

uint64_t OsTimeDateToFileTime(const OsDate* date) {
    if (date == nullptr) return 0;
    if (date->year < 1601 || date->year > 30827 || date->month < 1 || date->month > 12 ||
        date->day < 1 || date->day > pDaysInMonth(date->year, date->month) || date->hour > 23 ||
        date->minute > 59 || date->second > 59)
        return 0;
    int64_t days = pDaysFromCivil(date->year, date->month, date->day) - kDaysTo1601;
    uint64_t seconds = static_cast<uint64_t>(days) * kSecondsPerDay + date->hour * 3600u +
                       date->minute * 60u + date->second;
    return seconds * kTicksPerSecond;
}

void OsTimeFileTimeToDate(OsDate* date, uint64_t fileTime) {
    if (date == nullptr) EdAssertFailed("date", "OsTime", 0);
    uint64_t seconds = fileTime / kTicksPerSecond;
    int64_t days = static_cast<int64_t>(seconds / kSecondsPerDay);
    uint32_t rest = static_cast<uint32_t>(seconds % kSecondsPerDay);
    date->hour = rest / 3600;
    date->minute = rest / 60 % 60;
    date->second = rest % 60;
    date->dayOfWeek = static_cast<uint32_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    int64_t z = days + kDaysTo1601;
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    uint32_t d = static_cast<uint32_t>(doy - (153 * mp + 2) / 5 + 1);
    uint32_t m = static_cast<uint32_t>(mp < 10 ? mp + 3 : mp - 9);
    date->year = static_cast<uint32_t>(yoe + era * 400 + (m <= 2));
    date->month = m;
    date->day = d;
}

uint64_t OsTimePackedToFileTime(uint32_t packed) {
    uint64_t days = packed & 0xFFFFu;
    uint64_t minutes = packed >> 16;
    return ((days + 109207u) * 1440u + minutes) * 600000000ull;
}
