// The terrain update's camera values, active area and detail preferences.
#include "Engine/Map/TrnUpdate.h"

#include <cmath>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/Trn.h"

namespace {

// Turns view distance, update mode and camera movement into the values that the task runs and the
// active area work from. Results stay in the terrain's TrnUpdateState, while the detail
// preferences live in one static record shared by the whole process. For a camera step
// TrnUpdateCheckNear must come before TrnUpdateMotion, which reads the near flag it leaves.
// Storing a preference changes nothing by itself; the terrain detail takes effect when
// TrnPrefsApply reads it back.
struct PrefState {
    uint32_t textureLevel = 1;
    uint32_t terrainDetail = 2;
};

PrefState& pPrefs() {
    static PrefState state;
    return state;
}

int32_t pFloorDiv(float v, float cell) { return int32_t(std::floor(v / cell)); }

}  // namespace

void TrnUpdateSetViewDistance(TrnUpdateState* s, float distance) {
    ASSERTMSG(s != nullptr, "TrnUpdate");
    const float chunks = distance / 3072.0f;
    // The negated test also sends NaN to 0, and the cap keeps the rounding in range. A distance of
    // 12000 gives 3.9 chunks and so 4; 5000 gives 2, which is raised to 3.
    const uint32_t n = !(chunks > 0.0f) ? 0u
                       : chunks > 65536 ? 65536u
                                        : uint32_t(std::lround(chunks));
    s->rangeChunks = n < 3 ? 3 : n;
}

void TrnUpdateSetMode(Terrain* t, uint32_t mode) {
    ASSERTMSG(t != nullptr && mode < 3, "TrnUpdate");
    static const uint32_t kValues[3] = {3000, 5000, 5000000};
    t->update.modeValue = kValues[mode];
}

void TrnUpdateSetEnabled(Terrain* t, int32_t enable) {
    ASSERTMSG(t != nullptr, "TrnUpdate");
    if (enable)
        t->update.updateFlags &= ~kTrnUpdatePaused;
    else
        t->update.updateFlags |= kTrnUpdatePaused;
}

void TrnUpdateCheckNear(Terrain* t, float x, float y) {
    ASSERTMSG(t != nullptr, "TrnUpdate");
    const int32_t h = pFloorDiv(x - t->rect[0], 1536.0f);
    const int32_t v = pFloorDiv(t->rect[3] - y, 1536.0f);
    // Quarters are counted in half chunks, rows downward from rect[3]. With x 5000 and y 1000
    // units in from the corner, h is 3 and v is 0: chunk (1, 0), quarter 1, so (1, -1), (2, -1)
    // and (2, 0) are tried too and those in row -1 are skipped.
    const int32_t cx = h >> 1, cy = v >> 1;
    const uint32_t q = uint32_t(h & 1) + 2 * uint32_t(v & 1);
    // Offsets of the three chunks beside each quarter, after the camera's own.
    static const int8_t kOffsets[4][3][2] = {{{-1, -1}, {0, -1}, {-1, 0}},
                                             {{0, -1}, {1, -1}, {1, 0}},
                                             {{-1, 0}, {-1, 1}, {0, 1}},
                                             {{1, 0}, {0, 1}, {1, 1}}};
    bool pending = false;
    for (uint32_t i = 0; i < 4 && !pending; ++i) {
        const int32_t px = cx + (i ? kOffsets[q][i - 1][0] : 0);
        const int32_t py = cy + (i ? kOffsets[q][i - 1][1] : 0);
        if (px < 0 || py < 0 || uint32_t(px) >= t->chunksAcross || uint32_t(py) >= t->chunksDown)
            continue;
        const TrnChunk* c = t->chunks.grid[uint32_t(py) * t->chunksAcross + uint32_t(px)];
        if (c && (c->stateFlags & kTrnChunkNearPending)) pending = true;
    }
    if (pending)
        t->update.updateFlags |= kTrnUpdateNearPending;
    else
        t->update.updateFlags &= ~kTrnUpdateNearPending;
}

void TrnUpdateMotion(TrnUpdateState* s, float x, float y, uint32_t runNow) {
    ASSERTMSG(s != nullptr, "TrnUpdate");
    const float dx = x - s->cameraPosition[0], dy = y - s->cameraPosition[1];
    // Squared lengths are compared, 2359296 being 1536 * 1536. The last position must still be in
    // cameraPosition here, so the caller stores the new one afterwards.
    const float d2 = dx * dx + dy * dy;
    const uint32_t value = d2 > 2359296.0f                            ? 5000u
                           : (s->updateFlags & kTrnUpdateNearPending) ? 10u
                                                                      : 3u;
    if (s->updateFlags & kTrnUpdateHoldCamera) {
        s->cameraValue = value > s->cameraValue ? value : s->cameraValue;
        s->updateFlags &= ~kTrnUpdateHoldCamera;
    } else {
        s->cameraValue = value;
    }
    if (!runNow) s->updateFlags |= kTrnUpdateHoldCamera;
}

void TrnUpdateAreaFor(const Terrain* t, int32_t cx, int32_t cy, uint32_t rect[4]) {
    ASSERTMSG(t != nullptr && rect != nullptr, "TrnUpdate");
    // The rectangle is half open and clamped to the map: camera column 1 with range 3 gives
    // columns 0 to 4, stored as 0 and 5. A camera far outside gets both bounds clamped to the same
    // side, hence an empty area. The 64-bit sums cannot overflow.
    const int64_t r = t->update.rangeChunks;
    const auto lower = [&](int64_t c, uint32_t size) {
        const int64_t v = c - r;
        return uint32_t(v < 0 ? 0 : v > size ? size : v);
    };
    const auto upper = [&](int64_t c, uint32_t size) {
        const int64_t v = c + r + 1;
        return uint32_t(v < 0 ? 0 : v > size ? size : v);
    };
    rect[0] = lower(cx, t->chunksAcross);
    rect[1] = lower(cy, t->chunksDown);
    rect[2] = upper(cx, t->chunksAcross);
    rect[3] = upper(cy, t->chunksDown);
}

uint32_t TrnPrefGet(uint32_t kind) {
    ASSERTMSG(kind == 1 || kind == 2, "TrnPrefs");
    return kind == 1 ? pPrefs().textureLevel : pPrefs().terrainDetail;
}

void TrnPrefSet(uint32_t kind, uint32_t value) {
    if (kind == 1) {
        ASSERTMSG(value < 4, "TrnPrefs");
        pPrefs().textureLevel = value;
    } else if (kind == 2) {
        ASSERTMSG(value < 5, "TrnPrefs");
        pPrefs().terrainDetail = value;
    }
}

void TrnPrefsReset() { pPrefs() = PrefState{}; }
