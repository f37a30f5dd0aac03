/*
 * Turns mouse events on a frame's border parts into closing, moving and resizing, and keeps the
 * caption texts of frames. A press stores the start position and the hit code, moves compute the
 * new place from that start, and the release ends the drag. One static state serves all frames,
 * since only the hover frame can have a pressed or hovered part. Captions are stored encoded and
 * decoded through callbacks that find their record by frame id. Messages sent on the way may
 * destroy the frame, so its id is tested before further use.
 */
#include "Engine/frame/FrNonclient.h"

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/TextDecode.h"

namespace {

// One text of a caption record: the encoded text with its terminator,
// followed, once decoded, by the decoded text with its terminator.
struct CaptionText {
    // For encoded "ab" decoded as "Hi" it holds a, b, 0, H, i, 0; encodedCount is 3, which is also
    // where the decoded text starts.
    Array<char16_t> words;
    uint32_t encodedCount = 0;  // 0: no text
};

struct FrCaptionRecord {
    FrameId frame = 0;
    CaptionText key;
    CaptionText caption;
};

struct NonclientState {
    // The frame that active and hoverCode belong to; 0 for none.
    FrameId hover = 0;
    // Hit code of the pressed part, 0 while nothing is pressed; hoverCode is the part under the
    // mouse.
    uint32_t active = 0;
    uint32_t hoverCode = 0;
    // Mouse position at the press, as fractions of the screen from 0 to 1.
    FrPoint press{};
    FrSize pressSize{};
    FrPoint pressTopLeft{};  // y downward from the parent's client top
    // Set once the drag has passed the threshold and its begin message is due; pEnd sends an end
    // message only then.
    bool started = false;
    // Last cursor index handed out, so that repeated moves don't set it again.
    uint32_t cursor = 0;
    Array<FrCaptionRecord*> captions;  // sorted by frame
};

NonclientState& pState() {
    static NonclientState s;
    return s;
}

// ---- State and cursor

void pSetCursor(uint32_t code) {
    // Opposite edges and opposite corners share a cursor; all other codes, close and move
    // included, get index 0.
    uint32_t index;
    switch (code) {
        case FR_HIT_RIGHT:
        case FR_HIT_LEFT:
            index = 2;
            break;
        case FR_HIT_TOP:
        case FR_HIT_BOTTOM:
            index = 3;
            break;
        case FR_HIT_TOP_RIGHT:
        case FR_HIT_BOTTOM_LEFT:
            index = 4;
            break;
        case FR_HIT_TOP_LEFT:
        case FR_HIT_BOTTOM_RIGHT:
            index = 5;
            break;
        default:
            index = 0;
            break;
    }
    NonclientState& s = pState();
    if (index == s.cursor) return;
    s.cursor = index;
    FrCursorSetStandard(index);
}

// Shifting a 32-bit value by 32 or more is undefined, so larger codes get no bit.
uint32_t pBit(uint32_t code) { return code < 32 ? 1u << code : 0; }

void pSetState(FrameId frame, uint32_t flags, uint32_t active, uint32_t hover) {
    NonclientState& s = pState();
    uint32_t changed = 0;
    // Marks both the part left and the part entered: active going from 0 to 3 gives 1 | 8 = 9.
    if (active != s.active) changed |= pBit(s.active) | pBit(active);
    if (hover != s.hoverCode) changed |= pBit(s.hoverCode) | pBit(hover);
    // Kept apart from changed, which stays 0 when both codes are 32 or more.
    bool differs = active != s.active || hover != s.hoverCode;
    // Stored before the message goes out, so a handler that asks FrNonclientGetState sees the new
    // codes. With frame 0 the state changes silently.
    s.active = active;
    s.hoverCode = hover;
    if (!differs || !frame) return;
    FrameNcStateMsg msg{flags, changed, active, hover};
    FrMsgSendTop(frame, FR_MSG_NONCLIENT_CHANGED, reinterpret_cast<FrWord>(&msg), 0);
}

// Relies on the resize codes being consecutive, from top left to left.
bool pIsResize(uint32_t code) { return code >= FR_HIT_TOP_LEFT && code <= FR_HIT_LEFT; }

// Holds a drag at the screen's border when the mouse reports positions beyond it.
FrPoint pClamped(const FrMouseEvent* e) {
    auto c = [](float v) { return v < 0 ? 0.f : v > 1 ? 1.f : v; };
    return FrPoint{c(e->x), c(e->y)};
}

// The mouse's travel since the press in frame units, or false while it is
// still within 4 units of the press and the drag has not started.
bool pTravel(FrPoint pos, float* dx, float* dy) {
    NonclientState& s = pState();
    FrSize screen = FrRectGetScreen();
    *dx = (pos.x - s.press.x) * screen.width;
    *dy = (pos.y - s.press.y) * screen.height;
    // On a screen 1000 units wide, going from 0.5 to 0.504 is 4 units, and 16 is not above 16;
    // 0.505 gives 25 and starts the drag. Once started, coming back to the press point still
    // counts as travel.
    return s.started || *dx * *dx + *dy * *dy > 16;
}

void pBegin(FrameId frame, uint32_t stateBit, uint32_t msgId) {
    NonclientState& s = pState();
    if (s.started) return;
    // Set before the message, so the begin message goes out once per drag even if its handler
    // causes another move.
    s.started = true;
    IFrame::FrSetState(IFrame::FrFromId(frame), 0, stateBit, 0);
    FrMsgSendTop(frame, msgId, 0, 0);
}

void pEnd(FrameId frame, uint32_t stateBit, uint32_t msgId) {
    NonclientState& s = pState();
    // A press released within the threshold had no begin message and so gets no end message.
    if (!s.started) return;
    s.started = false;
    IFrame::FrSetState(IFrame::FrFromId(frame), stateBit, 0, 0);
    FrMsgSendTop(frame, msgId, 0, 0);
}

void pMove(FrameId frame, FrPoint pos) {
    float dx, dy;
    if (!pTravel(pos, &dx, &dy)) return;
    pBegin(frame, FRAME_STATE_MOVING, FR_MSG_MOVE_BEGIN);
    // The handler of the begin message may have destroyed the frame.
    if (!FrIsValid(frame)) return;
    NonclientState& s = pState();
    // The mouse's y grows upward, the stored y downward.
    FrRectMoveToTopLeft(frame, FrPoint{s.pressTopLeft.x + dx, s.pressTopLeft.y - dy});
}

// Works from the size and place at the press, not from the last move, so rounding and limits don't
// add up. An edge drag changes one dimension, a corner drag both.
void pResize(FrameId frame, uint32_t c, FrPoint pos) {
    float dx, dy;
    if (!pTravel(pos, &dx, &dy)) return;
    NonclientState& s = pState();
    const bool left = c == FR_HIT_TOP_LEFT || c == FR_HIT_BOTTOM_LEFT || c == FR_HIT_LEFT;
    const bool right = c == FR_HIT_TOP_RIGHT || c == FR_HIT_BOTTOM_RIGHT || c == FR_HIT_RIGHT;
    const bool top = c == FR_HIT_TOP_LEFT || c == FR_HIT_TOP_RIGHT || c == FR_HIT_TOP;
    const bool bottom = c == FR_HIT_BOTTOM_RIGHT || c == FR_HIT_BOTTOM_LEFT || c == FR_HIT_BOTTOM;
    float w = s.pressSize.width, h = s.pressSize.height;
    if (left) w = s.pressSize.width - dx;
    if (right) w = s.pressSize.width + dx;
    if ((left || right) && w < FR_NONCLIENT_MIN_SIZE) w = FR_NONCLIENT_MIN_SIZE;
    // dy grows upward: pulling the top edge up enlarges the frame, pulling the bottom edge up
    // shrinks it.
    if (top) h = s.pressSize.height + dy;
    if (bottom) h = s.pressSize.height - dy;
    if ((top || bottom) && h < FR_NONCLIENT_MIN_SIZE) h = FR_NONCLIENT_MIN_SIZE;
    // A limit of 0 means none. The maximum is applied last and wins over a larger minimum.
    FrSize min = FrGetMinSize(frame), max = FrRectGetMaxSize(frame);
    if (min.width != 0 && w < min.width) w = min.width;
    if (min.height != 0 && h < min.height) h = min.height;
    if (max.width != 0 && w > max.width) w = max.width;
    if (max.height != 0 && h > max.height) h = max.height;
    // The edges opposite the dragged ones stay put.
    float x = left ? s.pressTopLeft.x - (w - s.pressSize.width) : s.pressTopLeft.x;
    // Uses the limited size, so the opposite edge holds even at a limit. Top 50, height 80, top
    // edge pulled up by 20: h = 100, y = 30, and the bottom stays at 130.
    float y = top ? s.pressTopLeft.y + s.pressSize.height - h : s.pressTopLeft.y;
    pBegin(frame, FRAME_STATE_SIZING, FR_MSG_SIZE_BEGIN);
    if (!FrIsValid(frame)) return;
    FrRectMoveToTopLeft(frame, FrPoint{x, y});
    FrSetSize(frame, FrSize{w, h});
}

// ---- Captions

uint32_t pFindCaption(FrameId frame, bool* found) {
    NonclientState& s = pState();
    uint32_t lo = 0, hi = s.captions.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (s.captions[mid]->frame < frame)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < s.captions.Count() && s.captions[lo]->frame == frame;
    return lo;
}

FrCaptionRecord* pCaption(FrameId frame) {
    bool found;
    uint32_t i = pFindCaption(frame, &found);
    return found ? pState().captions[i] : nullptr;
}

void pDecoded(CaptionText* t, FrameId frame, const char16_t* text) {
    if (t->encodedCount == 0) return;
    // Cuts off an earlier decoded text, so a second result replaces the first and is not appended
    // to it.
    t->words.SetCount(t->encodedCount);
    t->words.Append(text, StrLenW(text) + 1);
    if (FrIsValid(frame)) FrContentInvalidate(frame, 4, ~0u);
}

// The frame id is the callback's parameter, not a pointer, so a result for a frame without a
// record is dropped. Caption and key need separate procedures because the id alone doesn't tell
// them apart.
void pCaptionDecoded(uint32_t param, const char16_t* text) {
    if (FrCaptionRecord* r = pCaption(param)) pDecoded(&r->caption, param, text);
}

void pKeyDecoded(uint32_t param, const char16_t* text) {
    if (FrCaptionRecord* r = pCaption(param)) pDecoded(&r->key, param, text);
}

void pSetText(FrameId frame, EncodedText text, bool key) {
    ASSERTMSG(frame != 0 && text != nullptr, "A caption needs a frame and a text");
    IFrame::FrFromId(frame);
    NonclientState& s = pState();
    bool found;
    uint32_t i = pFindCaption(frame, &found);
    if (!found) {
        auto* r = new (ALLOC(sizeof(FrCaptionRecord))) FrCaptionRecord;
        r->frame = frame;
        s.captions.Insert(i, r);
    }
    FrCaptionRecord* r = s.captions[i];
    CaptionText& t = key ? r->key : r->caption;
    TextDecodeProc proc = key ? pKeyDecoded : pCaptionDecoded;
    // A late result for the old text would otherwise be appended behind the new one.
    TextCancelDecode(proc, frame);
    t.words.Clear();
    // Counts the terminator, so an empty text has 1 and stays distinct from 0, no text set.
    t.encodedCount = StrLenW(text) + 1;
    t.words.Append(text, t.encodedCount);
    // Comes last because the decode may complete inside this call, and pDecoded needs the words
    // and the count in place.
    TextRequestDecode(t.words.Data(), proc, frame);
}

// The result points into the record: setting the text, decoding it again or freeing the record
// ends its life.
const char16_t* pGetText(FrameId frame, bool key) {
    IFrame::FrFromId(frame);
    FrCaptionRecord* r = pCaption(frame);
    if (!r) return u"";
    CaptionText& t = key ? r->key : r->caption;
    // Still undecoded: just the encoded part is there, so the caller gets an empty text, not the
    // encoded one.
    if (t.encodedCount == 0 || t.words.Count() <= t.encodedCount) return u"";
    return t.words.Data() + t.encodedCount;
}

}  // namespace

