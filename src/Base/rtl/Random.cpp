#include "Base/rtl/Random.h"

#include <chrono>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Prop.h"

namespace IRandom {

RandomGen s_defaultGen;

void* pCreateGen() {
    auto* gen = static_cast<RandomGen*>(MemAlloc(sizeof(RandomGen), 0, "Random", 38));
    RandomGenSeed(gen, 0);
    return gen;
}

void pDestroyGen(void* value) {
    if (value != &s_defaultGen) MemFree(value);
}

void* pCreateTime() { return MemAlloc(sizeof(TimeRec), MEM_FLAG_ZERO, "Time", 36); }

void pDestroyTime(void* value) { MemFree(value); }

RandomGen* pContextGen(int32_t line) {
    auto* gen = static_cast<RandomGen*>(PropGet(PROP_SLOT_RANDOM));
    if (gen == nullptr) EdAssertFailed("No random generator in this context", "Random", line);
    return gen;
}

// Registers the slot functions and gives the default context its generator.
struct CRegister {
    CRegister() {
        RandomGenSeed(&s_defaultGen, 0);
        PropGetDefault()->slots[PROP_SLOT_RANDOM] = &s_defaultGen;
        PropRegisterCreate(PROP_SLOT_RANDOM, pCreateGen);
        PropRegisterDestroy(PROP_SLOT_RANDOM, pDestroyGen);
        PropRegisterCreate(PROP_SLOT_TIME, pCreateTime);
        PropRegisterDestroy(PROP_SLOT_TIME, pDestroyTime);
    }
};
CRegister s_register;

}  // namespace IRandom

using namespace IRandom;

void RandomGenSeed(RandomGen* gen, uint32_t seed) {
    gen->seed = seed != 0 ? seed : RANDOM_DEFAULT_SEED;
    gen->state = gen->seed;
}

void RandomGenReset(RandomGen* gen) { gen->state = gen->seed; }

uint32_t RandomGenNext(RandomGen* gen) {
    uint32_t s = gen->state;
    uint32_t t = s * 48271u - (s / 44488u) * 0x7FFFFFFFu;
    if (t > 0x7FFFFFFFu) t += 0x80000000u;  // clears bit 31: one more than the textbook step
    if (t == 0) t = RANDOM_DEFAULT_SEED;
    gen->state = t;
    return t;
}

uint32_t RandomGenRange(RandomGen* gen, uint32_t lo, uint32_t hi) {
    uint32_t span = hi - lo + 1;
    uint32_t next = RandomGenNext(gen);
    // A full 32-bit span wraps to 0: every value is in range.
    return span == 0 ? next : lo + next % span;
}

double RandomGenFloat(RandomGen* gen) {
    // The single-precision constant with bits 0x2FFFFFF7, slightly below 2^-31.
    static constexpr float kScale = 4.6566104e-10f;
    return static_cast<double>(RandomGenNext(gen)) * static_cast<double>(kScale);
}

double RandomGenFloatB(RandomGen* gen) {
    return static_cast<double>(RandomGenNext(gen)) * (1.0 / 2147483648.0);
}

void RandomSeed(uint32_t seed) { RandomGenSeed(pContextGen(196), seed); }

uint32_t RandomInt() { return RandomGenNext(pContextGen(205)); }

uint32_t RandomRange(uint32_t lo, uint32_t hi) {
    RandomGen* gen = pContextGen(214);
    ASSERTMSG(hi != lo, "RandomRange over an empty range");
    return lo + RandomGenNext(gen) % (hi - lo);
}

double RandomFloat() { return RandomGenFloat(pContextGen(224)); }

float RandomFloatRange(float lo, float hi) {
    double f = RandomGenFloat(pContextGen(246));
    return static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * f);
}

// ---- Time ------------------------------------------------------------------

