#pragma once
// Frame list: a container whose items are ordinary child frames that the
// list creates on request (style, child id, procedure, create parameter). The
// list stacks its shown items from the top down, measures itself from them,
// keeps them sorted when given a compare procedure, and passes the items'
// control notifications on to its own parent as notification 6. The
// selecting list (CtlFrameListSelectProc, pushed over CtlFrameListProc) adds
// one selection: the item is told with class messages 65 and 64 and the
// parent with notifications 8 and 7.
//
//   FrameId list = FrCreate(window, CTLFRAMELIST_STYLE_AUTOSELECT, 4,
//                           CtlFrameListSelectProc, 0, nullptr);
//   CtlSend78W(list, reinterpret_cast<FrWord>(CtlTextSelectableCompare));
//   CtlQuery65Args4(list, 0, 1, CtlTextSelectableProc, 0);
//
// A child id that names no item, a null result pointer and an unknown walk or
// move mode are fatal assertions naming "CtlFrameList".

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

// Style bits of the list.
enum : uint32_t {
    CTLFRAMELIST_STYLE_KEEPHIDDEN = 0x800,
    CTLFRAMELIST_STYLE_FITWIDTH = 0x1000,
    CTLFRAMELIST_STYLE_MOVESELECTION = 0x2000,
    CTLFRAMELIST_STYLE_AUTOSELECT = 0x4000,
};

// Class messages of the list.
enum : uint32_t {
    CTLFRAMELIST_CLEAR = 64,
    CTLFRAMELIST_ADDITEM = 65,
    CTLFRAMELIST_REMOVEITEM = 66,
    CTLFRAMELIST_WALK = 67,
    CTLFRAMELIST_WALKSHOWN = 68,
    CTLFRAMELIST_GETITEM = 69,
    CTLFRAMELIST_GETITEMRECT = 70,
    CTLFRAMELIST_ISEMPTY = 71,
    CTLFRAMELIST_ISITEMSHOWN = 72,
    CTLFRAMELIST_MOVEITEM = 73,
    CTLFRAMELIST_SORT = 74,
    CTLFRAMELIST_RESORTITEM = 75,
    CTLFRAMELIST_SETLAYOUTPROC = 76,
    CTLFRAMELIST_SETMEASUREPROC = 77,
    CTLFRAMELIST_SETCOMPAREPROC = 78,
    CTLFRAMELIST_SHOWITEM = 79,
    // Selecting list only.
    CTLFRAMELIST_CLEARSELECTION = 80,
    CTLFRAMELIST_GETSELECTION = 81,
    CTLFRAMELIST_SELECT = 82,
};

// Class messages the selecting list sends to its items.
enum : uint32_t {
    CTLFRAMELIST_ITEM_UNSELECTED = 64,
    CTLFRAMELIST_ITEM_SELECTED = 65,
};

// Notifications of the list to its parent.
enum : uint32_t {
    CTLFRAMELIST_NOTIFY_ITEM = 6,        // word 1: CtlFrameListItemNotify*
    CTLFRAMELIST_NOTIFY_DESELECTED = 7,  // word 1: the child id
    CTLFRAMELIST_NOTIFY_SELECTED = 8,    // word 1: the child id
};

// Walk modes (messages 67 and 68).
enum : uint32_t {
    CTLFRAMELIST_WALK_NEXT = 0,
    CTLFRAMELIST_WALK_PREV = 1,
    CTLFRAMELIST_WALK_FIRST = 2,
    CTLFRAMELIST_WALK_LAST = 3,
};

// Move modes (message 73).
enum : uint32_t {
    CTLFRAMELIST_MOVE_AFTER = 0,
    CTLFRAMELIST_MOVE_BEFORE = 1,
    CTLFRAMELIST_MOVE_FRONT = 2,
    CTLFRAMELIST_MOVE_END = 3,
};

// Nonzero when item a must come after item b (ties: zero).
using CtlFrameListCompareProc = uint32_t (*)(FrameId a, FrameId b);
// Replace the built-in layout and measurement; items holds the frame ids of
// the items in list order (the shown ones, or all with KEEPHIDDEN).
using CtlFrameListLayoutProc = void (*)(const Array<FrameId>* items, const FrameLayoutMsg* msg);
using CtlFrameListMeasureProc = void (*)(const Array<FrameId>* items, const FrameMeasureMsg* msg);

// wparam of message 65.
struct CtlFrameListAddItem {
    uint32_t style;
    uint32_t childId;
    FrameProc proc;
    FrWord createParam;
};

// wparam of messages 67 and 68; each out pointer may be null.
struct CtlFrameListWalk {
    uint32_t mode;
    uint32_t childId;
    FrameId* outFrame;
    uint32_t* outChildId;
};

// wparam of message 73.
struct CtlFrameListMove {
    uint32_t childId;
    uint32_t mode;
    uint32_t otherChildId;
};

// wparam of message 79.
struct CtlFrameListShow {
    uint32_t childId;
    uint32_t shown;
};

// lparam of message 81.
struct CtlFrameListSelection {
    uint32_t hasSelection;
    uint32_t childId;
};

// Word 1 of notification 6: the item's own notification; lives during the call.
struct CtlFrameListItemNotify {
    FrameId frame;
    uint32_t childId;
    uint32_t code;
    FrWord word1;
    FrWord word2;
};

uint32_t CtlFrameListProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
uint32_t CtlFrameListSelectProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

// Senders (CtlSend64 in CtlBtn.h clears the list). The Query functions return
// the result word.
FrameId CtlQuery65Args4(FrameId frame, uint32_t style, uint32_t childId, FrameProc proc,
                        FrWord createParam);
void CtlSend67Args4(FrameId frame, uint32_t mode, uint32_t childId, FrameId* outFrame,
                    uint32_t* outChildId);
void CtlSend68Args4(FrameId frame, uint32_t mode, uint32_t childId, FrameId* outFrame,
                    uint32_t* outChildId);
FrameId CtlQuery69W(FrameId frame, uint32_t childId);
void CtlFrameListGetItemRect(FrameId frame, uint32_t childId, float out[4]);
uint32_t CtlQuery71(FrameId frame);
uint32_t CtlQuery72W(FrameId frame, uint32_t childId);
void CtlSend73Args3(FrameId frame, uint32_t childId, uint32_t mode, uint32_t otherChildId);
void CtlSend74(FrameId frame);
void CtlSend76W(FrameId frame, FrWord value);
void CtlSend78W(FrameId frame, FrWord value);
void CtlSend79Args2(FrameId frame, uint32_t childId, uint32_t shown);
void CtlSend80(FrameId frame);
// Returns hasSelection; the child id goes to *childId.
uint32_t CtlFrameListGetSelection(FrameId frame, uint32_t* childId);
void CtlSend82W(FrameId frame, uint32_t childId);
