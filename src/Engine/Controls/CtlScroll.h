#pragma once
// Scroll bar: a vertical (or, with CTLSCROLL_STYLE_HORZ, horizontal) bar with
// two arrows, a track and a proportional thumb over an integer position in a
// range {min, max} with a page size. The bar scrolls nothing itself: it tells
// its parent what the user asked for (a line or a page forward or back, or a
// wanted position while the thumb is dragged or a smooth scroll runs) and the
// parent answers by setting the position. Forward means a growing position:
// down on a vertical bar, right on a horizontal one.
//
//   FrameId bar = FrCreate(parent, 0, 0, CtlScrollProc, 0, nullptr);
//   const uint32_t range[2] = {0, rows - 1};
//   CtlSend73W(bar, range);
//   CtlSend71W(bar, rowsPerPage);
//   // parent, on notification CTLSCROLL_NOTIFY_SETPOS: CtlSend72W(bar, word1);

#include <cstdint>

#include "Engine/Controls/CtlBtn.h"  // the shared senders CtlQuery66 (page) and CtlQuery67 (position)
#include "Engine/Controls/CtlSend.h"  // the shared sender CtlSend71W (page)
#include "Engine/frame/FrMsg.h"

constexpr uint32_t CTLSCROLL_STYLE_HORZ = 0x800;
constexpr uint32_t CTLSCROLL_STYLE_REVERSED = 0x1000;    // positions run from the other end
constexpr uint32_t CTLSCROLL_STYLE_ARROWSONLY = 0x2000;  // no track or thumb, not stretched

// Class messages.
enum : uint32_t {
    CTLSCROLL_GETMETRICS = 64,      // wparam: CtlScrollMetrics*, sent to the bar's own stack
    CTLSCROLL_GETPRESSEDPART = 65,  // lparam: u32*
    CTLSCROLL_GETPAGE = 66,         // lparam: u32*
    CTLSCROLL_GETPOS = 67,          // lparam: u32*
    CTLSCROLL_GETRANGE = 68,        // lparam: CtlScrollRange*
    CTLSCROLL_SCROLLBY = 69,        // wparam: i32 amount, eased over 0.25 s
    CTLSCROLL_ENSUREVISIBLE = 70,   // wparam: const u32[2] {a, b}, b >= a
    CTLSCROLL_SETPAGE = 71,         // wparam: page (at least 1)
    CTLSCROLL_SETPOS = 72,          // wparam: position (clamped, no notification)
    CTLSCROLL_SETRANGE = 73,        // wparam: const u32[2] {min, max}
};

// Notifications to the parent (words 0 but for SETPOS: word 1 = the wanted position).
enum : uint32_t {
    CTLSCROLL_NOTIFY_LINEFWD = 6,
    CTLSCROLL_NOTIFY_LINEBACK = 7,
    CTLSCROLL_NOTIFY_PAGEFWD = 8,
    CTLSCROLL_NOTIFY_PAGEBACK = 9,
    CTLSCROLL_NOTIFY_SETPOS = 10,
};

// Parts of the bar (CTLSCROLL_GETPRESSEDPART).
enum : uint32_t {
    CTLSCROLL_PART_NONE = 0,
    CTLSCROLL_PART_FWDARROW = 1,
    CTLSCROLL_PART_BACKARROW = 2,
    CTLSCROLL_PART_PAGEFWD = 3,
    CTLSCROLL_PART_PAGEBACK = 4,
    CTLSCROLL_PART_THUMB = 5,
};

// Answer of CTLSCROLL_GETMETRICS, zeroed before the query: 0 takes the default
// (thickness 12; arrows as long as the bar is thick).
struct CtlScrollMetrics {
    float thickness;
    float arrowLength;
};

struct CtlScrollRange {
    uint32_t min, max;
};

uint32_t CtlScrollProc(FrameMsg* msg, FrWord wparam, FrWord lparam);

CtlScrollRange CtlScrollGetRange(FrameId frame);
// 1 when the page is smaller than the range's count (there is something to scroll).
uint32_t CtlScrollCanScroll(FrameId frame);
void CtlSend69W(FrameId frame, int32_t amount);           // scroll by
void CtlSend70W(FrameId frame, const uint32_t span[2]);   // ensure visible
void CtlSend72W(FrameId frame, uint32_t pos);             // position
void CtlSend73W(FrameId frame, const uint32_t range[2]);  // range
