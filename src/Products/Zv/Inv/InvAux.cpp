// The auxiliary bag window and the aggregate bags window.
#include "Products/Zv/Inv/InvAux.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ItCli.h"

namespace {

// The aggregate window uses the numbers 0 to 3 both as bag numbers and as child ids, so one loop
// limit serves for finding, creating and placing panes.
constexpr uint32_t kTextAcceptAll = 803, kAggregateBags = 4, kPaneStyle = 0x300;
constexpr float kSlotWidth = 39, kSlotHeight = 48, kPaneGap = 4;

// Child 0 is the button, so entry s of the list belongs to child s + 1. Entries are zeroed and not
// erased when an item goes, which keeps that pairing and the grid positions fixed for the life of
// the window.
class CInvAux final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        // The count comes from the item client and not from the list length, because an entry may
        // be 0 for an empty slot and would not stand for an item still to be taken.
        remaining = ItCliBagGetItemCount(INV_AUX_BAG);
        Array<uint32_t> items;
        ItCliBagGetItems(INV_AUX_BAG, &items);
        for (uint32_t s = 0; s < items.Count(); ++s) {
            slots.push_back(items[s]);
            const FrameId slot = FrCreate(frameId, 0, s + 1, InvSlot, 0, nullptr);
            FrSendMsg(slot, INV_SLOT_SET_ITEM, items[s], 0);
            FrSendMsg(slot, INV_SLOT_SET_FLAGS, INV_AUX_SLOT_FLAGS, 0);
        }
        const FrameId accept =
            FrCreate(frameId, 0x8000, INV_AUX_ACCEPT_ALL, UiCtlBtn, 0, u"AcceptAll");
        CtlBtnSetText(accept, TextEncodeId(kTextAcceptAll));
        FrSetForm(frameId, u"Inventory-Aux");
        FrSubscribe(frameId, ITEM_EVENT_ITEM_LEFT);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n && n->childId == INV_AUX_ACCEPT_ALL && n->code == FR_NOTIFY_ACTIVATED && remaining)
            ItCliAuxAcceptAll();
    }
    // An item left a slot: every slot of bag 6 that held it is emptied and counted off.
    void ItemLeft(const uint32_t* r) {
        if (r[2] != INV_AUX_BAG) return;
        for (uint32_t s = 0; s < slots.size(); ++s) {
            if (slots[s] != r[1]) continue;
            slots[s] = 0;
            FrSendMsg(FrGetChild(frameId, s + 1), INV_SLOT_SET_ITEM, 0, 0);
            // The test keeps the unsigned count from wrapping below zero, which would stop the
            // window from ever closing.
            if (remaining) --remaining;
        }
        // This comes last because the frame may take this object with it; no member is touched
        // afterwards.
        if (remaining == 0 || slots.empty()) FrDestroy(frameId);
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        for (uint32_t s = 0; s < slots.size(); ++s) {
            float pos[2];
            InvAuxSlotPosition(s, m->clientHeight, pos);
            if (const FrameId slot = FrGetChild(frameId, s + 1))
                FrSetPosition(slot, FrPoint{pos[0], pos[1]}, FrSize{kSlotWidth, kSlotHeight});
        }
    }
    uint32_t remaining = 0;
    std::vector<uint32_t> slots;
};

// The item event is taken out here, before the general handler, and reaches the window object only
// when both the object and the record exist.
uint32_t pAuxProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == ITEM_EVENT_ITEM_LEFT) {
        if (auto* a = UiCtlInstanceGet<CInvAux>(msg); a && w)
            a->ItemLeft(reinterpret_cast<const uint32_t*>(w));
        return 0;
    }
    return UiCtlInstanceProc<CInvAux>(msg, w, l);
}

