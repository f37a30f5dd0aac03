// The material storage pane and its material slots.
#include "Products/Zv/Inv/InvElementBag.h"

#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Base/rtl/File.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Engine/graphics/GrTexProc.h"
#include "client/game/ConstMission.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kTextNumber = 4, kDragItem = 5;
constexpr uint32_t kAnswerStored = 3, kDropSplit = 4, kPaneSlot = 41;
constexpr uint32_t kColourLit = 0xFFFFFFFFu, kColourStored = 0xFFFFEAB8u,
                   kColourEmpty = 0xFFA0A0A0u;
constexpr uint32_t kTypeContainer = 3;
constexpr uint32_t kFileHand = 134684, kFileAccepted = 9075, kFileArrow = 8957,
                   kFileRefused = 89820;
// Square of the drag distance, so that OnMouseMove needs no square root: a move of (2, 2) gives 8
// and starts nothing, a move of (3, 0) gives 9 and starts the drag.
constexpr float kDragDistance2 = 9.0f;

void pCursorFile(FrameId frame, uint32_t file, FrCursorHotspot hotspot) {
    char16_t name[16];
    FileMakeName(file, name);
    FrSetCursorImage(frame, name, hotspot);
}

// ---- Material icons ----------------------------------------------------------------------------

// Three lists of the material icons, lit, stored and empty, each cell cut
// from the icon sheet and the second sheet; made by the first live material
// slot and released by the last.
struct ElementIcons {
    // Indexed by the result of InvElementSlotIconList, so pIconsAcquire must fill it in the order
    // lit, stored, empty.
    HFrameImageList lists[3] = {nullptr, nullptr, nullptr};
    uint32_t users = 0;
};

ElementIcons& pIcons() {
    static ElementIcons icons;
    return icons;
}

// A sheet as loaded, or (value non-zero) its own copy with the colours changed.
HFrTexture pIconSheet(uint32_t file, float saturation, float value) {
    char16_t name[16];
    FileMakeName(file, name);
    const bool adjusted = value != 0.0f;
    HFrTexture t = GrTextureCreateFromFile(name, adjusted ? 112 : 48);
    if (t && adjusted) GrTextureAdjustColor(t, 0.0f, 1.0f, 0.0f, saturation, value);
    return t;
}

// Builds one list by setting every cell from the first sheet and then applying the same cell of
// the second. OnPaint uses the material number as the image index, so the indexes have to come out
// in ascending order from 0. A sheet that fails to load is skipped, and the list is still
// returned.
HFrameImageList pIconList(float saturation, float value) {
    const uint32_t cell[2] = {16, 16};
    HFrameImageList list = FrImageListCreate(19, 7, 0, cell, INV_ELEMENT_ICON_CELLS);
    FrImageListAddSource(list, 19, 7, 0);
    HFrTexture icons = pIconSheet(INV_ELEMENT_ICON_FILE, saturation, value);
    HFrTexture second = pIconSheet(INV_ELEMENT_ICON_SECOND_FILE, saturation, value);
    for (uint32_t c = 0; c < INV_ELEMENT_ICON_CELLS; ++c) {
        const uint32_t i = FrImageListAllocIndex(list);
        // Cell 11 is column 3 of row 1: at = {48, 16}, and rect = {48, 16, 64, 32} as left, top,
        // right and bottom.
        const uint32_t at[2] = {(c % 8) * 16, (c / 8) * 16};
        const uint32_t rect[4] = {at[0], at[1], at[0] + 16, at[1] + 16}, origin[2] = {0, 0};
        if (icons) FrImageListSetImage(list, i, icons, at, 0, 0);
        if (second) FrImageListSetPixels(list, i, origin, second, rect, 0, 2);
    }
    HandleCloseSafe(icons);
    HandleCloseSafe(second);
    return list;
}

// Only the step from 0 to 1 user builds the lists, so a pane with many slots does this work once.
void pIconsAcquire() {
    ElementIcons& s = pIcons();
    if (s.users++ != 0) return;
    s.lists[0] = pIconList(1.0f, 1.25f);
    s.lists[1] = pIconList(1.0f, 0.0f);
    s.lists[2] = pIconList(0.3f, 0.8f);
}

