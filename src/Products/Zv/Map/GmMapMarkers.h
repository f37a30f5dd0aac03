#pragma once
// The map window's marker bookkeeping: every marker id ever seen keeps one
// icon slot for the window's life; slots fill sheets of 16 icons (a 128 x
// 128 texture of 32 x 32 cells), and a sheet is rebuilt when one of its
// markers changes. Icons keep 32 pixels on screen at every zoom.
//
//   CMapMarkerSlots slots;
//   if (slots.Set(id, visible)) ... rebuild the sheets flagged by Dirty() ...
//   GmMapMarkerQuad(slots.SlotOf(id), p, scale, q);

#include <cstdint>
#include <vector>

#include "Base/rtl/RtlMath.h"

constexpr uint32_t GM_MAP_SHEET_ICONS = 16;
constexpr float GM_MAP_ICON_PIXELS = 32.0f;

struct MapMarkerEntry {
    uint32_t markerId;  // 0: not in use
    uint32_t slot;
    uint32_t visible;
};

class CMapMarkerSlots {
public:
    // Adds the marker or records its visibility; true when anything changed.
    bool Set(uint32_t markerId, bool visible);
    // The marker is gone: it turns invisible and keeps its slot.
    bool Remove(uint32_t markerId);
    const MapMarkerEntry* Find(uint32_t markerId) const;
    const std::vector<MapMarkerEntry>& Entries() const { return m_entries; }
    uint32_t SheetCount() const { return uint32_t(m_sheetDirty.size()); }
    bool SheetDirty(uint32_t sheet) const { return m_sheetDirty[sheet]; }
    // A sheet was added: the whole model must be made again.
    bool ModelDirty() const { return m_modelDirty; }
    void DirtyAll();
    void Clean();

private:
    void pDirtySlot(uint32_t slot) { m_sheetDirty[slot / GM_MAP_SHEET_ICONS] = true; }

    std::vector<MapMarkerEntry> m_entries;  // by marker id
    std::vector<bool> m_sheetDirty;
    uint32_t m_nextSlot = 0;
    bool m_modelDirty = false;
};

// The cell of a slot in its sheet, in pixels.
void GmMapMarkerCell(uint32_t slot, uint32_t* px, uint32_t* py);

// A marker's quad at map point p (y down), drawn y negated: vertices
// {x, y, z, u, v} top-left, top-right, bottom-left, bottom-right, 32 / scale wide.
struct MapMarkerVertex {
    float x, y, z, u, v;
};
void GmMapMarkerQuad(uint32_t slot, Vector2 p, float scale, MapMarkerVertex out[4]);

// The flag index a hero's flag event takes: the position (from 1) of the hero
// among the active heroes, else the index after the last; 1 without heroes;
// 4 or more means the event is ignored.
uint32_t GmMapHeroFlagIndex(const uint32_t* activeAgents, uint32_t count, uint32_t agentId);
// The quad of flag i (0 the party flag, 1-3 heroes): texture column i of the
// 4 x 2 flag sheet, its lower row when near a shown marker.
void GmMapFlagQuad(uint32_t i, bool nearMarker, MapMarkerVertex out[4]);

// An observed agent's dot at map point (x, -y) already negated: vertices
// {x, y, z, ARGB, u, v}, 14 / scale wide; dimmed halves the colour, second
// takes the right half of the dot texture.
struct MapDotVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
void GmMapObserverDot(Vector2 p, float scale, uint32_t colour, uint32_t drawFlags,
                      MapDotVertex out[4]);

// The map view's direction arrow: its angle (radians) pointing from the
// current map's middle to the arrow, or from the player when that points
// the other way.
float GmMapArrowAngle(Vector2 arrow, Vector2 player, const int32_t currentMapRect[4]);
// The target icon turns at pi / 8 per second, kept in 0 .. 2 pi.
float GmMapTargetSpin(float angle, float dt);
// Near the player (within 36 map units) a marker fades to nothing, but only
// while the view shows the detail level alone.
uint32_t GmMapMarkerFade(uint32_t alpha, float distance, float detailBlend);
