#include "Engine/frame/FrTip.h"

#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrTree.h"

namespace {

// A frame's tip registration; copied data follows the record.
struct FrTipRecord {
    uint32_t style;
    FrameProc proc;
    const void* data;
    uint32_t size;
    uint32_t anchorFlags;
    uint32_t alignFlags;
    float offsetX, offsetY;
    uint32_t room;  // bytes of data room after the record
};

struct TipEntry {
    FrameId frame;
    FrTipRecord* record;
};

struct TipState {
    Array<TipEntry> entries;  // sorted by frame
    FrameId current = 0;      // the frame whose tip is shown or wanted
    FrameId tipFrame = 0;
};

TipState& pState() {
    static TipState s;
    return s;
}

uint8_t* pBytes(FrTipRecord* r) { return reinterpret_cast<uint8_t*>(r + 1); }

// Index of the frame's entry, or where it would go.
uint32_t pFind(FrameId frame, bool* found) {
    TipState& s = pState();
    uint32_t lo = 0, hi = s.entries.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (s.entries[mid].frame < frame)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < s.entries.Count() && s.entries[lo].frame == frame;
    return lo;
}

FrTipRecord* pRecord(FrameId frame) {
    bool found;
    uint32_t i = pFind(frame, &found);
    return found ? pState().entries[i].record : nullptr;
}

FrTipRecord* pNewRecord(uint32_t room) {
    auto* r = static_cast<FrTipRecord*>(ALLOC(sizeof(FrTipRecord) + room));
    std::memset(r, 0, sizeof(FrTipRecord) + room);
    r->room = room;
    return r;
}

// Puts the record in as the frame's, freeing the one it replaces.
void pStore(FrameId frame, FrTipRecord* record) {
    TipState& s = pState();
    bool found;
    uint32_t i = pFind(frame, &found);
    if (found) {
        if (s.entries[i].record != record) FREE(s.entries[i].record);
        s.entries[i].record = record;
    } else {
        s.entries.Insert(i, TipEntry{frame, record});
    }
}

void pHide() {
    TipState& s = pState();
    FrameId tip = s.tipFrame;
    s.tipFrame = 0;
    if (tip) FrDestroy(tip);
}

void pPlace(FrameId owner, FrameId tip, const FrTipRecord* r) {
    FrSize size = FrMeasure(tip, FrSize{0, 0});
    if (!FrIsValid(tip) || !FrIsValid(owner)) return;
    float w = size.width, h = size.height;
    FrameRect o = FrRectGetFrame(owner);
    float ax = (r->anchorFlags & FR_TIP_LEFT)    ? o.left
               : (r->anchorFlags & FR_TIP_RIGHT) ? o.right
                                                 : (o.left + o.right) / 2;
    float ay = (r->anchorFlags & FR_TIP_BOTTOM) ? o.bottom
               : (r->anchorFlags & FR_TIP_TOP)  ? o.top
                                                : (o.bottom + o.top) / 2;
    float x = (r->alignFlags & FR_TIP_LEFT)    ? ax
              : (r->alignFlags & FR_TIP_RIGHT) ? ax - w
                                               : ax - w / 2;
    float y = (r->alignFlags & FR_TIP_BOTTOM) ? ay
              : (r->alignFlags & FR_TIP_TOP)  ? ay - h
                                              : ay - h / 2;
    // The measured size goes with the position: a new frame has no size of
    // its own yet. As a top-level frame the tip is kept on the screen.
    FrSetPositionAnchored(tip, FrPoint{x + r->offsetX, y + r->offsetY}, FrSize{w, h},
                          FR_ANCHOR_LEFT | FR_ANCHOR_BOTTOM);
}

// Over the shown tip: a child whose size changes (a text decoding after
// the tip was placed, the description of an item or a skill) has the tip
// measured and placed again, so that it fits what it shows by then.
uint32_t pTipWatch(FrameMsg* msg, FrWord w, FrWord l) {
    const uint32_t result = FrDefProc(msg, w, l);
    if (msg->msgId != FR_MSG_CHILD_NOTIFY) return result;
    const auto* n = reinterpret_cast<const FrameNotify*>(w);
    TipState& s = pState();
    if (!n || n->code != FR_NOTIFY_SIZE_CHANGED || msg->frameId != s.tipFrame) return result;
    if (const FrTipRecord* r = pRecord(s.current); r && FrIsValid(s.current))
        pPlace(s.current, s.tipFrame, r);
    return result;
}

void pShow() {
    TipState& s = pState();
    FrameId owner = s.current;
    FrTipRecord* r = pRecord(owner);
    if (!r || !r->proc) return;
    FrameId tip = FrCreate(0, r->style | FRAME_STYLE_TOPLEVEL, FR_TIP_CHILD_ID, r->proc,
                           reinterpret_cast<FrWord>(r->data), nullptr);
    ASSERTMSG(FrIsValid(tip), "The tip frame could not be created");
    if (!FrIsValid(tip)) return;
    s.tipFrame = tip;
    FrSetMouseFlags(tip, 0, ~0u);  // the tip never takes the mouse
    FrPushHandler(tip, pTipWatch, 0);
    // The record may have been replaced while the tip was being created.
    r = pRecord(owner);
    if (r) pPlace(owner, tip, r);
}

// A shown tip follows a change of its registration.
void pRebuildIfCurrent(FrameId frame) {
    if (pState().current != frame) return;
    pHide();
    pShow();
}

}  // namespace

