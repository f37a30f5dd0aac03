#pragma once
// Pop-up queues and the edge-hugging container they are built on.
//
// UiPlacementContainer places its children against the screen edge it is
// nearest to (left, right or centred; lower, upper or centred), so a panel
// dragged to a corner keeps its pop-ups in that corner. UiFrameQueue is such
// a container whose children are shown one at a time across all queues of
// the process: a higher queue priority first, and within a priority level
// first come, first shown. A queued child learns that it is shown (class
// message 64), may keep itself (65, word 1 points at a word it may clear)
// and hears that another frame waits behind it (66).
//
//   uint32_t priority = 5;
//   FrameId q = FrCreate(view, 0, 3, UiFrameQueue, reinterpret_cast<FrWord>(&priority), nullptr);
//   UiPlacementChild c{0, 1, MyPopupProc, 0};
//   FrameId popup = 0;
//   FrSendMsg(q, UI_QUEUE_ADD, reinterpret_cast<FrWord>(&c), reinterpret_cast<FrWord>(&popup));
//   FrNotifyParent(popup, UI_QUEUE_NOTIFY_DONE, 0, 0);   // from the popup: take me out

#include <cstdint>

#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"

// Record of the container's 64 and the queue's 69.
struct UiPlacementChild {
    uint32_t style;  // 0x300 is added
    uint32_t childId;
    FrameProc proc;
    FrWord createArg;
};

// Class messages of the container (64-66) and the queue (67-71).
enum : uint32_t {
    UI_PLACEMENT_CREATE = 64,   // word 1: UiPlacementChild, word 2: out frame id
    UI_PLACEMENT_DESTROY = 65,  // word 1: child id
    UI_PLACEMENT_GET = 66,      // word 1: child id, word 2: out frame id
    UI_QUEUE_DESTROY_ALL = 67,
    UI_QUEUE_DISMISS = 68,  // word 1: child id
    UI_QUEUE_ADD = 69,      // word 1: UiPlacementChild, word 2: out frame id
    UI_QUEUE_GET = 71,      // word 1: child id, word 2: out frame id
};

// Class messages a queued child receives.
enum : uint32_t {
    UI_QUEUED_SHOWN = 64,
    UI_QUEUED_DISMISS_QUERY = 65,  // word 1: address of a word preset to 1
    UI_QUEUED_OTHER_WAITING = 66,
};

// Notification codes a queued child raises to its queue; 10 and 11 answer
// through the address in the notification's second word.
enum : uint32_t {
    UI_QUEUE_NOTIFY_DONE = 6,     // take out and hide
    UI_QUEUE_NOTIFY_RELEASE = 7,  // take out, stay visible
    UI_QUEUE_NOTIFY_HIDE = 8,     // hide, stay queued
    UI_QUEUE_NOTIFY_REQUEUE = 9,  // queue again
    UI_QUEUE_NOTIFY_IS_CURRENT = 10,
    UI_QUEUE_NOTIFY_HAS_NEXT = 11,  // a later sibling in the queue waits
};

// Frame style of a queue: destroy it when its last child goes.
constexpr uint32_t UI_QUEUE_STYLE_TRANSIENT = 0x400;
// Broadcast with 1 when a queued frame is shown, 0 when one is hidden.
constexpr uint32_t UI_EVENT_QUEUE_SHOWN = 0x10000099;

uint32_t UiPlacementContainer(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiFrameQueue(FrameMsg* msg, FrWord w, FrWord l);

FrameId UiPlacementAdd(FrameId container, uint32_t style, uint32_t childId, FrameProc proc,
                       FrWord createArg);
FrameId UiPlacementGet(FrameId container, uint32_t childId);

// The frame shown by the queues now (0 when none).
FrameId UiFrameQueueGetCurrent();
