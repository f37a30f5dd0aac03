/*
 * Divides a rectangle into a grid of square cells and keeps, for each placed item, one tag in
 * every cell its range covers. A tag sits in two lists at once, its cell's and its item's record,
 * so cells lead to items and items to cells. Init must come first; PlaceRect then turns a
 * rectangle into a cell range and adjusts the tags, and QueryCells collects the occupied cells of
 * a range. The record's range must always match its tags, since later placements work from the
 * difference.
 */
#include "Base/rtl/Partition.h"

#include "Base/rtl/EdAssert.h"

// Fatal check naming this module and the line of the documented check.
#define ZV_PARTITION_CHECK(expr, line) ASSERT_AT(expr, #expr, "Partition", line)

namespace IPartition {

// The accepted cell sizes, powers of two from 2 to 32, give sides of 192 to 3072 units.
constexpr float kCellUnit = 96.0f;

bool pRangeEmpty(const PartitionRange& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// Ranges are half-open: x0 1 and x1 3 mean columns 1 and 2.
bool pRangeHas(const PartitionRange& r, uint32_t column, uint32_t row) {
    return column >= r.x0 && column < r.x1 && row >= r.y0 && row < r.y1;
}

// Cell bound from a non-negative grid coordinate, clamped to count.
uint32_t pBound(float f, uint32_t count, bool ceil) {
    // Written as a negation so that NaN also gives 0.
    if (!(f > 0.0f)) return 0;
    if (f >= static_cast<float>(count)) return count;
    uint32_t v = ceil ? MathCeilU(f) : MathFloorU(f);  // f < count < 256 here
    return v < count ? v : count;
}

}  // namespace IPartition

using namespace IPartition;

CPartition::CPartition(uint32_t recordOffset) : m_recordOffset(recordOffset) {}

// Clear writes to the records of items still placed, so those items must be alive here.
CPartition::~CPartition() { Clear(); }

void CPartition::Init(const GeomRectF& bounds, uint32_t cellSize) {
    ZV_PARTITION_CHECK((cellSize & (cellSize - 1)) == 0, 207);
    ZV_PARTITION_CHECK(cellSize >= 2, 208);
    ZV_PARTITION_CHECK(cellSize < 64, 209);
    // Old tags hold columns and rows of the old layout, so they must go before the grid changes.
    if (m_initialised) Clear();
    m_bounds = bounds;
    float side = kCellUnit * static_cast<float>(cellSize);
    m_cellSide = side;
    m_invCellSide = 1.0f / side;
    uint32_t columns = MathRoundU((bounds.right - bounds.left) / side);
    uint32_t rows = MathRoundU((bounds.bottom - bounds.top) / side);
    // Columns and rows, including a range's exclusive end, are stored in 8 bits.
    ZV_PARTITION_CHECK(columns < 256, 228);
    ZV_PARTITION_CHECK(rows < 256, 229);
    m_columns = columns;
    m_rows = rows;
    m_full = {0, 0, static_cast<uint8_t>(columns), static_cast<uint8_t>(rows)};

    // Every cell is empty after the clear, so dropped cells hold no tags.
    uint32_t count = columns * rows;
    if (count < m_cells.Count())
        m_cells.SetCount(count);
    else
        m_cells.GrowCount(count);
    for (uint32_t r = 0; r < rows; ++r) {
        for (uint32_t c = 0; c < columns; ++c) {
            PartitionCell& cell = m_cells[r * columns + c];
            cell.rect.left = bounds.left + static_cast<float>(c) * side;
            cell.rect.right = bounds.left + static_cast<float>(c + 1) * side;
            // Rows count from the bottom edge: with bottom 960 and side 192, row 0 spans 768 to
            // 960.
            cell.rect.top = bounds.bottom - static_cast<float>(r + 1) * side;
            cell.rect.bottom = bounds.bottom - static_cast<float>(r) * side;
        }
    }
    m_initialised = 1;
}

void CPartition::pResetRecord(PartitionRecord* record) {
    record->range = {0, 0, 0, 0};
    record->owner[0] = 0xFFFFFFFFu;
    record->owner[1] = 0xFFFFFFFFu;
}

void CPartition::pFreeTag(Tag* tag) {
    tag->cellLink.Unlink();
    tag->itemLink.Unlink();
    m_tagPool.Delete(tag);
}

void CPartition::pFreeItemTags(PartitionRecord* record) {
    while (Tag* tag = record->tags.Head()) pFreeTag(tag);
}

// Walks the cells, so an item covering several has its record reset once per tag, which is
// harmless. The grid stays initialised and can take new items at once.
void CPartition::Clear() {
    for (PartitionCell& cell : m_cells) {
        while (Tag* tag = cell.tags.Head()) {
            pResetRecord(Record(tag->item));
            pFreeTag(tag);
        }
    }
}

PartitionRange CPartition::GetCellRange(const GeomRectF& rect) const {
    PartitionRange none = {0, 0, 0, 0};
    if (!m_initialised) return none;
    // Reversed or NaN rectangles cover nothing (NaN fails every comparison).
    if (!(rect.left <= rect.right && rect.top <= rect.bottom)) return none;
    const GeomRectF& b = m_bounds;
    float left = rect.left > b.left ? rect.left : b.left;
    float top = rect.top > b.top ? rect.top : b.top;
    float right = rect.right < b.right ? rect.right : b.right;
    float bottom = rect.bottom < b.bottom ? rect.bottom : b.bottom;
    if (!(left <= right && top <= bottom)) return none;
    float side = m_cellSide;
    // Bounds that are no whole number of cells wide round the grid down:
    // clamp so no range reaches past the last cell.
    PartitionRange r;
    // Starts round down and ends up: with side 192, 200 to 400 from the left edge gives 1 to 3,
    // columns 1 and 2.
    r.x0 = static_cast<uint8_t>(pBound((left - b.left) / side, m_columns, false));
    r.x1 = static_cast<uint8_t>(pBound((right - b.left) / side, m_columns, true));
    // The vertical axis flips, so the rectangle's bottom yields the first row and its top the end.
    r.y0 = static_cast<uint8_t>(pBound((b.bottom - bottom) / side, m_rows, false));
    r.y1 = static_cast<uint8_t>(pBound((b.bottom - top) / side, m_rows, true));
    return pRangeEmpty(r) ? none : r;
}

// Replaces the previous results. An item covering several cells is reached through each of them,
// so callers may meet it more than once.
void CPartition::QueryCells(const PartitionRange& range) {
    ZV_PARTITION_CHECK(m_initialised, 248);
    m_results.Clear();
    uint32_t x1 = range.x1 < m_columns ? range.x1 : m_columns;
    uint32_t y1 = range.y1 < m_rows ? range.y1 : m_rows;
    for (uint32_t r = range.y0; r < y1; ++r) {
        for (uint32_t c = range.x0; c < x1; ++c) {
            PartitionCell& cell = m_cells[r * m_columns + c];
            if (!cell.tags.Empty()) m_results.Append(&cell);
        }
    }
}

void CPartition::pAddTags(void* item, PartitionRecord* record, const PartitionRange& range,
                          const PartitionRange* skip) {
    for (uint32_t r = range.y0; r < range.y1; ++r) {
        for (uint32_t c = range.x0; c < range.x1; ++c) {
            if (skip && pRangeHas(*skip, c, r)) continue;
            Tag* tag = m_tagPool.New();
            tag->item = item;
            tag->column = static_cast<uint8_t>(c);
            tag->row = static_cast<uint8_t>(r);
            record->tags.InsertTail(tag);
            m_cells[r * m_columns + c].tags.InsertTail(tag);
        }
    }
}

void CPartition::PlaceRect(void* item, const GeomRectF& rect) {
    ZV_PARTITION_CHECK(m_initialised, 415);
    PartitionRecord* record = Record(item);
    PartitionRange range = GetCellRange(rect);
    if (pRangeEmpty(range)) {
        Remove(item);
        return;
    }
    PartitionRange old = record->range;
    // Movement within the same cells costs no list work.
    if (range == old) return;
    bool overlap = !pRangeEmpty(old) && old.x0 < range.x1 && range.x0 < old.x1 &&
                   old.y0 < range.y1 && range.y0 < old.y1;
    if (overlap) {
        // Only the difference changes: tags of cells no longer covered go,
        // newly covered cells get tags.
        Tag* tag = record->tags.Head();
        while (tag) {
            // Fetched first because pFreeTag unlinks the tag.
            Tag* next = record->tags.Next(tag);
            if (!pRangeHas(range, tag->column, tag->row)) pFreeTag(tag);
            tag = next;
        }
        // Moving from columns 1 to 3 to columns 2 to 4 in one row drops the tag in 1, keeps 2 and
        // adds 3.
        pAddTags(item, record, range, &old);
    } else {
        pFreeItemTags(record);
        pAddTags(item, record, range, nullptr);
    }
    record->range = range;
}

// Uses the bounding square, so corner cells the circle misses can be covered too. A negative
// radius reverses the rectangle and removes the item.
void CPartition::PlaceCircle(void* item, const Vector2& centre, float radius) {
    PlaceRect(item, {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius});
}

// Repeating it is harmless: with no tags left, only the record is reset again.
void CPartition::Remove(void* item) {
    ZV_PARTITION_CHECK(m_initialised, 344);
    PartitionRecord* record = Record(item);
    pFreeItemTags(record);
    pResetRecord(record);
}

void PartitionRangeToLocal(const PartitionRange& range, int32_t originX, int32_t originY,
                           uint32_t level, PartitionLocalRange* out) {
    ASSERT(level <= 4);
    uint32_t k = 4 - level;
    uint32_t m = (1u << k) - 1u;
    // Wrapping unsigned arithmetic, read back as signed.
    auto local = [k, m](uint32_t v, int32_t origin) {
        // The high bits pick a block, counted from 8 before the origin, and the low k bits stay as
        // the position inside it. At level 2, v 13 with origin 5 gives (3 - 5 + 8) * 4 + 1 = 25.
        uint32_t u = (((v >> k) - static_cast<uint32_t>(origin) + 8u) << k) + (v & m);
        int32_t s = static_cast<int32_t>(u);
        return s < 0 ? 0 : s;
    };
    out->x0 = local(range.x0, originX);
    out->y0 = local(range.y0, originY);
    // The end comes from the width, not from its own conversion, so 13 to 15 becomes 25 to 27 and
    // a start clamped to 0 keeps the full width.
    out->x1 = static_cast<int32_t>(range.x1) - range.x0 + out->x0;
    out->y1 = static_cast<int32_t>(range.y1) - range.y0 + out->y0;
}
