/*
 * Draws a highlight from two state bits kept in one small record per frame. Create makes the
 * record, stores its address in the instance word and gives up the mouse; later messages read it
 * from there. Setting a state changes one bit and asks for a repaint only if the word changed, and
 * the paint then reads both bits. Messages handled here also go on to FrDefProc.
 */
#include "Products/Zv/Gm/GmCtlSelection.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrMouse.h"
#include "Products/Zv/Ui/Controls/UiArt.h"

namespace {

constexpr uint32_t kStateA = 0x1, kStateB = 0x2;

struct SelectionRec {
    FrameId frameId;
    uint32_t flags;
};

void pSetBit(SelectionRec* r, uint32_t bit, bool on) {
    const uint32_t before = r->flags;
    r->flags = on ? r->flags | bit : r->flags & ~bit;
    if (r->flags != before) FrInvalidate(r->frameId);
}

}  // namespace

void CtlClearMouse(const FrameId* record) {
    ASSERTMSG(record != nullptr, "CtlClearMouse: no record");
    FrSetMouseFlags(*record, 0, ~0u);
}

uint32_t GmCtlSelectionProc(FrameMsg* msg, FrWord w, FrWord l) {
    // Has to come first, since the next line reads through the pointer.
    if (msg->instance == nullptr) return FrDefProc(msg, w, l);  // class messages
    auto* r = reinterpret_cast<SelectionRec*>(*msg->instance);
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            ASSERTMSG(r == nullptr, "GmCtlSelection: a second record");
            r = new SelectionRec{msg->frameId, 0};
            *msg->instance = reinterpret_cast<uintptr_t>(r);
            CtlClearMouse(&r->frameId);
            break;
        case FR_MSG_DESTROY:
            delete r;
            *msg->instance = 0;
            break;
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            // Drawn only when the paint mask has bit 0.
            if (r && (p->layerMask & 1))
                UiArtDrawHighlight(msg->frameId, p->frameRect, 0, r->flags & kStateA,
                                   r->flags & kStateB, nullptr);
            break;
        }
        case GM_SELECTION_SET_A:
            if (r) pSetBit(r, kStateA, w != 0);
            break;
        case GM_SELECTION_SET_B:
            if (r) pSetBit(r, kStateB, w != 0);
            break;
    }
    return FrDefProc(msg, w, l);
}