void FrSetCaption(FrameId frame, EncodedText text) { pSetText(frame, text, false); }
void FrSetCaptionKey(FrameId frame, EncodedText text) { pSetText(frame, text, true); }
const char16_t* FrGetCaption(FrameId frame) { return pGetText(frame, false); }
const char16_t* FrGetCaptionKey(FrameId frame) { return pGetText(frame, true); }

void FrNonclientOnHoverLeave(FrameId frame) {
    NonclientState& s = pState();
    // Calls for a frame that is not the hover frame change nothing.
    if (frame == 0 || frame != s.hover) return;
    // A frame on its way out hears nothing more.
    pSetState(FrIsValid(frame) && !FrIsDestroying(frame) ? frame : 0, 0, 0, 0);
    s.started = false;
    s.hover = 0;
}

void FrNonclientOnHoverEnter(FrameId frame) {
    NonclientState& s = pState();
    // The old frame leaves first, so its codes are cleared and it hears of it before the new frame
    // takes over.
    if (s.hover && s.hover != frame) FrNonclientOnHoverLeave(s.hover);
    s.hover = frame;
}

void FrNonclientOnDown(FrameId frame, const FrMouseEvent* event, uint32_t hitCode) {
    ASSERT(event != nullptr);
    if (event->held != 1) return;
    NonclientState& s = pState();
    s.press = pClamped(event);
    s.started = false;
    if (pIsResize(hitCode)) {
        s.pressTopLeft = FrRectGetTopLeftPosition(frame);
        FrameRect r = FrRectGetFrame(frame);
        // The rectangle's y grows upward, hence top minus bottom for a positive height.
        s.pressSize = FrSize{r.right - r.left, r.top - r.bottom};
        FramePlacement p;
        FrGetPlacement(frame, &p);
        // A dimension whose placement offsets match stays automatic.
        if ((hitCode == FR_HIT_TOP || hitCode == FR_HIT_BOTTOM) && p.left == p.right)
            s.pressSize.width = 0;
        // Only the dimension that isn't dragged can be automatic; a corner drag measures both.
        if ((hitCode == FR_HIT_RIGHT || hitCode == FR_HIT_LEFT) && p.bottom == p.top)
            s.pressSize.height = 0;
    } else if (hitCode == FR_HIT_MOVE) {
        s.pressTopLeft = FrRectGetTopLeftPosition(frame);
    } else if (hitCode != FR_HIT_CLOSE) {
        // Other parts can't be pressed: the active code and the cursor stay as they are.
        return;
    }
    pSetCursor(hitCode);
    pSetState(frame, event->flags, hitCode, hitCode);
}

