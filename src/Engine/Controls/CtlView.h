#pragma once
// Scrollable view: hosts one content frame inside a clipping frame, creates
// and removes its horizontal and vertical scroll bars as the content's size
// requires, moves the content by the bars' positions and scrolls smoothly for
// the mouse wheel and the arrows. The view's own messages count down from
// 0x7FFFFFFF so that the content's class messages (64 and up) pass through
// the view to the content.
//
//   CtlViewContent content{0, MyPageProc, 0};
//   FrameId view = FrCreate(window, CTLVIEW_STYLE_VSCROLL8, 1, CtlViewProc,
//                           reinterpret_cast<FrWord>(&content), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t CTLVIEW_STYLE_ALIGNBOTTOM = 0x800;   // short content sits at y = 0
constexpr uint32_t CTLVIEW_STYLE_ALIGNRIGHT = 0x1000;   // narrow content sits at the right
constexpr uint32_t CTLVIEW_STYLE_HSCROLL1 = 0x2000;     // horizontal bar along the bottom
constexpr uint32_t CTLVIEW_STYLE_VSCROLL4 = 0x4000;     // vertical bar along the left
constexpr uint32_t CTLVIEW_STYLE_VSCROLL8 = 0x8000;     // vertical bar along the right
constexpr uint32_t CTLVIEW_STYLE_HSCROLL16 = 0x10000;   // horizontal bar along the top
constexpr uint32_t CTLVIEW_STYLE_ALWAYSBARS = 0x20000;  // bars exist even without overflow

// Child ids.
enum : uint32_t {
    CTLVIEW_CHILD_CLIP = 0,
    CTLVIEW_CHILD_HEADER = 1,
    CTLVIEW_CHILD_HBAR = 2,
    CTLVIEW_CHILD_VBAR = 3,
};

// Class messages.
enum : uint32_t {
    CTLVIEW_SHOWHEADER = 0x7FFFFFF3,      // wparam: shown
    CTLVIEW_SETVPOS = 0x7FFFFFF4,         // wparam: position
    CTLVIEW_SETCONTENT = 0x7FFFFFF5,      // wparam: const CtlViewContent*
    CTLVIEW_SETLINESTEP = 0x7FFFFFF6,     // wparam: step
    CTLVIEW_SETHPOS = 0x7FFFFFF7,         // wparam: position
    CTLVIEW_SETHEADER = 0x7FFFFFF8,       // wparam: const CtlViewContent*
    CTLVIEW_ENSUREVISIBLE = 0x7FFFFFF9,   // wparam: const float[4] in content coordinates
    CTLVIEW_SHOWSCROLLBARS = 0x7FFFFFFA,  // wparam: 0/1
    CTLVIEW_GETVSCROLL = 0x7FFFFFFB,      // lparam: CtlViewScrollInfo*
    CTLVIEW_GETCONTENT = 0x7FFFFFFC,      // lparam: FrameId*
    CTLVIEW_GETBARPROC = 0x7FFFFFFD,      // lparam: FrameProc*; answered by the content
    CTLVIEW_GETHSCROLL = 0x7FFFFFFE,      // lparam: CtlViewScrollInfo*
    CTLVIEW_GETHEADER = 0x7FFFFFFF,       // lparam: FrameId*
};

// Notification after a layout that changed the content's size (word 1: CtlViewResized*).
constexpr uint32_t CTLVIEW_NOTIFY_RESIZED = 0x7FFFFFFF;

// A bar's page, range and position (all 0 without the bar).
struct CtlViewScrollInfo {
    uint32_t page, min, max, pos;
};

struct CtlViewResized {
    float oldWidth, oldHeight;
    CtlViewScrollInfo oldHorz, oldVert;
    float newWidth, newHeight;
    CtlViewScrollInfo newHorz, newVert;
};

// The content or header to create: style (0x300 is added), procedure, create parameter.
struct CtlViewContent {
    uint32_t style;
    FrameProc proc;
    FrWord createParam;
};

uint32_t CtlViewProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

FrameId CtlViewGetHeader(FrameId frame);
void CtlViewGetHScroll(FrameId frame, CtlViewScrollInfo* info);
FrameId CtlQuery7FFFFFFC(FrameId frame);  // the content frame
void CtlViewGetVScroll(FrameId frame, CtlViewScrollInfo* info);
void CtlViewShowScrollBars(FrameId frame, uint32_t show);
void CtlViewEnsureVisible(FrameId frame, const float rect[4]);
void CtlViewSetHeader(FrameId frame, uint32_t style, FrameProc proc, FrWord param);
void CtlViewSetHPos(FrameId frame, uint32_t pos);
void CtlViewSetLineStep(FrameId frame, uint32_t step);
void CtlSend7FFFFFF5Args3(FrameId frame, uint32_t style, FrameProc proc, FrWord param);
void CtlSend7FFFFFF4W(FrameId frame, uint32_t pos);  // vertical position
void CtlViewShowHeader(FrameId frame, uint32_t shown);
