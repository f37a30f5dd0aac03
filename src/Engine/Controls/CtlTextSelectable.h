#pragma once
// Selectable text item: one string (an EncodedText or plain text) with an
// optional number in a left column, meant as an item of a selecting frame
// list (CtlFrameList.h). It draws a highlight while selected or under the
// mouse, asks its list for the selection with notification 7, reports being
// chosen with 8 and losing the right to be selected with 6; the list drives
// its selected state with class messages 65 and 64. The natural-order
// comparison ("a2" before "a10") sorts such lists.
//
//   CtlSend78W(list, reinterpret_cast<FrWord>(CtlTextSelectableCompare));
//   FrameId item = CtlQuery65Args4(list, CTLTEXTSEL_STYLE_ONELINE, 1, CtlTextSelectableProc, 0);
//   FrSendMsg(item, CTLTEXTSEL_SETPLAINTEXT, reinterpret_cast<FrWord>(u"Name"), 0);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLTEXTSEL_STYLE_CHOOSEONUP = 0x800,    // chosen on mouse-up over the item
    CTLTEXTSEL_STYLE_ONELINE = 0x1000,      // one line; without text one line high
    CTLTEXTSEL_STYLE_HOVERSELECT = 0x2000,  // the mouse moving over it asks for the selection
};

enum : uint32_t {
    CTLTEXTSEL_UNSELECT = 64,
    CTLTEXTSEL_SELECT = 65,
    CTLTEXTSEL_GETNUMBER = 66,
    CTLTEXTSEL_GETSELECTABLE = 67,
    CTLTEXTSEL_GETSELECTED = 68,
    CTLTEXTSEL_GETTEXT = 69,
    CTLTEXTSEL_SETNUMBER = 70,
    CTLTEXTSEL_SETSELECTABLE = 71,
    CTLTEXTSEL_SETTEXT = 72,
    CTLTEXTSEL_SETPLAINTEXT = 73,
    CTLTEXTSEL_DRAWTEXT = 74,
    CTLTEXTSEL_DRAWNUMBER = 75,
    CTLTEXTSEL_DRAWHIGHLIGHT = 76,
};

enum : uint32_t {
    CTLTEXTSEL_NOTIFY_LOST = 6,
    CTLTEXTSEL_NOTIFY_SELECTME = 7,
    CTLTEXTSEL_NOTIFY_CHOSEN = 8,   // word 1: the deciding FrameMouseMsg*
    CTLTEXTSEL_NOTIFY_DECODED = 9,  // word 1: the caller word of the decoding
};

// Record of messages 66 and 70; number ~0 shows none.
struct CtlTextSelNumber {
    uint32_t number;
    float width;
};

uint32_t CtlTextSelectableProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

// The displayed string with its 0 (a single 0 while it waits for decoding).
void CtlTextSelectableGetText(FrameId frame, Array<char16_t>* out);
void CtlTextSelectableSetNumber(FrameId frame, uint32_t number, float width);
uint32_t CtlTextSelectableIsSelectable(FrameId frame);
uint32_t CtlTextSelectableIsSelected(FrameId frame);
// A frame-list compare procedure: 1 when a's text sorts after b's.
uint32_t CtlTextSelectableCompare(FrameId a, FrameId b);
// Natural order: digit runs compare as numbers where the text around them is
// equal. Returns -1, 0 or 1.
int32_t CtlTextSelectableCompareText(const char16_t* a, const char16_t* b);
