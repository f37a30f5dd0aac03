#pragma once
// The platform clock: a 32-bit millisecond clock that starts just below a
// wrap, a performance-counter clock that follows it with finer resolution,
// and the system time. Times are compared by their signed difference only.

#include <cstdint>

// Milliseconds; the first value of a run lies at most 65536 ms before a
// signed or an unsigned wrap.
uint32_t ExeTimeGetMs();
// Current system time as a 64-bit file time (100 ns since 1601, UTC).
uint64_t ExeTimeGetFileTime();

// Signed difference a - b of two clock values (right across the wrap).
inline int32_t ExeTimeDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// The clock offset chosen for a first tick count t (never 0).
uint32_t ExeTimeOffsetFor(uint32_t t);

// The raw sources: the system tick count (ms) and the performance counter.
uint32_t ExeTimeTickCount();
uint64_t ExeTimePerfCounter();
uint64_t ExeTimePerfFrequency();

struct ExePerfClock {
    uint64_t frequency;
    uint64_t baseCounter;
    uint32_t baseMs;
    uint32_t last;
};

void ExePerfClockInit(ExePerfClock* clock);
uint32_t ExePerfClockRead(ExePerfClock* clock);
// One read with the counter and millisecond values given (the algorithm of
// ExePerfClockRead without the sources).
uint32_t ExePerfClockAdvance(ExePerfClock* clock, uint64_t counter, uint32_t nowMs);
