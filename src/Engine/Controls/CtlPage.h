#pragma once
// Tabbed pages: each page is a child frame of the control with a CtlBtn tab
// beside it (tab child id = ~page id). One page is shown at a time; a click
// on a tab shows its page. Tabs sit in one row at the top, shrunk to fit, or
// wrap into further rows with CTLPAGE_STYLE_WRAPTABS. A procedure pushed on
// top of the control answers CTLPAGE_GETMETRICS to change the tab geometry
// and to give the pages and tabs their own procedures.
//
//   FrameId pages = FrCreate(window, 0, 4, CtlPageProc, 0, nullptr);
//   FrameId general = CtlQuery64Args5(pages, generalText, 0, 0, GeneralProc, 0);
//   CtlSend71W(pages, 0);   // show page 0

#include <cstdint>

#include "Engine/Controls/CtlSend.h"  // CtlSend71W: the page to show
#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    CTLPAGE_STYLE_HIDESINGLETAB = 0x800,
    CTLPAGE_STYLE_HEIGHTOFCURRENT = 0x2000,
    CTLPAGE_STYLE_WIDTHOFCURRENT = 0x4000,
    CTLPAGE_STYLE_WRAPTABS = 0x8000,
};

enum : uint32_t {
    CTLPAGE_ADDPAGE = 64,
    CTLPAGE_DISABLETAB = 65,
    CTLPAGE_ENABLETAB = 66,
    CTLPAGE_GETCURRENT = 67,
    CTLPAGE_GETPAGE = 68,
    CTLPAGE_PAGEOFTAB = 69,
    CTLPAGE_ISTABENABLED = 70,
    CTLPAGE_SELECT = 71,
    CTLPAGE_GETMETRICS = 72,
};

enum : uint32_t {
    CTLPAGE_NOTIFY_SELECTED = 6,
    CTLPAGE_NOTIFY_PAGE = 7,
};

// wparam of CTLPAGE_ADDPAGE.
struct CtlPageAdd {
    EncodedText tabText;
    uint32_t style;
    uint32_t childId;  // bit 31 clear
    FrameProc proc;
    FrWord createParam;
};

// Answer of CTLPAGE_GETMETRICS (wparam 1 while the tabs are hidden).
struct CtlPageMetrics {
    FrameProc pageProc;  // pushed on every page; null reserves the slot
    FrameProc tabProc;   // pushed on every tab; null reserves the slot
    float tabsLeft;      // x where each tab row starts
    float tabGap;        // space after each tab
    float pageGap;       // space between the lowest tab row and the pages
    float tabHeight;     // height of a tab row
    float minTabWidth;
};

// Record that CTLPAGE_NOTIFY_PAGE points to (lives during the call).
struct CtlPageNotify {
    uint32_t pageId;
    uint32_t code;
    FrWord word1;
};

uint32_t CtlPageProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

// Adds a page and its tab; returns the page frame.
FrameId CtlQuery64Args5(FrameId frame, EncodedText tabText, uint32_t style, uint32_t childId,
                        FrameProc proc, FrWord createParam);
FrameId CtlQuery68W(FrameId frame, uint32_t pageId);
uint32_t CtlPageGetPageOfTab(FrameId frame, uint32_t tabId);
uint32_t CtlQuery70W(FrameId frame, uint32_t pageId);

// The width every shown tab is held to so that the tabs fit into avail with
// gap after each (unbounded widths come back as they are: +inf).
float CtlPageTabCap(const float* widths, uint32_t count, float gap, float avail);
