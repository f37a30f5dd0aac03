#pragma once
// Drop-down list: a one-line field showing the selected item's label with a
// square button at its right end. A press (or Down) opens a popup CtlList
// below the field, above it when there is no room below the screen; the
// user picks an item with the mouse or the keys (with CTL_STYLE_TABSTOP also
// by typing the first letters of a label). Items carry an EncodedText label
// and one value; a compare procedure keeps them sorted. A procedure pushed on
// top answers CTLDROPLIST_GETPOPUPINFO to give the popup its own look.
//
//   FrameId list = FrCreate(window, CTL_STYLE_TABSTOP, 5, CtlDropListProc, 0, nullptr);
//   CtlDropListAddItem(list, smallText, 1);
//   CtlDropListAddItem(list, largeText, 2);
//   CtlSend75W(list, 0);   // notification 6 tells of the user's choices

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t CTLDROPLIST_STYLE_ONELINE = 0x800;

enum : uint32_t {
    CTLDROPLIST_ADDITEM = 64,
    CTLDROPLIST_ADDDISABLEDITEM = 65,
    CTLDROPLIST_CLEAR = 66,
    CTLDROPLIST_CLOSE = 67,
    CTLDROPLIST_GETCOUNT = 68,
    CTLDROPLIST_GETPOPUPINFO = 69,
    CTLDROPLIST_GETSELECTION = 70,
    CTLDROPLIST_GETTEXT = 71,
    CTLDROPLIST_GETVALUE = 72,
    CTLDROPLIST_OPEN = 73,
    CTLDROPLIST_SETMAXHEIGHT = 74,
    CTLDROPLIST_SELECT = 75,
    CTLDROPLIST_SETCOMPARE = 76,
    CTLDROPLIST_SETVALUE = 77,
    CTLDROPLIST_DRAWTEXT = 78,
};

enum : uint32_t {
    CTLDROPLIST_NOTIFY_SELECTED = 6,
    CTLDROPLIST_NOTIFY_CLOSED = 7,
    CTLDROPLIST_NOTIFY_OPENED = 8,
};

// Nonzero when item a (label, value) must come after item b.
using CtlDropListCompareProc = uint32_t (*)(const char16_t* textA, uint32_t valueA,
                                            const char16_t* textB, uint32_t valueB);

// Answer of CTLDROPLIST_GETPOPUPINFO (lparam), zeroed before the query.
struct CtlDropListPopupInfo {
    FrameProc proc;  // null: CtlDropListPopupProc
    float leftInset;
    float extraWidth;
    float offsetBelow;
    float offsetAbove;
};

// wparam of messages 64 and 65.
struct CtlDropListAdd {
    EncodedText label;
    uint32_t value;
};
// wparam of message 71.
struct CtlDropListGetText {
    uint32_t index;
    uint32_t size;
    char16_t* buffer;
};
// wparam of message 72 (result filled in) and 77 (index ~0 = the last item).
struct CtlDropListValue {
    uint32_t index;
    uint32_t value;
};

uint32_t CtlDropListProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
// The default popup: a one-column list on an opaque black background.
uint32_t CtlDropListPopupProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

void CtlDropListAddItem(FrameId frame, EncodedText label, uint32_t value);
void CtlDropListAddDisabledItem(FrameId frame, EncodedText label, uint32_t value);
uint32_t CtlQuery68P(FrameId frame);  // item count
uint32_t CtlQuery70P(FrameId frame);  // selection, ~0 = none
void CtlDropListMsg71(FrameId frame, uint32_t index, uint32_t size, char16_t* buffer);
uint32_t CtlQuery72Args(FrameId frame, uint32_t index);  // value
uint32_t CtlSend73(FrameId frame);                       // open
uint32_t CtlSend67(FrameId frame);                       // close
// The popup's maximum height, an f32 passed as its 32-bit word.
uint32_t CtlSend74Args1(FrameId frame, uint32_t heightWord);
uint32_t CtlSend76W(FrameId frame, CtlDropListCompareProc compare);
uint32_t CtlDropListSetItemValue(FrameId frame, uint32_t index, uint32_t value);
uint32_t CtlDropListIsOpen(FrameId frame);