namespace ITime {

constexpr uint32_t MODE_CONTEXT = 1;
constexpr uint32_t MODE_REAL = 2;
uint32_t s_mode;  // 0 behaves as MODE_REAL

// 100-ns intervals from 1601-01-01 to 1970-01-01.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
// 100-ns intervals from 1601-01-01 to 2001-01-01.
constexpr uint64_t k2001FileTime = 126227808000000000ull;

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

TimeMsProc s_msProc = pDefaultMs;
TimeFileTimeProc s_fileTimeProc = pDefaultFileTime;

TimeRec* pRecord() { return static_cast<TimeRec*>(PropGet(PROP_SLOT_TIME)); }

}  // namespace ITime

using namespace ITime;

void TimeSetRealClock(TimeMsProc msProc, TimeFileTimeProc fileTimeProc) {
    s_msProc = msProc != nullptr ? msProc : pDefaultMs;
    s_fileTimeProc = fileTimeProc != nullptr ? fileTimeProc : pDefaultFileTime;
}

void TimeUseContextClock() { s_mode = MODE_CONTEXT; }

void TimeUseRealClock() { s_mode = MODE_REAL; }

void TimeSetContextTime(uint32_t ms, uint64_t fileTime) {
    if (fileTime == 0) EdAssertFailed("fileTime", "Time", 100);
    TimeRec* rec = pRecord();
    if (rec == nullptr) {
        // The default context gets its record on first use.
        rec = static_cast<TimeRec*>(pCreateTime());
        PropSet(PROP_SLOT_TIME, rec);
    }
    if (rec->fileTime != 0) EdAssertFailed("The context time is already set", "Time", 103);
    rec->fileTime = fileTime;
    rec->ms = ms;
}

uint32_t TimeAdvance(uint32_t ms) {
    TimeRec* rec = pRecord();
    if (rec == nullptr || rec->fileTime == 0)
        EdAssertFailed("The context time is not set", "Time", 84);
    rec->fileTime += static_cast<uint64_t>(ms) * 10000u;
    rec->ms += ms;
    return rec->ms;
}

uint32_t TimeGetMs() {
    if (s_mode == MODE_CONTEXT) {
        if (TimeRec* rec = pRecord()) {
            if (rec->fileTime == 0) EdAssertFailed("The context time is not set", "Time", 140);
            return rec->ms;
        }
    }
    return s_msProc();
}

uint32_t TimeGetRealMs() { return s_msProc(); }

uint64_t TimeGetFileTime() {
    if (s_mode == MODE_CONTEXT) {
        if (TimeRec* rec = pRecord()) {
            if (rec->fileTime == 0) EdAssertFailed("The context time is not set", "Time", 178);
            return rec->fileTime;
        }
    }
    return s_fileTimeProc();
}

uint32_t TimeGetMinutes() {
    return static_cast<uint32_t>(TimeGetFileTime() / 600000000u - 210379680u);
}

uint32_t TimeGetSeconds() { return TimeFileTimeToSeconds(TimeGetFileTime()); }

uint32_t TimeFileTimeToSeconds(uint64_t fileTime) {
    return static_cast<uint32_t>((fileTime - k2001FileTime) / 10000000u);
}

uint64_t TimeSecondsToFileTime(uint32_t seconds) {
    return (static_cast<uint64_t>(seconds) + 12622780800ull) * 10000000u;
}

void TimeSplitInterval(uint32_t s, uint32_t* unit, uint32_t* count) {
    static constexpr uint32_t kLimits[] = {60, 3600, 86400, 604800, 2629744, 31556926};
    static constexpr uint32_t kUnits[] = {1, 60, 3600, 86400, 604800, 2629744, 31556926};
    uint32_t u = 0;
    while (u < 6 && s >= kLimits[u]) ++u;
    *unit = u;
    *count = s / kUnits[u];
}

// ---- Product identity ------------------------------------------------------

const char16_t* ProductGetShortName() { return u"Zv"; }

const char16_t* AppGetProductName() { return u"Zarvane"; }

uint32_t ProductGetBuild() { return 36652; }
