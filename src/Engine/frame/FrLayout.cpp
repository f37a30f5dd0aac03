/*
 * Computes where a frame's children go and how much room they need, by running one placement
 * routine over the frame's ordered item list in two passes. FrLayoutMeasure runs pass 0 against a
 * maximum size and derives the needed size from the regions the items filled. FrLayoutArrange runs
 * pass 1 against the real client size and moves the children. Both passes share a per-run context
 * in which each placed item records its rectangle and region, so an item can be placed only
 * against items earlier in the list. The frame owns its items from FrLayoutAdd until
 * FrLayoutFrameDestroy.
 */
#include "Engine/frame/FrLayout.h"

#include <cmath>
#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"

using namespace IFrame;

// The spot of every item placed so far in one pass.
struct FrLayoutContext {
    float w = 0, h = 0;
    // Indexed row * 3 + column, with rows bottom, centre, top and columns middle, left, right.
    // Column 0 is the middle one, which is why the code below tests % 3 == 0 for it.
    FrameRect regions[9];
    // These three lists run in parallel, one entry per placed item. Skipped items have no entry,
    // so an index here can be lower than the item's index in the frame's list.
    Array<uint32_t> ids;
    Array<FrameRect> rects;
    Array<uint32_t> regionFlags;

    // Each region starts as a point on its anchor and later grows to cover its items, so it always
    // includes that anchor. With w = 200 and h = 100, top left (7) starts at x 0, y 100 and the
    // centre (3) at x 100, y 50.
    FrLayoutContext(float width, float height) : w(width), h(height) {
        const float ax[3] = {w / 2, 0, w};
        const float ay[3] = {0, h / 2, h};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                regions[row * 3 + col] = FrameRect{ax[col], ay[row], ax[col], ay[row]};
        }
    }
};

namespace {

// The spacing unit: the line height of text style 0.
float pLineHeight() { return FrQueryFontHeight(0); }

// BOTTOM wins over TOP and LEFT over RIGHT when both are set; no flag means centre or middle. TOP
// with LEFT gives 2 * 3 + 1 = 7.
uint32_t pRegionIndex(uint32_t flags) {
    uint32_t row = (flags & FR_LAYOUT_BOTTOM) ? 0 : (flags & FR_LAYOUT_TOP) ? 2 : 1;
    uint32_t col = (flags & FR_LAYOUT_LEFT) ? 1 : (flags & FR_LAYOUT_RIGHT) ? 2 : 0;
    return row * 3 + col;
}

bool pNonEmpty(const FrameRect& r) { return r.right > r.left && r.top > r.bottom; }

// The band (column or row) of a region, as a pair of edges.
void pColumnBand(const FrLayoutContext& c, uint32_t flags, float* lo, float* hi) {
    // Only items placed so far count, since the regions grow during the pass. A side column
    // reaches from the container's edge to its innermost item; an empty middle column is the
    // single line w / 2.
    const FrameRect* g = c.regions;
    if (flags & FR_LAYOUT_LEFT) {
        *lo = 0;
        *hi = std::fmax(std::fmax(g[1].right, g[4].right), g[7].right);
    } else if (flags & FR_LAYOUT_RIGHT) {
        *lo = std::fmin(std::fmin(g[2].left, g[5].left), std::fmin(g[8].left, c.w));
        *hi = c.w;
    } else {
        *lo = std::fmin(std::fmin(g[0].left, g[3].left), g[6].left);
        *hi = std::fmax(std::fmax(g[0].right, g[3].right), g[6].right);
    }
}

void pRowBand(const FrLayoutContext& c, uint32_t flags, float* lo, float* hi) {
    const FrameRect* g = c.regions;
    if (flags & FR_LAYOUT_BOTTOM) {
        *lo = 0;
        *hi = std::fmax(std::fmax(g[0].top, g[1].top), g[2].top);
    } else if (flags & FR_LAYOUT_TOP) {
        *lo = std::fmin(std::fmin(g[6].bottom, g[7].bottom), std::fmin(g[8].bottom, c.h));
        *hi = c.h;
    } else {
        *lo = std::fmin(std::fmin(g[3].bottom, g[4].bottom), g[5].bottom);
        *hi = std::fmax(std::fmax(g[3].top, g[4].top), g[5].top);
    }
}

// Index of the reference among the placed items, or -1.
int32_t pFindReference(const FrLayoutContext& c, uint32_t refId, int32_t before) {
    // For the first placed item this gives -1, the same result as a name that is not found.
    if (refId == FR_LAYOUT_PREVIOUS) return before - 1;
    // Searches backward so that the latest entry wins when a child id was placed more than once.
    for (int32_t i = before; i-- > 0;) {
        if (c.ids[i] == refId) return i;
    }
    return -1;
}

}  // namespace

