#include "Engine/frame/FrTimer.h"

#include <cmath>
#include <limits>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Pool.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrMsg.h"

using namespace IFrame;

namespace {

struct TimerState {
    // Frames that have at least one timer, in the order they last gained one.
    List<CTimerPart> frames{LIST_OFFSET(CTimerPart, link)};
    Pool<CTimerNode> nodes;
    uint32_t tick = 1;     // number of the current or next tick
    uint32_t ticking = 0;  // inside FrTimerTick
};

TimerState& pState() {
    static TimerState s;
    return s;
}

bool pHasTimers(const CTimerPart* part) {
    for (CTimerNode* n = part->nodes.Head(); n; n = part->nodes.Next(n)) {
        if (!n->cursor) return true;
    }
    return false;
}

void pRemove(CTimerPart* part, CTimerNode* node) {
    TimerState& s = pState();
    node->~CTimerNode();
    s.nodes.Free(node);
    if (!pHasTimers(part)) part->link.Unlink();
}

void pAdvanceFrame(CTimerPart* part, float seconds) {
    TimerState& s = pState();
    CTimerNode cursor;
    cursor.cursor = true;
    cursor.interval = std::numeric_limits<float>::infinity();
    part->nodes.InsertHead(&cursor);
    FrameId id = part->frame->msg.id;
    while (CTimerNode* node = part->nodes.Next(&cursor)) {
        part->nodes.InsertAfter(&cursor, node);
        // A frame that gains a timer moves to the tail of the frame list and
        // may be reached twice in one pass; each timer advances once.
        if (node->cursor || node->lastTick == s.tick) continue;
        const float elapsed = node->elapsed + seconds;
        // A timer set during this pass (a periodic one re-armed by its own
        // message) is advanced in it too, but one that would fall due again
        // waits for the next pass untouched: an interval of 0 would otherwise
        // fire over and over without end.
        if (node->startTick > s.tick && !(elapsed < node->interval)) continue;
        node->elapsed = elapsed;
        node->lastTick = s.tick;
        if (elapsed < node->interval) continue;
        FrTimerMsg msg{node->id, node->elapsed};
        pRemove(part, node);
        FrMsgSendTop(id, FR_MSG_TIMER, reinterpret_cast<FrWord>(&msg), 0);
        // A frame destroyed by its handler took the cursor out of its list.
        if (!cursor.link.IsLinked()) return;
    }
    cursor.link.Unlink();
}

}  // namespace

namespace IFrame {

void FrTimerFrameDestroy(CFrame* frame) {
    CTimerPart* part = &frame->timer;
    while (CTimerNode* n = part->nodes.Head()) {
        if (n->cursor)
            n->link.Unlink();
        else
            pRemove(part, n);
    }
    part->link.Unlink();
}

void FrTimerShutdown() {
    TimerState& s = pState();
    s.~TimerState();
    new (&s) TimerState;
}

}  // namespace IFrame

void FrSetTimer(FrameId id, uint32_t timerId, float interval) {
    ASSERTMSG(interval >= 0 && std::isfinite(interval),
              "Timer interval must be finite and not negative");
    CFrame* frame = FrFromId(id);
    TimerState& s = pState();
    CTimerNode* node = new (s.nodes.Alloc()) CTimerNode;
    node->id = timerId;
    node->interval = interval;
    // Marks a timer set while the timers advance (see pAdvanceFrame).
    node->startTick = s.ticking ? s.tick + 1 : s.tick;
    frame->timer.nodes.InsertTail(node);
    s.frames.InsertTail(&frame->timer);
}

void FrKillTimer(FrameId id, uint32_t timerId) {
    CTimerPart* part = &FrFromId(id)->timer;
    CTimerNode* n = part->nodes.Head();
    while (n) {
        CTimerNode* next = part->nodes.Next(n);
        if (!n->cursor && n->id == timerId) pRemove(part, n);
        n = next;
    }
}

void FrTimerTick(float seconds) {
    TimerState& s = pState();
    ++s.ticking;
    CTimerPart cursor;
    s.frames.InsertHead(&cursor);
    while (CTimerPart* part = s.frames.Next(&cursor)) {
        s.frames.InsertAfter(&cursor, part);
        if (part->frame) pAdvanceFrame(part, seconds);
    }
    cursor.link.Unlink();
    --s.ticking;
    ++s.tick;
}
