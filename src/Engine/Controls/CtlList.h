#pragma once
// List and grid: rows of cells under fixed proportional columns, with an
// optional header row, a vertical scroll bar that scrolls by whole rows, one
// selected row and hover tracking. A cell holds any mix of an EncodedText
// label, a flags word, a user word, icons from the list's image list, a block
// of caller data and a colour pair. Rows are added, read, written, found,
// moved and removed with CtlListField records.
//
//   const float shares[1] = {0.7f};
//   CtlListCreate create{2, shares, nullptr};
//   FrameId list = FrCreate(window, 0, 3, CtlListProc, reinterpret_cast<FrWord>(&create), nullptr);
//   CtlListField row[2] = {};
//   row[0].mask = CTLLIST_FIELD_TEXT;
//   row[0].text = name;
//   row[1].mask = CTLLIST_FIELD_USER;
//   row[1].user = 7;
//   FrSendMsg(list, CTLLIST_ADDROW, reinterpret_cast<FrWord>(row), 0);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMsg.h"

// Style bits.
constexpr uint32_t CTLLIST_STYLE_HEADER = 0x800;       // row 0 is a fixed, disabled header
constexpr uint32_t CTLLIST_STYLE_BARLEFT = 0x1000;     // scroll bar on the left
constexpr uint32_t CTLLIST_STYLE_NOSELECT = 0x2000;    // selection requests are ignored
constexpr uint32_t CTLLIST_STYLE_BOTTOMUP = 0x4000;    // row 0 at the bottom, scrolling reversed
constexpr uint32_t CTLLIST_STYLE_OWNERDRAW = 0x8000;   // the parent draws and measures cells
constexpr uint32_t CTLLIST_STYLE_ALWAYSBAR = 0x10000;  // the scroll bar is always shown

// Cell flags.
constexpr uint32_t CTLLIST_CELL_DISABLED = 0x1;
constexpr uint32_t CTLLIST_CELL_TEXTOPT = 0x2;  // the label is one line

// Field mask bits of CtlListField.
enum : uint32_t {
    CTLLIST_FIELD_DATA = 1,
    CTLLIST_FIELD_FLAGS = 2,
    CTLLIST_FIELD_IMAGES = 4,
    CTLLIST_FIELD_POSITION = 8,  // CTLLIST_ADDROW: insert at row
    CTLLIST_FIELD_USER = 16,
    CTLLIST_FIELD_TEXT = 32,
    CTLLIST_FIELD_COLOUR = 64,
};

// One cell's fields (messages 64, 68, 70 and 79).
struct CtlListField {
    uint32_t mask;
    uint32_t dataSize;
    void* data;
    uint32_t flags;
    uint32_t imageCount;
    uint32_t* images;
    uint32_t row;  // ~0 in CTLLIST_GETCELL: the selected row
    uint32_t column;
    uint32_t user;
    uint32_t textSize;     // CTLLIST_GETCELL: buffer size in characters
    const char16_t* text;  // EncodedText (add, set), string (find) or buffer (get)
    uint8_t colour[4];
    uint32_t style;
};

// Create parameter (null: one column of share 1.0).
struct CtlListCreate {
    uint32_t columnCount;        // at least 1
    const float* shares;         // the first columnCount - 1 shares; the last takes the rest
    const CtlListField* header;  // one per column; required with CTLLIST_STYLE_HEADER
};

// Answer of CTLLIST_GETMETRICS (zeroed before the query).
struct CtlListMetrics {
    FrameProc barProc;  // pushed on the scroll bar once the list is created
    float padLeft, padBottom, padRight, padTop;
    float rowSpacing, columnSpacing;
};

// Records of CTLLIST_INVALIDATE, CTLLIST_HITTEST, CTLLIST_ACTIVATE/CONTEXT, CTLLIST_MOVEROW.
struct CtlListCellRef {
    uint32_t row, column;
};
struct CtlListHitTest {
    float x, y;
    uint32_t outRow, outColumn;
};
struct CtlListActivate {
    uint32_t row;  // ~0: the selected row
    uint32_t spare;
    float x, y;
};
struct CtlListMove {
    uint32_t from, to;
};