// One layout item: a child placed against a reference or a region.
class FrLayoutItem {
public:
    virtual ~FrLayoutItem() = default;
    virtual void ExtendMeasure(const FrLayoutContext& c, int32_t placedIndex, FrSize* size) const;
    // Returns the index of the item's entry in the placed lists, or -1 when skipped.
    virtual int32_t Place(FrLayoutContext& c, CFrame* owner, uint32_t pass) const;
    virtual uint32_t RefersToChild(uint32_t childId) const { return childId == m_childId; }

    uint32_t m_childId = 0;
    uint32_t m_flags = 0;
    uint32_t m_refId = FR_LAYOUT_PREVIOUS;
    // The meaning depends on m_flags: an offset with OFFSET, a minimum with MIN, a maximum with
    // MAX alone, otherwise a fixed size. A 0 in a fixed size leaves that axis to be measured.
    FrSize m_pairA{0, 0};
    // Read only when MAX and MIN are both set; it then holds the maximum, because m_pairA holds
    // the minimum.
    FrSize m_pairB{0, 0};
};

// Pass 0 only records the item's spot; pass 1 also moves the child. The size q is settled first,
// axis by axis, then the position, then the entry that later items refer to.
int32_t FrLayoutItem::Place(FrLayoutContext& c, CFrame* owner, uint32_t pass) const {
    const uint32_t f = m_flags;
    FrameId child = FrGetChild(owner->msg.id, m_childId);
    bool topLevel = child && (FrFromId(child)->style & FRAME_STYLE_TOPLEVEL);
    if (pass == 0 && topLevel) return -1;

    const bool sideways = f & (FR_LAYOUT_RIGHT_OF | FR_LAYOUT_LEFT_OF);
    const bool vertical = f & (FR_LAYOUT_ABOVE | FR_LAYOUT_BELOW);
    FrPoint o = (f & FR_LAYOUT_OFFSET) ? FrPoint{m_pairA.width, m_pairA.height} : FrPoint{0, 0};
    float s = (f & FR_LAYOUT_SPACING) ? pLineHeight() : 0.f;
    FrSize q = (f & (FR_LAYOUT_MAX | FR_LAYOUT_MIN | FR_LAYOUT_OFFSET)) ? FrSize{0, 0} : m_pairA;

    // Without a reference, r stays a zero rectangle at the origin and the region flags stay 0,
    // which is the centre region.
    int32_t refIndex = pFindReference(c, m_refId, static_cast<int32_t>(c.ids.Count()));
    FrameRect r{0, 0, 0, 0};
    uint32_t refRegion = 0;
    if (refIndex >= 0) {
        r = c.rects[refIndex];
        refRegion = c.regionFlags[refIndex];
        // Stretches the reference to the edge of its whole column or row on the side being
        // attached to. An item to the right of a narrow one then clears the widest item placed in
        // that column.
        if (f & FR_LAYOUT_BAND) {
            float lo, hi;
            pColumnBand(c, refRegion, &lo, &hi);
            if (f & FR_LAYOUT_RIGHT_OF) r.right = hi;
            if (f & FR_LAYOUT_LEFT_OF) r.left = lo;
            pRowBand(c, refRegion, &lo, &hi);
            if (f & FR_LAYOUT_ABOVE) r.top = hi;
            if (f & FR_LAYOUT_BELOW) r.bottom = lo;
        }
    }
    const float rw = r.right - r.left, rh = r.top - r.bottom;
    const float rcx = (r.left + r.right) / 2, rcy = (r.bottom + r.top) / 2;

    // An id without a child still takes a spot of size q, so later items can refer to it.
    if (child) {
        // The hidden child shrinks to nothing but still gets an entry, so items placed against it
        // keep their reference.
        if ((f & FR_LAYOUT_HIDDEN_NO_SPACE) && !FrIsShown(child)) {
            q = FrSize{0, 0};
        } else {
            // v is the room left on each axis once the reference, offset and spacing are taken
            // off. With c.w = 400, r.right = 150, o.x = 10 and s = 20, an item to the right has
            // 220. A centred item gets twice its shorter side: centre 100 in 400 gives 200.
            FrSize v;
            if (f & FR_LAYOUT_REGION)
                v.width = c.w;
            else if (f & FR_LAYOUT_RIGHT_OF)
                v.width = c.w - r.right - o.x - s;
            else if (f & FR_LAYOUT_LEFT_OF)
                v.width = o.x + r.left - s;
            else if (f & FR_LAYOUT_LEFT)
                v.width = c.w - r.left - o.x;
            else if (f & FR_LAYOUT_CENTRE)
                v.width = 2 * std::fmin(rcx + o.x, c.w - rcx - o.x);
            else if (f & FR_LAYOUT_RIGHT)
                v.width = o.x + r.right;
            else
                v.width = c.w;
            if (f & FR_LAYOUT_REGION)
                v.height = c.h;
            else if (f & FR_LAYOUT_ABOVE)
                v.height = c.h - r.top - o.y - s;
            else if (f & FR_LAYOUT_BELOW)
                v.height = o.y + r.bottom - s;
            else if (f & FR_LAYOUT_BOTTOM)
                v.height = c.h - r.bottom - o.y;
            else if (f & FR_LAYOUT_CENTRE)
                v.height = 2 * std::fmin(rcy + o.y, c.h - rcy - o.y);
            else if (f & FR_LAYOUT_TOP)
                v.height = o.y + r.top;
            else
                v.height = c.h;
            // A negative offset can make the room larger than the container.
            v.width = std::fmin(v.width, c.w);
            v.height = std::fmin(v.height, c.h);
            if (topLevel) v = FrSize{1, 1};

            // Filling waits for pass 1. In pass 0 the child counts with its measured size;
            // otherwise the frame would ask for all the room it was offered.
            if (pass == 1 && (f & FR_LAYOUT_FILL_WIDTH)) q.width = v.width;
            if (pass == 1 && (f & FR_LAYOUT_FILL_HEIGHT)) q.height = v.height;
            if (f & FR_LAYOUT_MAX) {
                FrSize m = (f & FR_LAYOUT_MIN) ? m_pairB : m_pairA;
                // A 0 in the maximum leaves that axis unlimited.
                if (m.width != 0) v.width = std::fmin(v.width, m.width);
                if (m.height != 0) v.height = std::fmin(v.height, m.height);
            }
            // The reference governs only the axis across the relation: the height for items side
            // by side, the width for stacked ones.
            if (f & FR_LAYOUT_LIMIT_TO_REF) {
                if (sideways) v.height = std::fmin(v.height, rh);
                if (vertical) v.width = std::fmin(v.width, rw);
            }
            if (f & FR_LAYOUT_MIN) {
                v.width = std::fmax(v.width, m_pairA.width);
                v.height = std::fmax(v.height, m_pairA.height);
            }
            if (f & FR_LAYOUT_AT_LEAST_REF) {
                if (sideways) v.height = std::fmax(v.height, rh);
                if (vertical) v.width = std::fmax(v.width, rw);
            }
            if (f & FR_LAYOUT_MATCH_REF) {
                if (sideways) q.height = rh;
                if (vertical) q.width = rw;
            }
            // An axis that already has a size is passed as the bound, so the other axis is
            // measured for that size.
            if (q.width == 0 || q.height == 0) {
                FrSize m = FrMeasure(child, FrSize{q.width != 0 ? q.width : v.width,
                                                   q.height != 0 ? q.height : v.height});
                // Measuring can end with the child gone, so this check must come before the child
                // is looked up again below.
                if (!FrIsValid(child)) return -1;
                if (q.width == 0) q.width = m.width;
                if (q.height == 0) q.height = m.height;
                // Its later size changes re-measure this frame.
                FrFromId(child)->style |= FRAME_STYLE_RELAYOUT_PARENT | FRAME_STYLE_RESIZE_PARENT;
            }
            // v was only a bound, so the result needs the minimum again: a child that measures 50
            // with a minimum of 80 becomes 80.
            if (f & FR_LAYOUT_MIN) {
                q.width = std::fmax(q.width, m_pairA.width);
                q.height = std::fmax(q.height, m_pairA.height);
            }
            if (f & FR_LAYOUT_AT_LEAST_REF) {
                if (sideways) q.height = std::fmax(q.height, rh);
                if (vertical) q.width = std::fmax(q.width, rw);
            }
        }
    }
    if (pass == 0 && (f & FR_LAYOUT_NO_WIDTH)) q.width = 0;
    if (pass == 0 && (f & FR_LAYOUT_NO_HEIGHT)) q.height = 0;
    if (q.width < 0) q.width = 0;
    if (q.height < 0) q.height = 0;

    // An item without REGION joins its reference's region, and storing p passes that on. A chain
    // of items below a top-left item therefore all counts towards region 7.
    const uint32_t p = (f & FR_LAYOUT_REGION) ? f : refRegion;
    auto regionX = [&](uint32_t g) {
        if (g & FR_LAYOUT_LEFT) return 0.f;
        return (g & FR_LAYOUT_RIGHT) ? c.w - q.width : (c.w - q.width) / 2;
    };
    auto regionY = [&](uint32_t g) {
        if (g & FR_LAYOUT_BOTTOM) return 0.f;
        return (g & FR_LAYOUT_TOP) ? c.h - q.height : (c.h - q.height) / 2;
    };
    float x, y;
    // REGION takes precedence over the relation flags here; ExtendMeasure then uses those flags to
    // make room for the pair. An item with only a vertical relation takes its x from the inherited
    // region, so BELOW in a left region starts at x = 0.
    if (f & FR_LAYOUT_REGION)
        x = regionX(f);
    else if (f & FR_LAYOUT_RIGHT_OF)
        x = r.right + s;
    else if (f & FR_LAYOUT_LEFT_OF)
        x = r.left - q.width - s;
    else if (f & FR_LAYOUT_LEFT)
        x = r.left;
    else if (f & FR_LAYOUT_CENTRE)
        x = rcx - q.width / 2;
    else if (f & FR_LAYOUT_RIGHT)
        x = r.right - q.width;
    else
        x = regionX(p);
    if (f & FR_LAYOUT_REGION)
        y = regionY(f);
    else if (f & FR_LAYOUT_ABOVE)
        y = r.top + s;
    else if (f & FR_LAYOUT_BELOW)
        y = r.bottom - q.height - s;
    else if (f & FR_LAYOUT_BOTTOM)
        y = r.bottom;
    else if (f & FR_LAYOUT_CENTRE)
        y = rcy - q.height / 2;
    else if (f & FR_LAYOUT_TOP)
        y = r.top - q.height;
    else
        y = regionY(p);
    x += o.x;
    y += o.y;
    if (!topLevel) {
        // The upper limit is applied first so that 0 wins for an oversized item: width 120 in 100
        // gives min(x, -20), then 0, and the excess runs off the right.
        x = std::fmax(std::fmin(x, c.w - q.width), 0.f);
        y = std::fmax(std::fmin(y, c.h - q.height), 0.f);
    }

    FrameRect placed{x, y, x + q.width, y + q.height};
    FrameRect& g = c.regions[pRegionIndex(p)];
    g = FrameRect{std::fmin(g.left, placed.left), std::fmin(g.bottom, placed.bottom),
                  std::fmax(g.right, placed.right), std::fmax(g.top, placed.top)};
    c.ids.Append(m_childId);
    c.rects.Append(placed);
    c.regionFlags.Append(p);
    int32_t index = static_cast<int32_t>(c.ids.Count()) - 1;
    // Stays the last step: the callers check afterwards whether the owner still exists, so nothing
    // of the item or owner is touched after this call.
    if (pass == 1 && child) FrSetPosition(child, FrPoint{x, y}, q);
    return index;
}

