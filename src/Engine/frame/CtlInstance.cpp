/*
 * Provides the non-template helpers that control classes share: freeing an instance word, two
 * ready answers to the measure message, and wrappers that send one fixed message to a frame or its
 * parent. They keep no state; answers go out through the message record or as the return value of
 * the send.
 */
#include "Engine/frame/CtlInstance.h"

#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrTree.h"

// Suits only types whose destructor does nothing. The zeroed word lets a later create message pass
// its check for an existing instance.
void CtlInstanceFreeTrivial(uintptr_t* instance) {
    MemFree(reinterpret_cast<void*>(*instance));
    *instance = 0;
}

void CtlClassInfoTopLevel(FrameClassInfo* info) { *info->style |= FRAME_STYLE_TOPLEVEL; }

void CtlMeasureKeepProposed(const FrameMeasureMsg* m) {
    m->size[0] = m->maxWidth;
    m->size[1] = m->maxHeight;
}

void CtlMeasureAsChild0(FrameId frame, const FrameMeasureMsg* m) {
    FrameId child = FrGetChild(frame, 0);
    // Without such a child the size in the record stays as it was.
    if (!child) return;
    FrSize s = FrMeasure(child, FrSize{m->maxWidth, m->maxHeight});
    m->size[0] = s.width;
    m->size[1] = s.height;
}

uint32_t CtlObjNotifyActivate(FrameId frame) {
    return FrNotifyParent(frame, FR_NOTIFY_ACTIVATED, 0, 0);
}

void CtlObjInvalidate(FrameId frame) { FrInvalidate(frame); }

uint32_t CtlSend66(FrameId frame) { return FrSendMsg(frame, 66, 0, 0); }
uint32_t CtlSend66W(FrameId frame, FrWord value) { return FrSendMsg(frame, 66, value, 0); }
uint32_t CtlSend69W(FrameId frame, FrWord value) { return FrSendMsg(frame, 69, value, 0); }
uint32_t CtlSend70W(FrameId frame, FrWord value) { return FrSendMsg(frame, 70, value, 0); }
uint32_t CtlSend77W(FrameId frame, FrWord value) { return FrSendMsg(frame, 77, value, 0); }