// Class messages.
enum : uint32_t {
    CTLLIST_ADDROW = 64,  // CtlListField[columnCount]
    CTLLIST_CLEAR = 65,
    CTLLIST_REMOVEROW = 66,         // row (~0: selected)
    CTLLIST_INVALIDATE = 67,        // CtlListCellRef*
    CTLLIST_FINDROW = 68,           // CtlListField*: row = match or ~0
    CTLLIST_HITTEST = 69,           // CtlListHitTest*
    CTLLIST_GETCELL = 70,           // CtlListField*
    CTLLIST_GETCOUNT = 71,          // u32*
    CTLLIST_GETMETRICS = 72,        // lparam: CtlListMetrics*; not answered by the list
    CTLLIST_GETFIRST = 73,          // u32*
    CTLLIST_GETSELECTION = 74,      // u32*
    CTLLIST_ACTIVATE = 75,          // CtlListActivate*
    CTLLIST_MOVEROW = 76,           // CtlListMove*
    CTLLIST_CONTEXT = 77,           // CtlListActivate*
    CTLLIST_SETIMAGELIST = 78,      // image list handle or 0
    CTLLIST_SETCELL = 79,           // CtlListField*
    CTLLIST_SCROLLTO = 80,          // row
    CTLLIST_PUSHBARPROC = 81,       // FrameProc
    CTLLIST_SELECT = 82,            // row or ~0, no notification
    CTLLIST_DRAWTEXT = 83,          // CtlDrawTextMsg*: enabled cells
    CTLLIST_DRAWTEXTDISABLED = 84,  // CtlDrawTextMsg*: disabled cells
    CTLLIST_DRAWTEXTSELECTED = 85,  // CtlDrawTextMsg*: cells of the selected row
};

// Notifications (word 1 points to a record valid during the call unless noted).
enum : uint32_t {
    CTLLIST_NOTIFY_DOUBLECLICK = 6,   // CtlListNotifyPoint
    CTLLIST_NOTIFY_ROWREMOVED = 7,    // the row index
    CTLLIST_NOTIFY_PRESS = 8,         // CtlListNotifyPress
    CTLLIST_NOTIFY_DRAWCELL = 9,      // CtlListNotifyDraw
    CTLLIST_NOTIFY_ACTIVATE = 10,     // CtlListActivate
    CTLLIST_NOTIFY_MEASURECELL = 11,  // CtlListNotifyMeasure
    CTLLIST_NOTIFY_DRAG30 = 12,       // CtlListNotifyDrag
    CTLLIST_NOTIFY_DRAG31 = 13,
    CTLLIST_NOTIFY_DRAG32 = 14,
    CTLLIST_NOTIFY_DRAG34 = 15,
    CTLLIST_NOTIFY_CONTEXT = 16,   // CtlListActivate
    CTLLIST_NOTIFY_SELECT = 17,    // the selected row (~0: none)
    CTLLIST_NOTIFY_HOVERIN = 18,   // CtlListNotifyHover
    CTLLIST_NOTIFY_HOVEROUT = 19,  // CtlListNotifyHover
};

// Points are in the parent's coordinates.
struct CtlListNotifyPoint {
    uint32_t row, column;
    float x, y;
};
struct CtlListNotifyPress {
    uint32_t row, column, user;
    float x, y;
    float cellX, cellY;  // the point less the cell's corner
    float width, height;
    uint32_t buttons, modifiers;
};
struct CtlListNotifyDraw {
    uint32_t row, column;
    float rect[4];
    float x, y;
    Array<HFrModel>* models;
};
struct CtlListNotifyMeasure {
    uint32_t row, column;
    float width, height;
    float* out;  // {w, h}
};
struct CtlListNotifyDrag {
    uint32_t row, user;
    float x, y;
    float cellX, cellY;
    const void* record;  // the drag message's record
};
struct CtlListNotifyHover {
    uint32_t row, column, user;
    float x, y;
    float cellX, cellY;
};

uint32_t CtlListProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