// Handles an item that sits in its own region yet names a neighbour: raises the size until both
// fit beside or above each other with one line height between them. It only ever enlarges the
// size.
void FrLayoutItem::ExtendMeasure(const FrLayoutContext& c, int32_t placedIndex,
                                 FrSize* size) const {
    const uint32_t f = m_flags;
    if (placedIndex < 0 || !(f & FR_LAYOUT_REGION)) return;
    if (!(f & (FR_LAYOUT_ABOVE | FR_LAYOUT_RIGHT_OF | FR_LAYOUT_LEFT_OF | FR_LAYOUT_BELOW))) return;
    int32_t ref = -1;
    if (m_refId == FR_LAYOUT_PREVIOUS) {
        ref = placedIndex - 1;
    } else {
        // Runs after the whole pass and searches every entry, so unlike in Place the reference may
        // come later in the list.
        for (int32_t i = static_cast<int32_t>(c.ids.Count()); i-- > 0;) {
            if (c.ids[i] == m_refId) {
                ref = i;
                break;
            }
        }
    }
    if (ref < 0) return;
    float s = pLineHeight();
    const FrameRect& own = c.rects[placedIndex];
    const FrameRect& rr = c.rects[ref];
    uint32_t ownRegion = pRegionIndex(c.regionFlags[placedIndex]);
    uint32_t refRegion = pRegionIndex(c.regionFlags[ref]);
    if (f & (FR_LAYOUT_RIGHT_OF | FR_LAYOUT_LEFT_OF)) {
        float eo = own.right - own.left, er = rr.right - rr.left, need;
        // A centred partner needs the other's room on both sides. With eo = 100, er = 50 and s =
        // 20, a centred item needs 2 * 70 + 100 = 240, while two side regions need 170.
        if (ownRegion % 3 == 0)
            need = 2 * (er + s) + eo;
        else if (refRegion % 3 == 0)
            need = 2 * (eo + s) + er;
        else
            need = eo + er + s;
        size->width = std::fmax(size->width, need);
    }
    if (f & (FR_LAYOUT_ABOVE | FR_LAYOUT_BELOW)) {
        float eo = own.top - own.bottom, er = rr.top - rr.bottom, need;
        if (ownRegion / 3 == 1)
            need = 2 * (er + s) + eo;
        else if (refRegion / 3 == 1)
            need = 2 * (eo + s) + er;
        else
            need = eo + er + s;
        size->height = std::fmax(size->height, need);
    }
}

