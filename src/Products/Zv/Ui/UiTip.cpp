/*
 * Two frame procedures for tips whose text and size come from one multi-line text child. Creation
 * makes that child, and measuring asks it for its size at the width the frame's style allows. The
 * object tip also owns a content object made from the tip data, which supplies the text, names the
 * ids to subscribe to and decides on later messages whether the text is fetched again. Its record
 * hangs on the frame's instance word from creation to destruction.
 */
#include "Products/Zv/Ui/UiTip.h"

#include <algorithm>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"

namespace {

float pWidthLimit(FrameId frame) {
    // Narrow is tested first and wins when both styles are set.
    if (FrTestStyle(frame, UI_TIP_STYLE_NARROW)) return 200;
    if (FrTestStyle(frame, UI_TIP_STYLE_WIDE)) return 600;
    return 400;
}

// Message 46 of both tips: child 0 measured at the style's width limit.
void pMeasure(FrameId frame, const FrameMeasureMsg* m) {
    if (const FrameId t = FrGetChild(frame, 0)) {
        // The style's limit is a ceiling: with 300 units on offer, a tip without either style is
        // measured at 300, not 400.
        const FrSize s =
            FrMeasure(t, FrSize{std::min(pWidthLimit(frame), m->maxWidth), m->maxHeight});
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
}

// Child 0 of both tips: the multi-line text, without interest in the mouse.
void pMakeText(FrameId frame, EncodedText text) {
    CtlTextMlSetText(FrCreate(frame, FRAME_STYLE_FILL_PARENT | FRAME_STYLE_RESIZE_PARENT, 0,
                              CtlTextMlProc, 0, nullptr),
                     text);
}

struct CTipObject {
    FrameId frame;
    CUiTipContent* content;
};

}  // namespace

uint32_t UiTipText(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CREATE: {
            // w is the address of a word that holds the text's address, not the text itself.
            const auto text =
                w ? reinterpret_cast<EncodedText>(*reinterpret_cast<const FrWord*>(w)) : nullptr;
            ASSERTMSG(text != nullptr, "UiTipText: no text");
            pMakeText(frame, text);
            break;
        }
        case FR_MSG_MEASURE:
            pMeasure(frame, reinterpret_cast<const FrameMeasureMsg*>(w));
            break;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t UiTipObject(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            UiCtlTipInherit(reinterpret_cast<FrameClassInfo*>(w));
            break;
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "UiTipObject: instance present");
            const auto* data =
                w ? reinterpret_cast<const UiTipObjectData*>(*reinterpret_cast<const FrWord*>(w))
                  : nullptr;
            ASSERTMSG(data != nullptr && data->create != nullptr, "UiTipObject: no content");
            CUiTipContent* content = data->create(data);
            ASSERTMSG(content != nullptr, "UiTipObject: no content");
            // The record is built in memory from MemAlloc, so destruction returns it with MemFree
            // and not with delete.
            auto* t = new (MemAlloc(sizeof(CTipObject), 0, __FILE__, __LINE__))
                CTipObject{frame, content};
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            pMakeText(frame, content->GetText());
            Array<uint32_t> ids;
            ids.SetStep(64);
            // Subscribing comes after the record and the text child exist, so an event that
            // arrives from then on finds both.
            content->GetSubscriptions(&ids);
            for (uint32_t id : ids) FrSubscribe(frame, id);
            break;
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                auto* t = reinterpret_cast<CTipObject*>(*msg->instance);
                // The content goes before the record that points to it.
                delete t->content;
                MemFree(t);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_MEASURE:
            pMeasure(frame, reinterpret_cast<const FrameMeasureMsg*>(w));
            break;
        default:
            // A message that comes before the record is stored, or after it is cleared, has no
            // content to ask and goes straight to the default procedure.
            if (msg->instance && *msg->instance) {
                auto* t = reinterpret_cast<CTipObject*>(*msg->instance);
                if (t->content->OnMessage(msg, w, l))
                    if (const FrameId text = FrGetChild(frame, 0))
                        CtlTextMlSetText(text, t->content->GetText());
            }
            break;
    }
    return FrDefProc(msg, w, l);
}