void FrSetTip(FrameId frame, uint32_t style, FrameProc proc, const void* data, uint32_t size) {
    ASSERTMSG(frame != 0 && proc != nullptr, "A tip needs a frame and a procedure");
    ASSERTMSG(size == 0 || data != nullptr, "Tip data of a size without data");
    IFrame::FrFromId(frame);  // asserts a live frame
    FrTipRecord* r = pRecord(frame);
    if (!r || r->room < size) {
        FrTipRecord* n = pNewRecord(size);
        if (r) {
            n->anchorFlags = r->anchorFlags;
            n->alignFlags = r->alignFlags;
            n->offsetX = r->offsetX;
            n->offsetY = r->offsetY;
        } else {
            n->anchorFlags = FR_TIP_DEFAULT_ANCHOR;
            n->alignFlags = FR_TIP_DEFAULT_ALIGN;
        }
        pStore(frame, n);
        r = n;
    }
    r->style = style;
    r->proc = proc;
    r->size = size;
    if (size) {
        std::memmove(pBytes(r), data, size);
        r->data = pBytes(r);
    } else {
        r->data = data;
    }
    pRebuildIfCurrent(frame);
}

void FrSetTipPlacement(FrameId frame, uint32_t anchorFlags, uint32_t alignFlags, FrPoint offset) {
    IFrame::FrFromId(frame);  // asserts a live frame
    FrTipRecord* r = pRecord(frame);
    if (!r) {
        r = pNewRecord(0);
        pStore(frame, r);
    }
    r->anchorFlags = anchorFlags;
    r->alignFlags = alignFlags;
    r->offsetX = offset.x;
    r->offsetY = offset.y;
    pRebuildIfCurrent(frame);
}

void FrClearTip(FrameId frame) {
    IFrame::FrFromId(frame);  // asserts a live frame
    if (FrTipRecord* r = pRecord(frame)) {
        r->style = 0;
        r->proc = nullptr;
        r->data = nullptr;
        r->size = 0;
    }
    if (pState().current == frame) pHide();
}

uint32_t FrHasTip(FrameId frame) {
    IFrame::FrFromId(frame);  // asserts a live frame
    FrTipRecord* r = pRecord(frame);
    return r && r->proc ? 1 : 0;
}

FrameProc FrGetTip(FrameId frame, const void** data) {
    IFrame::FrFromId(frame);  // asserts a live frame
    const FrTipRecord* r = pRecord(frame);
    if (data) *data = r && r->proc ? r->data : nullptr;
    return r ? r->proc : nullptr;
}

void FrTipHover(FrameId frame) {
    TipState& s = pState();
    if (frame == s.current) return;
    // The tip stays while the mouse is on it.
    if (s.tipFrame && frame && (frame == s.tipFrame || FrIsAncestorOf(s.tipFrame, frame))) return;
    pHide();
    s.current = frame;
    if (frame) {
        ASSERTMSG(FrIsValid(frame), "The frame under the mouse no longer exists");
        pShow();
    }
}

uint32_t FrTipIsTipFrame(FrameId frame) { return frame != 0 && frame == pState().tipFrame ? 1 : 0; }

FrameId FrTipGetFrame() { return pState().tipFrame; }

void FrTipFree(FrameId frame) {
    TipState& s = pState();
    if (frame == s.tipFrame) s.tipFrame = 0;
    if (frame == s.current) FrTipHover(0);
    bool found;
    uint32_t i = pFind(frame, &found);
    if (found) {
        FREE(s.entries[i].record);
        s.entries.RemoveOrdered(i);
    }
}
