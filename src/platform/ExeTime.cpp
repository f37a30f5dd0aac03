// The millisecond clock and the performance-counter clock.

#include "platform/ExeTime.h"

#include <atomic>

#include "Base/rtl/EdAssert.h"

namespace {

std::atomic<uint32_t> s_offset{0};

uint32_t pOffset() {
    uint32_t offset = s_offset.load(std::memory_order_relaxed);
    if (offset == 0) {
        uint32_t chosen = ExeTimeOffsetFor(ExeTimeTickCount());
        uint32_t expected = 0;
        s_offset.compare_exchange_strong(expected, chosen);
        offset = s_offset.load();
    }
    return offset;
}

// Chooses the offset during static initialisation already.
const uint32_t s_initOffset = pOffset();

}  // namespace

uint32_t ExeTimeOffsetFor(uint32_t t) {
    uint32_t v = ((t << 24) ^ 0xFFFF0000u) | (t & 0xFFFFu) | 0x7FFF0000u;
    return (v - t) | 1u;
}

uint32_t ExeTimeGetMs() { return ExeTimeTickCount() + pOffset(); }

void ExePerfClockInit(ExePerfClock* clock) {
    clock->frequency = ExeTimePerfFrequency();
    if (clock->frequency == 0) EdAssertFailed("QueryPerformanceFrequency", "ExeTime", 39);
    clock->baseCounter = ExeTimePerfCounter();
    clock->baseMs = ExeTimeGetMs();
    clock->last = clock->baseMs;
}

uint32_t ExePerfClockRead(ExePerfClock* clock) {
    uint64_t counter = ExeTimePerfCounter();
    return ExePerfClockAdvance(clock, counter, ExeTimeGetMs());
}

uint32_t ExePerfClockAdvance(ExePerfClock* clock, uint64_t counter, uint32_t nowMs) {
    uint64_t perf = ((counter - clock->baseCounter) * 1000u) / clock->frequency;
    uint32_t ticks = nowMs - clock->baseMs;
    int64_t drift = static_cast<int64_t>(perf) - static_cast<int64_t>(ticks);
    if (drift > 100 || drift < -100) {
        uint32_t value = nowMs;
        if (ExeTimeDiff(clock->last, nowMs) >= 0) value = clock->last;
        clock->baseMs = value;
        clock->last = value;
        clock->baseCounter = counter;
        return value;
    }
    clock->last = clock->baseMs + static_cast<uint32_t>(perf);
    if (perf > 1000 && ticks > 1000) {
        clock->baseCounter += clock->frequency;
        clock->baseMs += 1000;
    }
    return clock->last;
}
