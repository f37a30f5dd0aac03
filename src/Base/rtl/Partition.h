#pragma once
// CPartition: a uniform 2-D grid over a world rectangle in which items
// (lights, props, zone models, agent views, environment objects) register
// by their bounding rectangle or circle; a query lists the cells that a
// range covers and that hold items.
//
// Each item embeds a PartitionRecord at the offset given to the partition.
// The item's tags (one per covered cell) come from a pool and sit in two
// intrusive lists: the item's and the cell's, so moving an item allocates
// only for newly covered cells and frees only for uncovered ones.
//
//   struct Light { ...; PartitionRecord part; };
//   CPartition grid(LIST_OFFSET(Light, part));
//   grid.Init({0, 0, 3840, 3840}, 4);             // 10 x 10 cells of 384
//   grid.PlaceCircle(&light, {x, y}, radius);
//   grid.QueryCells(grid.GetCellRange(view));
//   for (PartitionCell* cell : grid.Results()) ...
//   grid.Remove(&light);                           // before the item dies
//
// Rows count from the bounds' larger-y edge (bottom) towards smaller y.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Geom2d.h"
#include "Base/rtl/List.h"
#include "Base/rtl/Pool.h"

// Cell range {x0, y0, x1, y1}; x1 and y1 exclusive.
struct PartitionRange {
    uint8_t x0, y0, x1, y1;
};

inline bool operator==(const PartitionRange& a, const PartitionRange& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// One cell an item covers, linked into the item's and the cell's lists.
struct PartitionTag {
    void* item;
    uint8_t column, row;
    ListLink<PartitionTag> itemLink;
    ListLink<PartitionTag> cellLink;
};

// Embedded in each item. Range all 0 when the item is in no cell; the two
// owner words are the owner's, reset to 0xFFFFFFFF whenever the item leaves
// the partition.
struct PartitionRecord {
    List<PartitionTag> tags{LIST_OFFSET(PartitionTag, itemLink)};
    PartitionRange range = {0, 0, 0, 0};
    uint32_t owner[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
};

struct PartitionCell {
    List<PartitionTag> tags{LIST_OFFSET(PartitionTag, cellLink)};
    GeomRectF rect = {0.0f, 0.0f, 0.0f, 0.0f};
};

class CPartition {
public:
    // recordOffset: where each registered item keeps its PartitionRecord.
    explicit CPartition(uint32_t recordOffset);
    CPartition(const CPartition&) = delete;
    CPartition& operator=(const CPartition&) = delete;
    // Clears: every registered item must still be alive.
    ~CPartition();

    // cellSize: a power of two in [2, 32]; cells are 96 x cellSize wide and
    // the grid is below 256 cells each way; bounds finite and ordered. Any
    // other value is fatal. Clears a previous grid first.
    void Init(const GeomRectF& bounds, uint32_t cellSize);
    // Every item leaves every cell (records reset).
    void Clear();
    // The cells the rectangle covers, clipped to the grid; all 0 when none.
    PartitionRange GetCellRange(const GeomRectF& rect) const;
    // Results() = the non-empty cells of the range, row by row.
    void QueryCells(const PartitionRange& range);
    // Places or moves the item; a rectangle outside the bounds (or with NaN
    // coordinates) removes it.
    void PlaceRect(void* item, const GeomRectF& rect);
    void PlaceCircle(void* item, const Vector2& centre, float radius);
    void Remove(void* item);

    const Array<PartitionCell*>& Results() const { return m_results; }
    uint32_t Columns() const { return m_columns; }
    uint32_t Rows() const { return m_rows; }
    bool Initialised() const { return m_initialised != 0; }
    const GeomRectF& Bounds() const { return m_bounds; }
    PartitionCell& Cell(uint32_t column, uint32_t row) { return m_cells[row * m_columns + column]; }
    PartitionRecord* Record(void* item) const {
        return reinterpret_cast<PartitionRecord*>(static_cast<uint8_t*>(item) + m_recordOffset);
    }

private:
    using Tag = PartitionTag;
    void pResetRecord(PartitionRecord* record);
    void pFreeTag(Tag* tag);
    void pFreeItemTags(PartitionRecord* record);
    void pAddTags(void* item, PartitionRecord* record, const PartitionRange& range,
                  const PartitionRange* skip);

    uint32_t m_initialised = 0;
    uint32_t m_columns = 0;
    uint32_t m_rows = 0;
    float m_invCellSide = 0.0f;
    float m_cellSide = 0.0f;  // 96 x cell size; ranges divide by it exactly
    PartitionRange m_full = {0, 0, 0, 0};
    GeomRectF m_bounds = {0.0f, 0.0f, 0.0f, 0.0f};
    Pool<Tag> m_tagPool;  // declared before the cells: cells unlink from live tags
    Array<PartitionCell> m_cells;
    uint32_t m_recordOffset;
    Array<PartitionCell*> m_results{ArrayStep{64}};
};

// A cell range {x0, y0, x1, y1} re-expressed in a local window around the
// origin cell (prop collision): k = 4 - level (level <= 4), m = 2^k - 1,
// out.x0 = (((x0 >> k) - origin.x + 8) << k) + (x0 & m), negative -> 0;
// out.y0 likewise; out.x1 = x1 - x0 + out.x0, out.y1 = y1 - y0 + out.y0.
struct PartitionLocalRange {
    int32_t x0, y0, x1, y1;
};
void PartitionRangeToLocal(const PartitionRange& range, int32_t originX, int32_t originY,
                           uint32_t level, PartitionLocalRange* out);
