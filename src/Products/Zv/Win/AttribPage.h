#pragma once
// What the attributes window's list pages share: a scrolling view holding a
// frame list of rows, the rows' first and last marks (class message 64 with
// bit 0 first, bit 1 last) and the page's layout.

#include <cstdint>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

// Creates the page's view (child 0) with its frame list; answers the list.
FrameId AttribPageCreateList(FrameId page, uint32_t viewStyle,
                             CtlFrameListCompareProc compare = nullptr);
FrameId AttribPageGetItems(FrameId page);
// Message 45 of a page: the view fills the page.
void AttribPageLayout(FrameId page, FrWord layoutMsg);
// Tells every row its marks: the first and the last shown row in list order.
void AttribPageMarkRows(FrameId items, uint32_t rowCount);
// A row's message 64: stores the marks; a change asks for a new layout. The
// separator line (child `separator`) is present unless the row is the last.
void AttribPageRowSetFlags(FrameId row, uint32_t* flags, FrWord w, uint32_t separator);
// Creates a row's separator line: the shell's divider at half opacity.
void AttribPageRowAddSeparator(FrameId row, uint32_t separator);
// Places the separator under what the row placed so far (when present).
void AttribPageRowPlaceSeparator(FrameId row, uint32_t separator, FrameRect* rect, float gap);
// The height the separator and its gap add to a row's measure (0 when absent).
float AttribPageRowSeparatorHeight(FrameId row, uint32_t separator, float gap, float width);