void FrNonclientOnMove(FrameId frame, const FrMouseEvent* event, uint32_t hitCode) {
    ASSERT(event != nullptr);
    NonclientState& s = pState();
    FrPoint pos = pClamped(event);
    // The pressed part decides what a move does, not the part now under the mouse, which may run
    // ahead of the frame.
    uint32_t active = s.active;
    if (pIsResize(active)) {
        pResize(frame, active, pos);
        if (FrIsValid(frame)) pSetState(frame, event->flags, active, active);
    } else if (active == FR_HIT_MOVE) {
        pMove(frame, pos);
        if (FrIsValid(frame)) pSetState(frame, event->flags, active, active);
    } else if (active == FR_HIT_CLOSE) {
        // Here the hover code follows the mouse while the press is kept, so the frame can tell
        // whether the mouse is still on the close part.
        pSetState(frame, event->flags, FR_HIT_CLOSE, hitCode);
    } else {
        pSetCursor(hitCode);
        pSetState(frame, event->flags, 0, hitCode);
    }
}

void FrNonclientOnUp(FrameId frame, const FrMouseEvent* event, uint32_t hitCode) {
    ASSERT(event != nullptr);
    NonclientState& s = pState();
    uint32_t active = s.active;
    if (pIsResize(active)) {
        pEnd(frame, FRAME_STATE_SIZING, FR_MSG_SIZE_END);
    } else if (active == FR_HIT_CLOSE) {
        // Closing takes a press and a release on the close part; releasing elsewhere cancels it.
        if (hitCode == FR_HIT_CLOSE) {
            FrClose(frame);
            if (!FrIsValid(frame)) return;
        }
    } else if (active == FR_HIT_MOVE) {
        pEnd(frame, FRAME_STATE_MOVING, FR_MSG_MOVE_END);
    }
    // The handlers of the end messages may have destroyed the frame too.
    if (!FrIsValid(frame)) return;
    pSetCursor(hitCode);
    pSetState(frame, event->flags, 0, hitCode);
}

