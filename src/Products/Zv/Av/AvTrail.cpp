#include "Products/Zv/Av/AvTrail.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapQuery.h"

namespace {

constexpr uint32_t kSteps = 63;

struct AvTrailState {
    MapRect rect{};
    uint32_t columns = 0, rows = 0;
    Array<uint16_t> grid;
};

AvTrailState& pState() {
    static AvTrailState state;
    return state;
}

// The recorded point of a visited cell.
Vector2 pPoint(uint32_t cx, uint32_t cy, uint16_t value) {
    const AvTrailState& s = pState();
    const float qx = float(value & 63) / float(kSteps),
                qy = float((value >> 6) & 63) / float(kSteps);
    return {s.rect.minX + (float(cx) + qx) * AV_TRAIL_CELL,
            s.rect.minY + (float(cy) + qy) * AV_TRAIL_CELL};
}

}  // namespace

void AvTrailInit(const MapRect* rect) {
    AvTrailState& s = pState();
    AvTrailShutdown();
    MapRect r{};
    if (rect) {
        r = *rect;
    } else if (MapGetCurrent()) {
        MapGetRect(&r);
    } else {
        return;
    }
    if (!(r.maxX > r.minX && r.maxY > r.minY)) return;
    s.rect = r;
    s.columns = uint32_t(std::floor((r.maxX - r.minX) / AV_TRAIL_CELL)) + 1;
    s.rows = uint32_t(std::floor((r.maxY - r.minY) / AV_TRAIL_CELL)) + 1;
    s.grid.GrowCount(s.columns * s.rows, true);
    for (uint16_t& c : s.grid) c = 0;
}

void AvTrailShutdown() {
    AvTrailState& s = pState();
    s.grid.Free();
    s.columns = s.rows = 0;
    s.rect = MapRect{};
}

void AvTrailMark(const Vector2* p) {
    AvTrailState& s = pState();
    if (s.grid.Count() == 0) return;
    if (!(p->x >= s.rect.minX && p->x <= s.rect.maxX && p->y >= s.rect.minY && p->y <= s.rect.maxY))
        return;
    const float fx = (p->x - s.rect.minX) / AV_TRAIL_CELL,
                fy = (p->y - s.rect.minY) / AV_TRAIL_CELL;
    const uint32_t cx = uint32_t(fx), cy = uint32_t(fy);
    if (cx >= s.columns || cy >= s.rows) return;
    uint16_t& cell = s.grid[cy * s.columns + cx];
    if (cell & AV_TRAIL_VISITED) return;
    const float limit = AV_TRAIL_CELL * AV_TRAIL_CELL;
    for (uint32_t y = cy ? cy - 1 : 0; y <= cy + 1 && y < s.rows; ++y)
        for (uint32_t x = cx ? cx - 1 : 0; x <= cx + 1 && x < s.columns; ++x) {
            const uint16_t v = s.grid[y * s.columns + x];
            if ((v & AV_TRAIL_VISITED) == 0) continue;
            const Vector2 q = pPoint(x, y, v);
            const float dx = q.x - p->x, dy = q.y - p->y;
            if (dx * dx + dy * dy < limit) return;
        }
    const uint32_t qx = uint32_t(std::lround((fx - float(cx)) * float(kSteps)));
    const uint32_t qy = uint32_t(std::lround((fy - float(cy)) * float(kSteps)));
    cell = uint16_t(AV_TRAIL_VISITED | (qy << 6) | qx);
}

const uint16_t* AvTrailGetGrid(uint32_t* columns, uint32_t* rows) {
    const AvTrailState& s = pState();
    if (columns) *columns = s.columns;
    if (rows) *rows = s.rows;
    return s.grid.Count() ? s.grid.Data() : nullptr;
}