void pIconsRelease() {
    ElementIcons& s = pIcons();
    // The first test keeps an unmatched release from wrapping the count below 0; after it, only
    // the last user goes on to destroy the lists.
    if (s.users == 0 || --s.users != 0) return;
    for (HFrameImageList& l : s.lists) {
        if (l) FrImageListDestroy(l);
        l = nullptr;
    }
}

// ---- Material slot ---------------------------------------------------------------------------

class CInvElementSlot final : public UiCtlInstance {
public:
    // The creation argument is the address of the word given to FrCreate, here the material
    // number. The text child has to exist before Show, which looks it up by id 1.
    void OnCreate(FrWord arg) override {
        material = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : INV_ELEMENT_NONE;
        FrCreate(frameId, 0xa000, 1, CtlTextProc, 0, nullptr);
        pIconsAcquire();
        Show();
    }
    void OnDestroy() override { pIconsRelease(); }
    // The material's icon over the slot's right square: lit, stored or empty.
    void OnPaint(FrWord w) override {
        const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
        if (!info || !(info->layerMask & (1u << INV_ELEMENT_ICON_LAYER))) return;
        // Materials 38 to 40 can have a storage place but no cell, so their slots show only the
        // number.
        if (material >= INV_ELEMENT_ICON_CELLS) return;
        const uint32_t which = InvElementSlotIconList(lit, Quantity());
        HFrameImageList list = pIcons().lists[which];
        // The icon square is as wide as the slot is high: a slot of 50 x 16 draws it from x = 34
        // to 50.
        const float r[4] = {info->width - info->height, 0, info->width, info->height};
        if (list) FrContentAddImage(frameId, r, list, material, INV_ELEMENT_ICON_LAYER, nullptr);
    }
    uint32_t Quantity() const {
        return item && ItCliItemExists(item) ? ItCliItemGetQuantity(item) : 0;
    }
    void SetItem(uint32_t i) {
        item = i;
        Show();
    }
    void SetLit(uint32_t on) {
        lit = on;
        Show();
    }
    // Brings text, colour, tip and cursor into line with item and lit; both setters end here. The
    // lit colour wins over the quantity: lit = 0 with 12 stored gives kColourStored, with 0 stored
    // kColourEmpty, and lit = 1 gives kColourLit for either.
    void Show() {
        const uint32_t quantity = Quantity();
        if (const FrameId t = FrGetChild(frameId, 1)) {
            CtlTextSetText(t,
                           TextEncodeFmt(kTextNumber, TEXT_PARAM_NUM1, quantity, TEXT_PARAM_END));
            const uint32_t colour = lit ? kColourLit : quantity ? kColourStored : kColourEmpty;
            FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        }
        if (item) {
            const GmTipItemRecord r{item, GM_TIP_ITEM_FLAGS_ALL};
            FrSetTip(frameId, 0, GmTipItem, &r, sizeof r);
        } else {
            // The material number itself travels in the pointer argument, with size 0, so
            // GmTipMaterial must not follow it as an address.
            FrSetTip(frameId, 0, GmTipMaterial, reinterpret_cast<const void*>(uintptr_t(material)),
                     0);
        }
        FrSetTipPlacement(frameId, FR_TIP_RIGHT | FR_TIP_TOP, FR_TIP_BOTTOM | FR_TIP_LEFT, {0, 0});
        HoverCursor();
        FrInvalidate(frameId);
    }
    void HoverCursor() {
        if (item)
            pCursorFile(frameId, kFileHand, FrCursorHotspot{7, 14});
        else
            FrClearCursor(frameId);
    }
    // A press remembers the point; a move of 3 units or more with a stack
    // starts its drag with the item's picture on the cursor; a release
    // without a drag is a click.
    void OnMouseDown(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0) return;
        press = FrPoint{m->x, m->y};
        mouseBits = 1;
    }
    void OnMouseMove(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || !(mouseBits & 1) || (mouseBits & 4) || !item || !ItCliItemExists(item)) return;
        const float dx = m->x - press.x, dy = m->y - press.y;
        if (dx * dx + dy * dy < kDragDistance2) return;
        // Set before FrDragStart: it keeps further moves from starting a second drag and keeps the
        // release from counting as a click.
        mouseBits |= 4;
        const GmItemImageCreate c{42, 0, item, GM_ITEM_SOURCE_ITEM};
        FrCreateCursorFrame(0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c), FrSize{39, 48},
                            FrPoint{19.5f, 24});
        const ItCliItemData* d = ItCliItemGetData(item);
        const uint32_t kind = d && d->type == kTypeContainer ? 6 : kDragItem;
        uint32_t dragged = item;
        FrDragStart(frameId, 0, 0, kind, &dragged, sizeof dragged);
    }
    void OnMouseUp(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
        if (!m || m->button != 0) return;
        if ((mouseBits & 1) && !(mouseBits & 4)) {
            // The notified word is the address of a local array, so a receiver that needs the
            // point later has to copy it.
            const float xy[2] = {m->x, m->y};
            FrNotifyParent(frameId, 6, reinterpret_cast<FrWord>(xy), 0);
        }
        mouseBits = 0;
    }
    void DragMoved(uint32_t answer) {
        if (answer) {
            pCursorFile(frameId, kFileAccepted, FrCursorHotspot{0, 0});
        } else {
            pCursorFile(frameId, kFileArrow, FrCursorHotspot{0, 0});
            char16_t name[16];
            FileMakeName(kFileRefused, name);
            FrSetCursorName(frameId, name);
        }
    }
    // Undoes the drag state and cursor frame from OnMouseMove and the cursor image from DragMoved.
    // Code 9 lets the pane tell its own parent that the drag is over.
    void DragEnded() {
        mouseBits = 0;
        FrCloseCursorFrame();
        HoverCursor();
        FrNotifyParent(frameId, 9, 0, 0);
    }
    // The text ends 23 units before the right edge, clear of the icon: at 50 x 16 it covers x = 0
    // to 27 and the icon starts at 34.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (const FrameId t = FrGetChild(frameId, 1); m && t)
            FrSetPosition(t, FrPoint{0, -3}, FrSize{m->clientWidth - 23, m->clientHeight});
    }
    uint32_t material = INV_ELEMENT_NONE, item = 0, lit = 0;
    FrPoint press{0, 0};
    uint32_t mouseBits = 0;  // 1 pressed, 4 drag started
};

