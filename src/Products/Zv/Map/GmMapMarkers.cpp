/*
 * Gives each marker id a permanent icon slot and computes the geometry drawn from it. Set and
 * Remove flag the sheet that holds a changed slot; a caller reads the flags, rebuilds, then calls
 * Clean, which drops them all. The free functions keep no state: they turn slots, map points and
 * scale into quads, angles and alpha.
 */
#include "Products/Zv/Map/GmMapMarkers.h"

#include <cmath>
#include <cstddef>

namespace {
// Ids index m_entries directly, so this bound also caps the table's size.
constexpr uint32_t kMaxMarkerId = 1u << 16;  // ids from the server beyond this are not kept
}

bool CMapMarkerSlots::Set(uint32_t markerId, bool visible) {
    if (markerId == 0 || markerId >= kMaxMarkerId) return false;
    if (m_entries.size() <= markerId)
        m_entries.resize(std::size_t(markerId) + 1, MapMarkerEntry{0, 0, 0});
    MapMarkerEntry& e = m_entries[markerId];
    if (e.markerId == 0) {
        // The sheet must exist before pDirtySlot indexes it: slot 16 first appends sheet 1, then
        // flags it. A new id takes a slot even when it arrives invisible.
        if (m_nextSlot % GM_MAP_SHEET_ICONS == 0) {
            m_sheetDirty.push_back(true);
            m_modelDirty = true;
        }
        e = {markerId, m_nextSlot++, visible ? 1u : 0u};
        pDirtySlot(e.slot);
        return true;
    }
    if (e.visible == (visible ? 1u : 0u)) return false;
    e.visible = visible ? 1u : 0u;
    pDirtySlot(e.slot);
    return true;
}

bool CMapMarkerSlots::Remove(uint32_t markerId) {
    if (markerId >= m_entries.size() || m_entries[markerId].markerId == 0) return false;
    // The entry keeps its id, so Find still returns it and a later Set reuses the slot.
    m_entries[markerId].visible = 0;
    pDirtySlot(m_entries[markerId].slot);
    return true;
}

// The pointer goes stale once Set grows the table.
const MapMarkerEntry* CMapMarkerSlots::Find(uint32_t markerId) const {
    if (markerId >= m_entries.size() || m_entries[markerId].markerId == 0) return nullptr;
    return &m_entries[markerId];
}

void CMapMarkerSlots::DirtyAll() {
    for (std::size_t i = 0; i < m_sheetDirty.size(); ++i) m_sheetDirty[i] = true;
}

void CMapMarkerSlots::Clean() {
    for (std::size_t i = 0; i < m_sheetDirty.size(); ++i) m_sheetDirty[i] = false;
    m_modelDirty = false;
}

// Slot 21 is cell 5 of its sheet: x 32, y 32.
void GmMapMarkerCell(uint32_t slot, uint32_t* px, uint32_t* py) {
    *px = (slot % 4) * 32;
    *py = ((slot % GM_MAP_SHEET_ICONS) / 4) * 32;
}

void GmMapMarkerQuad(uint32_t slot, Vector2 p, float scale, MapMarkerVertex out[4]) {
    uint32_t px = 0, py = 0;
    GmMapMarkerCell(slot, &px, &py);
    // Dividing by scale cancels the zoom: at scale 2 the quad spans 16 map units. Scale must not
    // be zero.
    const float half = GM_MAP_ICON_PIXELS / 2 / scale;
    const float uL = float(px) / 128, vT = float(py) / 128, uR = float(px + 32) / 128,
                vB = float(py + 32) / 128;
    out[0] = {p.x - half, -p.y + half, 0, uL, vT};
    out[1] = {p.x + half, -p.y + half, 0, uR, vT};
    out[2] = {p.x - half, -p.y - half, 0, uL, vB};
    out[3] = {p.x + half, -p.y - half, 0, uR, vB};
}

uint32_t GmMapHeroFlagIndex(const uint32_t* activeAgents, uint32_t count, uint32_t agentId) {
    for (uint32_t i = 0; i < count; ++i)
        if (activeAgents[i] == agentId) return i + 1;
    return count + 1;
}

void GmMapFlagQuad(uint32_t i, bool nearMarker, MapMarkerVertex out[4]) {
    const float uL = float(i) * 0.25f, uR = uL + 0.25f, vT = nearMarker ? 0.5f : 0.0f,
                vB = vT + 0.5f;
    out[0] = {-16, 16, 0, uL, vT};
    out[1] = {16, 16, 0, uR, vT};
    out[2] = {-16, -16, 0, uL, vB};
    out[3] = {16, -16, 0, uR, vB};
}

void GmMapObserverDot(Vector2 p, float scale, uint32_t colour, uint32_t drawFlags,
                      MapDotVertex out[4]) {
    // Draw flag 1 halves red, green and blue; flag 2 takes the dot from the right half.
    if (drawFlags & 1) colour = (colour & 0xFF000000u) | ((colour >> 1) & 0x7F7F7Fu);
    const float h = 7.0f / scale, uL = (drawFlags & 2) ? 0.5f : 0.0f, uR = uL + 0.5f,
                vB = 0.484375f;
    out[0] = {p.x - h, p.y + h, 0, colour, uL, 0};
    out[1] = {p.x + h, p.y + h, 0, colour, uR, 0};
    out[2] = {p.x - h, p.y - h, 0, colour, uL, vB};
    out[3] = {p.x + h, p.y - h, 0, colour, uR, vB};
}

float GmMapArrowAngle(Vector2 arrow, Vector2 player, const int32_t r[4]) {
    if (!(r[2] > r[0] && r[3] > r[1])) return 0;
    Vector2 d{arrow.x - float(r[0] + r[2]) / 2, arrow.y - float(r[1] + r[3]) / 2};
    const Vector2 e{arrow.x - player.x, arrow.y - player.y};
    // A negative dot product means the two directions are over 90 degrees apart, so the player's
    // wins.
    if (e.x * d.x + e.y * d.y < 0) d = e;
    return std::atan2(-d.y, d.x);
}

float GmMapTargetSpin(float angle, float dt) {
    angle -= dt * 0.3926991f;
    if (angle < 0) angle += 6.2831855f;
    return angle;
}

uint32_t GmMapMarkerFade(uint32_t alpha, float distance, float detailBlend) {
    // At distance 9, alpha 200 becomes 50.
    if (detailBlend != 1.0f || !(distance < 36.0f)) return alpha;
    return uint32_t(std::floor(float(alpha) * distance / 36.0f));
}
