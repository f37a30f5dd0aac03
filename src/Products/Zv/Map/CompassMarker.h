#pragma once
// The compass's map markers: how strongly a marker shows by its distance from
// the middle, and whether its explored cell lets it show.

#include <cstdint>

// The marker's alpha at r (fraction of the side from the middle, before the
// rim clamp): faint under the player, 158 across the middle, stronger at the rim.
uint32_t CompassMarkerAlpha(float r, bool highlighted);

// Whether the explored-cell bits mark grid point (gx, gy) (cells of 32 grid
// units, gridWidth x gridHeight cells, 32 bits a word). A point outside the
// cell grid or past the bits counts as unexplored: no other cell is read.
bool CompassMarkerCellExplored(float gx, float gy, uint32_t gridWidth, uint32_t gridHeight,
                               const uint32_t* bits, uint32_t wordCount);

// Marker flags: value 2 may show on the compass, value 1 shows on unexplored cells too.
constexpr uint32_t COMPASS_MARKER_ON_COMPASS = 2, COMPASS_MARKER_ALWAYS = 1;
// The visibility of a marker with these flags whose cell is (or is not) explored;
// a revealed map (CompassIsLocalMapMode), or an empty explored grid, shows every allowed marker.
bool CompassMarkerVisible(uint32_t flags, bool revealed, uint32_t gridWidth, bool cellExplored);

// Marker icons live in 32 x 32 cells of 128 x 128 page textures, 16 to a page.
constexpr uint32_t COMPASS_MARKER_PAGE_PIXELS = 128, COMPASS_MARKER_ICON_PIXELS = 32,
                   COMPASS_MARKER_PAGE_SLOTS = 16;
// The top-left pixel of an icon slot's cell on its page.
void CompassMarkerIconCell(uint32_t slot, uint32_t out[2]);

#include <map>
#include <vector>

#include "Base/rtl/RtlMath.h"
#include "Products/Zv/Map/CompassCanvas.h"

// A map marker as the compass reads it.
struct CompassMarkerRecord {
    uint32_t id;  // 0: none
    Vector2 world;
    uint32_t teamColour;  // 0 none, else 1-7
    uint32_t flags;       // COMPASS_MARKER_ON_COMPASS, COMPASS_MARKER_ALWAYS
    uint32_t iconFile;    // archive file of the icon
};

// The markers of the current map by id: whether each shows, its icon slot
// (16 icons to a page) and its compass position after the last update.
class CCompassMarkers {
public:
    struct Entry {
        CompassMarkerRecord record;
        bool visible = false;
        uint32_t iconSlot = 0xFFFFFFFFu;  // none yet
        Vector2 pos{0, 0};                // frame units of the disc rectangle (y down)
        uint32_t alpha = 0;
        bool placed = false;  // has a compass position
    };
    // Whether a record may show (its flags and explored cell).
    using VisibleTest = bool (*)(const CompassMarkerRecord& record);

    explicit CCompassMarkers(VisibleTest visible) : m_visible(visible) {}
    void SetRect(const CompassRect& rect) { m_rect = rect; }
    // Adds a marker or refreshes it; a marker keeps its icon slot for its life.
    void Add(const CompassMarkerRecord& record);
    // Tests every marker's visibility again (the explored cells changed).
    void Retest();
    // A marker that went (its icon slot is not given out again).
    void Remove(uint32_t id) {
        m_entries.erase(id);
        if (m_highlighted == id) m_highlighted = 0;
    }
    void SetHighlighted(uint32_t id) { m_highlighted = id; }
    uint32_t Highlighted() const { return m_highlighted; }
    // Places the visible markers around the view, those beyond the range on the rim.
    void Update(const CompassView& view);
    // The visible marker nearest a frame point of the disc rectangle (y down)
    // within 3/64 of its height; 0 for none.
    uint32_t Pick(Vector2 point, Vector2* at = nullptr) const;
    // The visible marker nearest a world point within 3/64 of the side's
    // world span (on equal distances the later one); 0 for none.
    uint32_t WorldPick(Vector2 world, Vector2* at = nullptr) const;

    const std::map<uint32_t, Entry>& Entries() const { return m_entries; }
    uint32_t PageCount() const {
        return (m_nextSlot + COMPASS_MARKER_PAGE_SLOTS - 1) / COMPASS_MARKER_PAGE_SLOTS;
    }

private:
    VisibleTest m_visible;
    CompassRect m_rect{0, 0, 1, 1};
    std::map<uint32_t, Entry> m_entries;
    uint32_t m_nextSlot = 0;
    uint32_t m_highlighted = 0;
};