// Handles the slot's own messages and two drag messages, and leaves the rest to UiCtlInstanceProc.
// While no instance exists, s is null and everything takes that general path.
uint32_t pSlotProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* s = msg->instance && *msg->instance ? UiCtlInstanceGet<CInvElementSlot>(msg) : nullptr;
    if (s) {
        if (msg->msgId == 65) {
            s->SetLit(uint32_t(w));
            return 0;
        }
        if (msg->msgId == INV_ELEMENT_SLOT_SET_ITEM) {
            s->SetItem(uint32_t(w));
            return 0;
        }
        if (msg->msgId == FR_MSG_DRAG_MOVE) {
            // For this message result is the answer itself, while FR_MSG_DRAG_QUERY uses the same
            // field as the address to write the answer to.
            if (const auto* d = reinterpret_cast<const FrameDragMsg*>(w))
                s->DragMoved(uint32_t(d->result));
            return 0;
        }
        if (msg->msgId == FR_MSG_DRAG_END) {
            s->DragEnded();
            return 0;
        }
    }
    return UiCtlInstanceProc<CInvElementSlot>(msg, w, l);
}

// ---- Pane ------------------------------------------------------------------------------------

class CInvElementBag final : public UiCtlInstance {
public:
    // Creates one slot per material that has a storage place. The child id is place + 1, while
    // order records the ids in creation order; OnLayout goes by that order, so a material left out
    // leaves no gap in the grid. Slots are made only here: a later Read changes the contents but
    // adds no child.
    void OnCreate(FrWord arg) override {
        bag = arg ? uint32_t(*reinterpret_cast<const FrWord*>(arg)) : 5;
        FrSetMouseFlags(frameId, FR_MOUSE_DROP_TARGET, 0);
        Read();
        for (uint32_t m = 0; m < slots.size() && m < INV_ELEMENT_NONE; ++m) {
            const uint32_t place = InvElementStoragePlace(m);
            // Two materials of one place (a damaged table): the first keeps it.
            if (place == INV_ELEMENT_NONE || FrGetChild(frameId, place + 1)) continue;
            const FrameId s = FrCreate(frameId, 0, place + 1, InvElementSlot, m, nullptr);
            FrSendMsg(s, INV_ELEMENT_SLOT_SET_ITEM, slots[m], 0);
            order.push_back(place + 1);
        }
        for (uint32_t e : std::initializer_list<uint32_t>{
                 ITEM_EVENT_BAG_REFRESHED, uint32_t{ITEM_EVENT_ITEM_PLACED},
                 uint32_t{ITEM_EVENT_ITEM_LEFT}, uint32_t{ITEM_EVENT_ITEM_CHANGED}})
            FrSubscribe(frameId, e);
    }
    // Copies the bag's items, so that slots[m] is the stack of material m, or 0. The rest of the
    // class relies on bag slot and material number being the same.
    void Read() {
        Array<uint32_t> items;
        ItCliBagGetItems(bag, &items);
        slots.assign(items.Data(), items.Data() + items.Count());
    }
    void Refresh(uint32_t m) {
        const uint32_t place = InvElementStoragePlace(m);
        if (m < slots.size() && place != INV_ELEMENT_NONE)
            FrSendMsg(FrGetChild(frameId, place + 1), INV_ELEMENT_SLOT_SET_ITEM, slots[m], 0);
    }
    // The record's layout depends on the event. A refresh has the bag at r[1]; a placed or left
    // item has the bag at r[2] and the slot at r[3]. For a changed item only the id at r[0] is
    // used, so all slots are searched for it.
    void OnEvent(uint32_t id, const uint32_t* r) {
        if (!r) return;
        if (id == ITEM_EVENT_ITEM_CHANGED) {
            for (uint32_t m = 0; m < slots.size(); ++m)
                if (slots[m] == r[0]) Refresh(m);
            return;
        }
        if (r[1 + (id == ITEM_EVENT_BAG_REFRESHED ? 0 : 1)] != bag) return;
        if (id == ITEM_EVENT_BAG_REFRESHED) {
            Read();
            for (uint32_t m = 0; m < slots.size(); ++m) Refresh(m);
            return;
        }
        const uint32_t slot = r[3];
        if (slot >= slots.size()) return;
        slots[slot] = id == ITEM_EVENT_ITEM_PLACED ? r[1] : 0;
        Refresh(slot);
    }
    // Keeps at most one slot lit, by switching off the old one before the new. Repeated calls with
    // the same material, as during a drag, return at once. m must be INV_ELEMENT_NONE or come from
    // Storable, because its place is used unchecked.
    void Light(uint32_t m) {
        if (m == lit) return;
        if (lit != INV_ELEMENT_NONE)
            FrSendMsg(FrGetChild(frameId, InvElementStoragePlace(lit) + 1), 65, 0, 0);
        lit = m;
        if (lit != INV_ELEMENT_NONE)
            FrSendMsg(FrGetChild(frameId, InvElementStoragePlace(lit) + 1), 65, 1, 0);
    }
    uint32_t Storable(uint32_t item) const {
        if (!item || !ItCliItemExists(item)) return INV_ELEMENT_NONE;
        const uint32_t m = ItCliItemGetMaterial(item);
        return m < INV_ELEMENT_NONE && InvElementStoragePlace(m) != INV_ELEMENT_NONE
                   ? m
                   : INV_ELEMENT_NONE;
    }
    void Store(uint32_t item, uint32_t split) {
        const uint32_t m = Storable(item);
        if (m == INV_ELEMENT_NONE) return;
        Light(INV_ELEMENT_NONE);
        InvBagRequestMove(item, bag, m, split);
    }
    void OnLayout(FrWord w) override {
        const auto* l = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!l) return;
        for (uint32_t i = 0; i < order.size(); ++i) {
            float pos[2];
            InvElementSlotPosition(i, l->clientHeight, pos);
            FrSetPosition(FrGetChild(frameId, order[i]), FrPoint{pos[0], pos[1]}, FrSize{50, 16});
        }
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        // The width is the third column's start, 148, plus a slot of 50 and a margin of 4. The
        // height rounds the rows up: 37 slots give 39 / 3 = 13 rows and 264.
        m->size[0] = 202;
        m->size[1] = 4 + 20 * float((order.size() + 2) / 3);
    }
    uint32_t bag = 5, lit = INV_ELEMENT_NONE;
    std::vector<uint32_t> slots, order;
};

