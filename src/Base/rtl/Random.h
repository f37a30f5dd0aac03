#pragma once
// The pseudo-random generator (private objects and the per-context one),
// the time that game code reads (the per-context clock while event contexts
// run, the real clocks otherwise) and the product's identity.
//
// The generator's sequence is shared with the game servers (seeded card
// decks), so every step is reproduced bit for bit.

#include <cstdint>

constexpr uint32_t RANDOM_DEFAULT_SEED = 123459876;  // 0x075BD924

struct RandomGen {
    uint32_t seed;
    uint32_t state;
};

void RandomGenSeed(RandomGen* gen, uint32_t seed);
void RandomGenReset(RandomGen* gen);
// One step; returns the new state (1 to 0x7FFFFFFF).
uint32_t RandomGenNext(RandomGen* gen);
// lo + next % (hi - lo + 1): hi included.
uint32_t RandomGenRange(RandomGen* gen, uint32_t lo, uint32_t hi);
// next * 4.6566104e-10 in [0, 0.9999995).
double RandomGenFloat(RandomGen* gen);
// next * 2^-31 in [0, 1).
double RandomGenFloatB(RandomGen* gen);

// The generator of the current context (slot 0).
void RandomSeed(uint32_t seed);
uint32_t RandomInt();
// lo + RandomInt () % (hi - lo): hi excluded.
uint32_t RandomRange(uint32_t lo, uint32_t hi);
double RandomFloat();
float RandomFloatRange(float lo, float hi);

// ---- Time ------------------------------------------------------------------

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

// ---- Product identity ------------------------------------------------------

const char16_t* ProductGetShortName();  // "Zv"
const char16_t* AppGetProductName();    // "Zarvane"
uint32_t ProductGetBuild();             // 36652