// Either output may be null. Frames other than the hover frame read 0 for both codes.
void FrNonclientGetState(FrameId frame, uint32_t* active, uint32_t* hover) {
    NonclientState& s = pState();
    bool mine = frame != 0 && frame == s.hover;
    if (active) *active = mine ? s.active : 0;
    if (hover) *hover = mine ? s.hoverCode : 0;
}

void FrNonclientRefreshCaptions() {
    NonclientState& s = pState();
    // A decode may complete while it is being requested: walk by frame id.
    Array<FrameId> frames;
    for (FrCaptionRecord* r : s.captions) {
        // Covers captions only; caption keys keep their decoded text.
        if (r->caption.encodedCount) frames.Append(r->frame);
    }
    for (FrameId frame : frames) {
        FrCaptionRecord* r = pCaption(frame);
        // Looked up afresh each time, since a decode completed during an earlier pass may have
        // removed records.
        if (!r) continue;
        // Drops the decoded part, so FrGetCaption returns an empty text until the new result
        // arrives.
        r->caption.words.SetCount(r->caption.encodedCount);
        TextCancelDecode(pCaptionDecoded, frame);
        TextRequestDecode(r->caption.words.Data(), pCaptionDecoded, frame);
    }
}

void FrNonclientFree(FrameId frame) {
    NonclientState& s = pState();
    // FrNonclientOnHoverLeave has to come first, or the state would go on naming a dead frame.
    ASSERTMSG(frame != s.hover, "A destroyed frame is still the non-client hover frame");
    bool found;
    uint32_t i = pFindCaption(frame, &found);
    if (!found) return;
    FrCaptionRecord* r = s.captions[i];
    // Pending decodes are cancelled while the text they were requested for still exists.
    if (r->caption.encodedCount) TextCancelDecode(pCaptionDecoded, frame);
    if (r->key.encodedCount) TextCancelDecode(pKeyDecoded, frame);
    // Keeps the others in order, as the binary search in pFindCaption requires.
    s.captions.RemoveOrdered(i);
    r->~FrCaptionRecord();
    FREE(r);
}

void FrNonclientShutdown() {
    NonclientState& s = pState();
    // The array holds plain pointers and would not free the records, so FrNonclientFree must have
    // run for each frame with a caption.
    ASSERTMSG(s.captions.Empty(), "Caption records outlive their frames");
    s.~NonclientState();
    new (&s) NonclientState;
}