uint32_t pPaneProc(FrameMsg* msg, FrWord w, FrWord l) {
    auto* p = msg->instance && *msg->instance ? UiCtlInstanceGet<CInvElementBag>(msg) : nullptr;
    switch (msg->msgId) {
        case ITEM_EVENT_BAG_REFRESHED:
        case ITEM_EVENT_ITEM_PLACED:
        case ITEM_EVENT_ITEM_LEFT:
        case ITEM_EVENT_ITEM_CHANGED:
            if (p) p->OnEvent(msg->msgId, reinterpret_cast<const uint32_t*>(w));
            return 0;
        case INV_ELEMENT_MSG_DROP:
            if (const auto* r = reinterpret_cast<const uint32_t*>(w); p && r) p->Store(r[0], r[1]);
            return 0;
        case FR_MSG_DRAG_QUERY: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!p || !d || d->kind != kDragItem) return 0;
            const uint32_t m = p->Storable(d->data ? *static_cast<const uint32_t*>(d->data) : 0);
            p->Light(m);
            if (m != INV_ELEMENT_NONE && d->result)
                *reinterpret_cast<uint32_t*>(d->result) = kAnswerStored;
            return 0;
        }
        case FR_MSG_DRAG_OVER:
            if (p && !w) p->Light(INV_ELEMENT_NONE);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            // A drag from one of the material slots ended.
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Code 9 is passed on as code 6, which means something else between slot and pane:
            // there 6 is a click, and this line does not pass clicks on.
            if (n && n->code == 9) FrNotifyParent(msg->frameId, 6, 0, 0);
            return UiCtlInstanceProc<CInvElementBag>(msg, w, l);
        }
        case FR_MSG_DROP: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // Drops of other kinds come from the program's own drags: logged and dropped.
            if (!p || !d) return 0;
            if (d->kind != kDragItem) {
                LogPrintfA(kLogError, "InvElementBag: a drop of kind %u", d->kind);
                return 0;
            }
            p->Store(d->data ? *static_cast<const uint32_t*>(d->data) : 0,
                     (d->modifiers & kDropSplit) ? 1 : 0);
            // Store returns before touching the light when the item is not storable, so it is put
            // out here for that case too.
            p->Light(INV_ELEMENT_NONE);
            return 0;
        }
        default:
            return UiCtlInstanceProc<CInvElementBag>(msg, w, l);
    }
}

}  // namespace