class CInvAggregate final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        Rebuild();
        FrSetMouseFlags(frameId, FR_MOUSE_DROP_TARGET, 0);
        for (uint32_t e :
             std::initializer_list<uint32_t>{ITEM_EVENT_BAG_ADDED, ITEM_EVENT_BAGS_SWAPPED,
                                             ITEM_EVENT_BAG_REMOVED, ITEM_EVENT_BAGS_CHANGED})
            FrSubscribe(frameId, e);
    }
    // Panes are destroyed before new ones are made because a new pane reuses the child id of the
    // old one. A pane also destroys itself when its bag is swapped or removed, so a lookup may
    // find nothing. The bag number is passed twice, as child id and as the creation parameter from
    // which the pane learns its bag.
    void Rebuild() {
        for (uint32_t b = 0; b < kAggregateBags; ++b)
            if (const FrameId pane = FrGetChild(frameId, b)) FrDestroy(pane);
        for (uint32_t b = 0; b < kAggregateBags; ++b)
            if (ItCliBagExists(b)) FrCreate(frameId, kPaneStyle, b, InvBag, b, nullptr);
        FrInvalidateLayout(frameId);
        FrUpdateSize(frameId);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // A pane that changed size is placed anew (it is not rebuilt while it speaks).
        if (n && n->childId < kAggregateBags && n->code == INV_BAG_NOTIFY_RESIZED) {
            FrInvalidateLayout(frameId);
            FrUpdateSize(frameId);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // The rectangle is the space still free. Placing a pane takes its height off the top, so
        // the panes stack downwards in bag order and a missing bag leaves no hole.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        for (uint32_t b = 0; b < kAggregateBags; ++b)
            if (const FrameId pane = FrGetChild(frameId, b)) {
                MarginsPlace(pane, MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_CENTRE, &r,
                             nullptr);
                // The gap is cut to the height that is left: with 2 units remaining the inset is 2
                // and not 4, so the rectangle never turns inside out.
                MarginsInset(MARGINS_TOP, &r, std::min(kPaneGap, r.top - r.bottom));
            }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        FrameRect r{0, 0, m->maxWidth, m->maxHeight};
        FrSize extent{0, 0};
        bool any = false;
        for (uint32_t b = 0; b < kAggregateBags; ++b)
            if (const FrameId pane = FrGetChild(frameId, b)) {
                // The placing flags must match those in OnLayout, or the measured size would not
                // fit the column that is laid out.
                MarginsMeasure(pane, MARGINS_CONSUME_HEIGHT | MARGINS_TOP | MARGINS_CENTRE, &r,
                               &extent, nullptr);
                MarginsInsetAccumulate(MARGINS_TOP, &r, kPaneGap, &extent);
                any = true;
            }
        m->size[0] = extent.width;
        // A gap was added after each pane, the last one included, so one is taken off again. Two
        // panes of height 56 add up to 120 and give 116; with no pane nothing is subtracted.
        m->size[1] = std::max(extent.height - (any ? kPaneGap : 0), 0.0f);
    }
};

uint32_t pAggregateProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case ITEM_EVENT_BAG_ADDED:
        case ITEM_EVENT_BAGS_SWAPPED:
        case ITEM_EVENT_BAG_REMOVED:
        case ITEM_EVENT_BAGS_CHANGED:
            if (auto* a = UiCtlInstanceGet<CInvAggregate>(msg)) a->Rebuild();
            return 0;
        default:
            return UiCtlInstanceProc<CInvAggregate>(msg, w, l);
    }
}

}  // namespace

// Four slots go to a row, with 2 units between neighbours: 39 + 2 across and 48 + 2 down. Heights
// count upwards from the bottom edge, so row 0 has the largest y. For index 5 and height 200,
// column 1 and row 1 give x = 41 and y = 200 - 48 - 50 = 102.
void InvAuxSlotPosition(uint32_t index, float height, float pos[2]) {
    pos[0] = 41.0f * float(index % 4);
    pos[1] = height - 48.0f - 50.0f * float(index / 4);
}

uint32_t InvAux(FrameMsg* msg, FrWord w, FrWord l) { return pAuxProc(msg, w, l); }
uint32_t InvAggregate(FrameMsg* msg, FrWord w, FrWord l) { return pAggregateProc(msg, w, l); }
