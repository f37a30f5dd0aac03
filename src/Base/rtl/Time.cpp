/*
 * Answers time queries from the current context's record in context mode and from two replaceable
 * procs otherwise. A record has to be given its start with TimeSetContextTime before it is
 * advanced or read; TimeAdvance then moves its milliseconds and its file time in step. In context
 * mode a context without a record still reads the real clock. The mode and the two procs are
 * shared by all contexts.
 */
#include "Base/rtl/Time.h"

#include <chrono>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"

namespace {

constexpr uint32_t MODE_CONTEXT = 1;
constexpr uint32_t MODE_REAL = 2;

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
// 100-ns intervals from 1601-01-01 to 2001-01-01.
constexpr uint64_t k2001FileTime = 126227808000000000ull;

// Cut to 32 bits, the count wraps about every 49.7 days; an unsigned difference of two readings
// stays right across one wrap.
uint32_t pDefaultMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t pDefaultFileTime() {
    using namespace std::chrono;
    auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return kUnixEpochFileTime + static_cast<uint64_t>(since1970) * 10u;
}

struct TimeState {
    uint32_t mode = 0;  // 0 behaves as MODE_REAL
    TimeMsProc msProc = pDefaultMs;
    TimeFileTimeProc fileTimeProc = pDefaultFileTime;
};
TimeState s_time;

void* pCreateTime() { return MemAlloc(sizeof(TimeRec), MEM_FLAG_ZERO, "Time", 36); }

void pDestroyTime(void* value) { MemFree(value); }

// Registers the slot functions of the per-context time record.
struct CRegister {
    CRegister() {
        PropRegisterCreate(PROP_SLOT_TIME, pCreateTime);
        PropRegisterDestroy(PROP_SLOT_TIME, pDestroyTime);
    }
};
CRegister s_register;

TimeRec* pRecord() { return static_cast<TimeRec*>(PropGet(PROP_SLOT_TIME)); }

}  // namespace

void TimeSetRealClock(TimeMsProc msProc, TimeFileTimeProc fileTimeProc) {
    s_time.msProc = msProc != nullptr ? msProc : pDefaultMs;
    s_time.fileTimeProc = fileTimeProc != nullptr ? fileTimeProc : pDefaultFileTime;
}

void TimeUseContextClock() { s_time.mode = MODE_CONTEXT; }

void TimeUseRealClock() { s_time.mode = MODE_REAL; }

void TimeSetContextTime(uint32_t ms, uint64_t fileTime) {
    ASSERT(fileTime != 0);
    TimeRec* rec = pRecord();
    if (rec == nullptr) {
        // The default context gets its record on first use.
        rec = static_cast<TimeRec*>(pCreateTime());
        PropSet(PROP_SLOT_TIME, rec);
    }
    // A record's start can be given once; later changes go through TimeAdvance.
    ASSERTMSG(rec->fileTime == 0, "The context time is already set");
    rec->fileTime = fileTime;
    rec->ms = ms;
}

uint32_t TimeAdvance(uint32_t ms) {
    TimeRec* rec = pRecord();
    ASSERTMSG(rec != nullptr && rec->fileTime != 0, "The context time is not set");
    // 1 ms is 10000 file time units. The widening matters: 1000000 ms gives 10000000000, past 32
    // bits.
    rec->fileTime += static_cast<uint64_t>(ms) * 10000u;
    rec->ms += ms;
    return rec->ms;
}

uint32_t TimeGetMs() {
    if (s_time.mode == MODE_CONTEXT) {
        if (TimeRec* rec = pRecord()) {
            ASSERTMSG(rec->fileTime != 0, "The context time is not set");
            return rec->ms;
        }
    }
    return s_time.msProc();
}

uint32_t TimeGetRealMs() { return s_time.msProc(); }

uint64_t TimeGetFileTime() {
    if (s_time.mode == MODE_CONTEXT) {
        if (TimeRec* rec = pRecord()) {
            ASSERTMSG(rec->fileTime != 0, "The context time is not set");
            return rec->fileTime;
        }
    }
    return s_time.fileTimeProc();
}

uint32_t TimeGetMinutes() {
    // 600000000 units make a minute, and 210379680 is the number of minutes from 1601 to 2001, so
    // k2001FileTime gives 0.
    return static_cast<uint32_t>(TimeGetFileTime() / 600000000u - 210379680u);
}

uint32_t TimeGetSeconds() { return TimeFileTimeToSeconds(TimeGetFileTime()); }

uint32_t TimeFileTimeToSeconds(uint64_t fileTime) {
    return static_cast<uint32_t>((fileTime - k2001FileTime) / 10000000u);
}

uint64_t TimeSecondsToFileTime(uint32_t seconds) {
    // 12622780800 is the number of seconds from 1601 to 2001, so 0 gives k2001FileTime.
    return (static_cast<uint64_t>(seconds) + 12622780800ull) * 10000000u;
}

// Picks the largest unit that fits and rounds the count down: 59 gives unit 0, count 59; 7199
// passes 60 and 3600, so it gives unit 2, count 1.
void TimeSplitInterval(uint32_t s, uint32_t* unit, uint32_t* count) {
    static constexpr uint32_t kLimits[] = {60, 3600, 86400, 604800, 2629744, 31556926};
    static constexpr uint32_t kUnits[] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
    uint32_t u = 0;
    while (u < 6 && s >= kLimits[u]) ++u;
    *unit = u;
    *count = s / kUnits[u];
}
