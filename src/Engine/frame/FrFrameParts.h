#pragma once
// The frame object as the modules of the frame system share it. Each module
// works on its own part and reaches the others through their operations.
// Not for use outside the frame system.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/List.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"

class FrLayoutItem;

namespace IFrame {

struct CFrame;

// One handler entry; entries live apart so that a procedure's instance slot
// stays put while the stack grows.
struct HandlerEntry {
    FrameProc proc;
    uintptr_t instance;
    uint32_t flags;
};

// Joins one frame to the subscription record of one message id.
struct CSubLink {
    CFrame* frame = nullptr;
    uint32_t msgId = 0;
    ListLink<CSubLink> recLink;
    ListLink<CSubLink> frameLink;
};

struct CMsgPart {
    Array<HandlerEntry*> stack{ArrayStep{21}};
    uint32_t childId = 0;
    FrameId id = 0;
    List<CSubLink> subs;  // the frame's subscriber links
    CMsgPart() { subs.SetLinkOffset(LIST_OFFSET(CSubLink, frameLink)); }
};

// FrRelation part. A part with a null frame is a cursor placeholder that
// relation queries skip.
struct CRelPart {
    CFrame* frame = nullptr;
    CRelPart* parent = nullptr;
    uint32_t nameHash = 0;
    bool inNameTable = false;
    bool hasActivation = false;
    int32_t zKey = 0;
    ListLink<CRelPart> createdLink;
    ListLink<CRelPart> zLink;
    ListLink<CRelPart> actLink;
    List<CRelPart> created;
    List<CRelPart> zorder;
    CRelPart() {
        created.SetLinkOffset(LIST_OFFSET(CRelPart, createdLink));
        zorder.SetLinkOffset(LIST_OFFSET(CRelPart, zLink));
    }
};

struct CRectPart {
    CFrame* frame = nullptr;
    ListLink<CRectPart> queueLink;
    FramePlacement placement{FR_ANCHOR_UNPLACED, 0, 0, 0, 0};
    FrameRect client{};
    FrameRect visible{};
    FrameRect frameRect{};
    uint16_t maxWidth = 0, maxHeight = 0;
    uint16_t minWidth = 0, minHeight = 0;
    int16_t childOffsetX = 0, childOffsetY = 0;
};

struct CFormPart {
    uint32_t controlIndex = 0xFFFFFFFFu;
    uint32_t formKey = 0xFFFFFFFFu;
};

struct CTimerNode {
    uint32_t id = 0;
    float interval = 0;
    float elapsed = 0;
    uint32_t startTick = 0;  // first tick in which it may fire
    uint32_t lastTick = 0;   // the tick that last advanced it
    bool cursor = false;
    ListLink<CTimerNode> link;
};

struct CTimerPart {
    CFrame* frame = nullptr;  // null for the tick's cursor
    ListLink<CTimerPart> link;
    List<CTimerNode> nodes;
    CTimerPart() { nodes.SetLinkOffset(LIST_OFFSET(CTimerNode, link)); }
};

struct CContentPart;
struct CMousePart;
struct CKeyPart;

struct CFrame {
    CFormPart form;
    Array<FrLayoutItem*> layout{ArrayStep{64}};
    CMsgPart msg;
    CRectPart rect;
    CRelPart rel;
    uint32_t state = FRAME_STATE_INITIAL;
    uint32_t style = 0;
    CTimerPart timer;
    uint32_t userData = 0;
    CContentPart* content = nullptr;  // content layers, opacity, dimmer
    CMousePart* mouse = nullptr;      // mouse flags and presses
    CKeyPart* key = nullptr;          // key bindings and deliveries
    uint32_t drawDepth = 0;           // written when the draw list is built

    CFrame();
};

// The live frame of an id (fatal for 0 or an id that is not live).
CFrame* FrFromId(FrameId id);
// The root, or null before it exists.
CFrame* FrRootOrNull();
// new = ((old & ~clear) | set) ^ toggle; the parts hear of the change.
void FrSetState(CFrame* frame, uint32_t clear, uint32_t set, uint32_t toggle);
inline FrameId FrIdOf(const CFrame* frame) { return frame ? frame->msg.id : 0; }
inline CFrame* FrParentOf(const CFrame* frame) {
    return frame->rel.parent ? frame->rel.parent->frame : nullptr;
}

// Module steps of creation and destruction.
void FrMsgBuildStack(CFrame* frame, FrameProc proc, FrWord createParam);
void FrMsgCreateEntries(CFrame* frame);
void FrMsgDestroyStack(CFrame* frame);
void FrMsgDropSubscriptions(CFrame* frame);
void FrMsgClassStop();
void FrMsgShutdown();

void FrTreeLink(CFrame* frame, CFrame* parent, const char16_t* name);
void FrTreeUnlink(CFrame* frame);
void FrTreeOnCreateStyle(CFrame* frame);
void FrTreeLeaveActivation(CFrame* frame);
void FrTreeShutdown();
CFrame* FrTreeLastCreatedChild(CFrame* frame);
void FrDropDrawList();

void FrTimerFrameDestroy(CFrame* frame);
void FrTimerShutdown();

void FrRectConstruct(CFrame* frame);
void FrRectOnCreated(CFrame* frame);
void FrRectOnDestroy(CFrame* frame);
void FrRectShutdown();

void FrLayoutFrameDestroy(CFrame* frame);

void FrContentConstruct(CFrame* frame);
void FrContentDestroy(CFrame* frame);
void FrContentOnStateChanged(CFrame* frame, uint32_t state, uint32_t changed);
void FrCacheOnFrameCount(int32_t delta);
// The draw list, ascending draw depth (hit testing walks it from the end),
// built first when it was dropped; valid until the next drop.
CFrame* const* FrCacheGetFrames(uint32_t* count);

// Mouse part: built with the frame, popup bookkeeping at creation, detached
// from presses, drag, drop target, mouse-over and hover at destruction.
void FrMouseConstruct(CFrame* frame);
void FrMouseOnCreateStyle(CFrame* frame);
void FrMouseOnDestroy(CFrame* frame);
void FrMouseFree(CFrame* frame);
void FrMouseOnStateChanged(CFrame* frame, uint32_t state, uint32_t changed);
void FrMouseShutdown();

// Key part: modal focus scope at creation; focus, bindings and held keys
// given up at destruction.
void FrKeyConstruct(CFrame* frame);
void FrKeyOnCreateStyle(CFrame* frame);
void FrKeyOnDestroy(CFrame* frame);
void FrKeyFree(CFrame* frame);
void FrKeyOnStateChanged(CFrame* frame, uint32_t state, uint32_t changed);
void FrKeyShutdown();

}  // namespace IFrame
