#pragma once
// The page collection: a small dialog window captioned with the book item's
// name and holding a grid of page slots, three to a row. Present pages show
// their picture in full colour, missing ones greyed at half opacity. Page
// items dragged onto the window go into the book; a removable present page
// is dragged out of its slot (drag kind 1 {book item, page index}).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

enum : uint32_t { BK_COLL_CHILD_BACKGROUND = 0, BK_COLL_CHILD_GRID = 1 };
enum : uint32_t { BK_SLOT_CHILD_FRAME = 0, BK_SLOT_CHILD_PICTURE = 3 };
constexpr uint32_t BK_COLL_SHOW = 64;  // the grid and the slots: page n for a slot
constexpr uint32_t BK_DRAG_PAGE = 1, BK_DRAG_ITEM = 5;
constexpr uint32_t BK_COLL_ACCEPT = 3;

// The drag data of a page: {book item id, page index}.
struct BkPageDrag {
    uint32_t bookItem;
    uint32_t pageIndex;
};

uint32_t BkCollection(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkCollectionGrid(FrameMsg* msg, FrWord w, FrWord l);
uint32_t BkCollectionSlot(FrameMsg* msg, FrWord w, FrWord l);
// The grid list's layout and measure: rows of three from the top down.
void BkCollectionLayout(const Array<FrameId>* items, const FrameLayoutMsg* msg);
void BkCollectionMeasure(const Array<FrameId>* items, const FrameMeasureMsg* msg);
// The grid's list of slots.
FrameId BkCollectionList(FrameId collection);