namespace {

// Extent of one line of three regions: sides a and c, middle b.
float pLine(const FrLayoutContext& ctx, int a, int b, int c, bool widths) {
    auto e = [&](int i) {
        const FrameRect& g = ctx.regions[i];
        if (!pNonEmpty(g)) return 0.f;
        if (widths) {
            // A middle region must stay centred, so its extent is twice its farther reach from the
            // centre line. With w = 200 and edges 60 and 120 that is 2 * 40 = 80, not 60.
            if (i % 3 == 0)
                return 2 * std::fmax(std::fabs(g.left - ctx.w / 2), std::fabs(g.right - ctx.w / 2));
            return g.right - g.left;
        }
        if (i / 3 == 1)
            return 2 * std::fmax(std::fabs(g.bottom - ctx.h / 2), std::fabs(g.top - ctx.h / 2));
        return g.top - g.bottom;
    };
    int n = pNonEmpty(ctx.regions[a]) + pNonEmpty(ctx.regions[b]) + pNonEmpty(ctx.regions[c]);
    if (n == 0) return 0;
    float ext;
    // The larger side counts twice to keep the middle centred. Sides 50 and 30 around 80 give 180,
    // plus two line heights for the three filled regions.
    if (pNonEmpty(ctx.regions[b]))
        ext = e(b) + 2 * std::fmax(e(a), e(c));
    else
        ext = e(a) + e(c);
    return ext + static_cast<float>(n - 1) * pLineHeight();
}

}  // namespace

