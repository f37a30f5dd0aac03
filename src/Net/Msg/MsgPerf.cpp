// Traffic statistics: running byte totals per 512 ms bucket in a ring of
// eight slots per direction, read as a rate over about four seconds.

#include "Net/Msg/MsgUtil.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Random.h"

#include <atomic>
#include <mutex>

namespace {

// Slots start on 512 ms boundaries, so any age is a multiple of 512 and the limit of 4097 admits
// ages up to exactly 4096 ms.
constexpr uint32_t kSlots = 8;
constexpr uint32_t kWindowMs = 4097;

// The total is cumulative rather than per bucket: it holds the bytes counted from the start up to
// the end of this bucket, so subtracting two slots gives the traffic between them.
struct Slot {
    std::atomic<uint32_t> bucket{0};
    std::atomic<uint32_t> total{0};
};

struct Ring {
    std::atomic<uint32_t> current{0};
    Slot slots[kSlots];
};

struct Perf {
    std::mutex lock;
    Ring rings[2];
};

Perf& pGet() {
    static Perf s_perf;
    return s_perf;
}

}  // namespace

void MsgPerfAddAt(uint32_t direction, uint32_t bytes, uint32_t now) {
    ASSERT(direction < 2);
    Perf& perf = pGet();
    Ring& ring = perf.rings[direction];
    const uint32_t bucket = now & ~511u;
    // The lock is taken only when the time bucket changes; adds within the same bucket go straight
    // to the atomic total.
    if (ring.slots[ring.current].bucket != bucket) {
        std::lock_guard<std::mutex> guard(perf.lock);
        // Another thread may have advanced the ring while this one waited, so the position is read
        // again and the test repeated under the lock.
        const uint32_t cur = ring.current;
        const uint32_t next = (cur + 1) % kSlots;
        if (ring.slots[cur].bucket != bucket && ring.slots[next].bucket != bucket) {
            ring.slots[next].total = ring.slots[cur].total.load();
            ring.slots[next].bucket = bucket;
            // The position moves last, so a thread adding without the lock finds the new slot with
            // its carried-over total already in place.
            ring.current = next;
        }
    }
    ring.slots[ring.current].total += bytes;
}

uint32_t MsgPerfGetRateAt(uint32_t direction, uint32_t now) {
    ASSERTMSG(direction < 2, "MsgPerf: unknown direction");
    Perf& perf = pGet();
    std::lock_guard<std::mutex> guard(perf.lock);
    Ring& ring = perf.rings[direction];
    const uint32_t bucket = now & ~511u;
    const uint32_t cur = ring.current;
    // The slot after the current one is the oldest; the search walks forward from there to the
    // first slot still inside the window.
    uint32_t at = (cur + 1) % kSlots;
    while (at != cur && bucket - ring.slots[at].bucket >= kWindowMs) at = (at + 1) % kSlots;
    if (at == cur) return 0;
    // The age is taken from the present time, not from the newest slot, so the rate falls while no
    // traffic arrives.
    const uint32_t d = bucket - ring.slots[at].bucket;
    if (!d) return 0;
    // The subtraction is done in 32 bits and stays right across a wrap of the totals; the wider
    // type keeps the product with 1000 from overflowing. For example, 7168 bytes over 3584 ms
    // gives 2000 bytes per second.
    const uint64_t diff = ring.slots[cur].total - ring.slots[at].total;
    return uint32_t(diff * 1000 / d);
}

void MsgPerfAdd(uint32_t direction, uint32_t bytes) { MsgPerfAddAt(direction, bytes, TimeGetMs()); }

uint32_t MsgPerfGetRate(uint32_t direction) { return MsgPerfGetRateAt(direction, TimeGetMs()); }
