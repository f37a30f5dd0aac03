/*
 * Implements a frame that shows one cell of an image list, stretched over the whole frame. Its
 * state is made on FR_MSG_CREATE, freed on FR_MSG_DESTROY and kept in the frame's instance slot
 * between them. The class messages swap the image or index and mark layer 5 for repainting, and
 * the paint message then adds the image to that layer. The functions at the end wrap these
 * messages for callers.
 */
#include "Engine/Controls/CtlImageList.h"

#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrRect.h"

namespace {

// An index of ~0u means that no cell is chosen; painting and measuring then act as if there were
// no list.
struct CCell {
    FrameId frame;
    HFrameImageList list;
    uint32_t index;
};

// Takes the cell's own reference to the list, so the caller keeps and later closes its own. The
// old reference is closed first.
void pSetImage(FrameId frame, CCell* c, const CtlImageListRef* ref) {
    ASSERTMSG(ref->list != nullptr, "CtlImageList: null list");
    HandleCloseSafe(c->list);
    c->list = HandleDuplicate(ref->list);
    c->index = ref->index;
    FrInvalidateLayers(frame, 1u << 5);
}

}  // namespace

uint32_t CtlImageListProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlImageList: slot not empty");
            auto* c =
                new (MemAlloc(sizeof(CCell), 0, __FILE__, __LINE__)) CCell{frame, nullptr, ~0u};
            *msg->instance = reinterpret_cast<uintptr_t>(c);
            FrSetMouseFlags(frame, 0, ~0u);
            // The word that w points to holds the create parameter; when it is zero the frame
            // starts without an image.
            FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) pSetImage(frame, c, reinterpret_cast<const CtlImageListRef*>(param));
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY: {
            ASSERTMSG(msg->instance && *msg->instance, "CtlImageList: no instance");
            auto* c = reinterpret_cast<CCell*>(*msg->instance);
            HandleCloseSafe(c->list);
            MemFree(c);
            *msg->instance = 0;
            return FrDefProc(msg, w, l);
        }
    }
    // The messages below work on the cell, so they must fall between creation and destruction.
    ASSERTMSG(msg->instance && *msg->instance, "CtlImageList: no instance");
    auto* c = reinterpret_cast<CCell*>(*msg->instance);
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            if ((info->layerMask & (1u << 5)) && c->list && c->index != ~0u) {
                const float rect[4] = {0, 0, info->width, info->height};
                FrContentAddImage(frame, rect, c->list, c->index, 5, nullptr);
            }
            break;
        }
        case FR_MSG_MEASURE: {
            // The base runs first so that the size written afterwards stands; without an image it
            // is 0 by 0.
            uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            float size[2] = {0, 0};
            if (c->list && c->index != ~0u) FrImageListGetCellSize(c->list, size);
            m->size[0] = size[0];
            m->size[1] = size[1];
            return r;
        }
        case 28:
            FrNotifyParent(frame, 7, w, 0);
            // The parent's handler may destroy this frame, so the base must not see the message
            // afterwards.
            if (!FrIsValid(frame)) return 0;
            break;
        case 29:
            FrNotifyParent(frame, 6, w, 0);
            if (!FrIsValid(frame)) return 0;
            break;
        case 30:
            FrNotifyParent(frame, 8, w, 0);
            if (!FrIsValid(frame)) return 0;
            break;
        case CTLIMGLIST_GET: {
            ASSERTMSG(l != 0, "CtlImageList: null out pointer");
            auto* out = reinterpret_cast<CtlImageListRef*>(l);
            out->list = c->list ? HandleDuplicate(c->list) : nullptr;
            out->index = c->index;
            break;
        }
        case CTLIMGLIST_GETINDEX:
            ASSERTMSG(l != 0, "CtlImageList: null out pointer");
            *reinterpret_cast<uint32_t*>(l) = c->index;
            break;
        case CTLIMGLIST_SETINDEX:
            ASSERTMSG(c->list != nullptr, "CtlImageList: no list");
            // Passing ~0u blanks the frame but keeps the list for a later index.
            c->index = static_cast<uint32_t>(w);
            FrInvalidateLayers(frame, 1u << 5);
            break;
        case CTLIMGLIST_SETIMAGE:
            pSetImage(frame, c, reinterpret_cast<const CtlImageListRef*>(w));
            break;
    }
    return FrDefProc(msg, w, l);
}

void CtlImageListGet(FrameId frame, HFrameImageList* list, uint32_t* index) {
    CtlImageListRef r{nullptr, ~0u};
    FrSendMsg(frame, CTLIMGLIST_GET, 0, reinterpret_cast<FrWord>(&r));
    if (list)
        *list = r.list;
    else
        HandleCloseSafe(r.list);
    if (index) *index = r.index;
}

uint32_t CtlQuery65(FrameId frame) {
    uint32_t index = ~0u;
    FrSendMsg(frame, CTLIMGLIST_GETINDEX, 0, reinterpret_cast<FrWord>(&index));
    return index;
}

void CtlSend67Args2(FrameId frame, HFrameImageList list, uint32_t index) {
    CtlImageListRef r{list, index};
    FrSendMsg(frame, CTLIMGLIST_SETIMAGE, reinterpret_cast<FrWord>(&r), 0);
}