// The row's third word is the place; one of 41 or more also counts as none, so a caller that has
// ruled out INV_ELEMENT_NONE can form the child id by adding 1.
uint32_t InvElementStoragePlace(uint32_t material) {
    if (material >= INV_ELEMENT_NONE) return INV_ELEMENT_NONE;
    const uint32_t* row = ConstItemGetMaterial(material);
    if (!row || (row[1] & 2)) return INV_ELEMENT_NONE;
    return row[2] < kPaneSlot ? row[2] : INV_ELEMENT_NONE;
}

uint32_t InvElementSlotIconList(uint32_t lit, uint32_t quantity) {
    return lit ? 0 : quantity ? 1 : 2;
}

// Index 4 is column 1 of row 1: in a pane 264 high it lands at (76, 224). y is counted from the
// bottom, so row 0 is the top one.
void InvElementSlotPosition(uint32_t index, float height, float pos[2]) {
    pos[0] = 4.0f + 72.0f * float(index % 3);
    pos[1] = height - 20.0f - 20.0f * float(index / 3);
}

uint32_t InvElementBag(FrameMsg* msg, FrWord w, FrWord l) { return pPaneProc(msg, w, l); }
uint32_t InvElementSlot(FrameMsg* msg, FrWord w, FrWord l) { return pSlotProc(msg, w, l); }