void FrLayoutAdd(FrameId id, uint32_t childId, uint32_t flags, uint32_t refChildId) {
    CFrame* f = FrFromId(id);
    auto* item = new (ALLOC(sizeof(FrLayoutItem))) FrLayoutItem;
    item->m_childId = childId;
    // The first item has nothing before it to refer to, so it is always placed by region.
    item->m_flags = f->layout.Empty() ? flags | FR_LAYOUT_REGION : flags;
    item->m_refId = refChildId;
    f->layout.Append(item);
    // The item must already be in the list to be counted here. The frame is checked again
    // afterwards because the update may destroy it.
    FrUpdateSize(id);
    if (FrIsValid(id)) FrRectInvalidate(id, 0);
}

FrSize FrLayoutMeasure(FrameId id, FrSize max) {
    CFrame* f = FrFromId(id);
    if (f->layout.Empty()) return FrSize{0, 0};
    FrLayoutContext c(max.width, max.height);
    Array<int32_t> placed;
    for (uint32_t i = 0; i < f->layout.Count(); ++i) {
        placed.Append(f->layout[i]->Place(c, f, 0));
        // Placing can run code that destroys this frame, so f must not be read again, not even by
        // the loop condition, before this check.
        if (!FrIsValid(id)) return FrSize{0, 0};
    }
    FrSize size{0, 0};
    // Each triple is side, middle, side, as pLine expects. Rows give widths and columns give
    // heights, and the largest of the three decides.
    const int rows[3][3] = {{1, 0, 2}, {4, 3, 5}, {7, 6, 8}};
    const int cols[3][3] = {{1, 4, 7}, {0, 3, 6}, {2, 5, 8}};
    for (int i = 0; i < 3; ++i) {
        size.width = std::fmax(size.width, pLine(c, rows[i][0], rows[i][1], rows[i][2], true));
        size.height = std::fmax(size.height, pLine(c, cols[i][0], cols[i][1], cols[i][2], false));
    }
    // Needs the finished lists, and the saved indices because skipped items shift the entries; -1
    // makes the call return at once.
    for (uint32_t i = 0; i < f->layout.Count(); ++i)
        f->layout[i]->ExtendMeasure(c, placed[i], &size);
    return size;
}

void FrLayoutArrange(FrameId id, FrSize client) {
    CFrame* f = FrFromId(id);
    if (f->layout.Empty()) return;
    FrLayoutContext c(client.width, client.height);
    for (uint32_t i = 0; i < f->layout.Count(); ++i) {
        f->layout[i]->Place(c, f, 1);
        if (!FrIsValid(id)) return;
    }
}

namespace IFrame {

// Undoes the ALLOC and placement new of FrLayoutAdd, hence the explicit destructor call before
// FREE. The list is left empty, so a second call does nothing.
void FrLayoutFrameDestroy(CFrame* frame) {
    while (!frame->layout.Empty()) {
        FrLayoutItem* item = frame->layout.Pop();
        item->~FrLayoutItem();
        FREE(item);
    }
}

}  // namespace IFrame
