/*
 * Decides which markers show on the compass, where and how opaque they are, and which one a point
 * hits. Add and Retest set visibility, Update turns visible markers into frame positions for the
 * current view, and Pick reads those positions. Pick therefore needs an Update first, while
 * WorldPick compares world positions and does not.
 */
#include "Products/Zv/Map/CompassMarker.h"

#include <cmath>

uint32_t CompassMarkerAlpha(float r, bool highlighted) {
    if (highlighted) return 255;
    // Fades to nothing at the centre: r = 0.05 gives 77. The factors make the pieces meet at 158
    // and 191.
    if (r < 0.1015625f) return uint32_t(std::floor(r * 1556.677f));
    if (r <= 0.328125f) return 158;
    if (r <= 0.40625f) return uint32_t(std::floor((r - 0.328125f) * 424.32f + 158.1f));
    return 191;
}

bool CompassMarkerCellExplored(float gx, float gy, uint32_t gridWidth, uint32_t gridHeight,
                               const uint32_t* bits, uint32_t wordCount) {
    const float fx = std::floor(gx / 32), fy = std::floor(gy / 32);
    // Written as a negated test so that NaN coordinates are rejected before the casts.
    if (!(fx >= 0 && fy >= 0 && fx < float(gridWidth) && fy < float(gridHeight))) return false;
    // For gx 70, gy 40 and a grid 10 wide, the cell is (2, 1) and its bit is 12.
    const uint64_t index = uint64_t(gridWidth) * uint64_t(fy) + uint64_t(fx);
    if (!bits || index / 32 >= wordCount) return false;
    return (bits[index / 32] >> (index % 32)) & 1u;
}

bool CompassMarkerVisible(uint32_t flags, bool revealed, uint32_t gridWidth, bool cellExplored) {
    if (!(flags & COMPASS_MARKER_ON_COMPASS)) return false;
    if ((flags & COMPASS_MARKER_ALWAYS) || revealed || gridWidth == 0) return true;
    return cellExplored;
}

void CompassMarkerIconCell(uint32_t slot, uint32_t out[2]) {
    out[0] = (slot % 4) * COMPASS_MARKER_ICON_PIXELS;
    // The sheet has 16 cells, so slot 16 shares the cell of slot 0.
    out[1] = ((slot / 4) % 4) * COMPASS_MARKER_ICON_PIXELS;
}

void CCompassMarkers::Add(const CompassMarkerRecord& record) {
    if (!record.id) return;
    Entry& e = m_entries[record.id];
    e.record = record;
    e.visible = m_visible && m_visible(record);
    // A hidden marker that may never show on the compass takes no icon slot.
    if (!e.visible && !(record.flags & COMPASS_MARKER_ON_COMPASS)) return;
    // Adding an id again replaces its record but keeps its slot.
    if (e.iconSlot == 0xFFFFFFFFu) e.iconSlot = m_nextSlot++;
}

void CCompassMarkers::Retest() {
    for (auto& [id, e] : m_entries) e.visible = m_visible && m_visible(e.record);
}

void CCompassMarkers::Update(const CompassView& view) {
    constexpr float kScale = COMPASS_DISC_RADIUS / COMPASS_RANGE;
    const float side = std::fmin(m_rect.Width(), m_rect.Height());
    for (auto& [id, e] : m_entries) {
        e.placed = false;
        if (!e.visible) continue;
        Vector2 d{(e.record.world.x - view.centre.x) * kScale,
                  (e.record.world.y - view.centre.y) * kScale};
        const float r = std::sqrt(d.x * d.x + d.y * d.y);
        // Distant markers are held on the rim, while alpha uses the unclamped r. A marker 9000
        // units away has r = 0.8125, rim distance 0.40625 and alpha 191 unless highlighted.
        if (r > COMPASS_DISC_RADIUS)
            d = {d.x * COMPASS_DISC_RADIUS / r, d.y * COMPASS_DISC_RADIUS / r};
        e.alpha = CompassMarkerAlpha(r, id == m_highlighted);
        const Vector2& v = view.dir;
        const float xc = d.x * v.y - d.y * v.x, yc = d.x * v.x + d.y * v.y;
        e.pos = {(xc + 0.5f) * side + m_rect.left, (yc + 0.5f) * side + m_rect.top};
        e.placed = true;
    }
}

uint32_t CCompassMarkers::Pick(Vector2 point, Vector2* at) const {
    constexpr float kLimit = 0.0021972656f;  // (3/64)^2
    const float h = m_rect.Height();
    if (!(h > 0)) return 0;
    uint32_t best = 0;
    float bestD = kLimit;
    for (const auto& [id, e] : m_entries) {
        // A marker that Retest has just shown has no position until the next Update.
        if (!e.visible || !e.placed) continue;
        const float dx = point.x - e.pos.x, dy = point.y - e.pos.y;
        // Measured as a fraction of the height: at 200 units high, the reach is 9.375 units.
        const float d = (dx * dx + dy * dy) / (h * h);
        if (d < bestD) {
            bestD = d;
            best = id;
            if (at) *at = e.pos;
        }
    }
    return best;
}

uint32_t CCompassMarkers::WorldPick(Vector2 world, Vector2* at) const {
    constexpr float kLimit = 0.0021972656f, kScale = COMPASS_DISC_RADIUS / COMPASS_RANGE;
    uint32_t best = 0;
    float bestD = kLimit;
    for (const auto& [id, e] : m_entries) {
        if (!e.visible) continue;
        const float dx = (world.x - e.record.world.x) * kScale,
                    dy = (world.y - e.record.world.y) * kScale;
        const float d = dx * dx + dy * dy;
        // The limit is about 519 world units; on a tie the later entry wins, unlike in Pick.
        if (d <= bestD) {
            bestD = d;
            best = id;
            if (at) *at = e.record.world;
        }
    }
    return best;
}
