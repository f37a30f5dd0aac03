/*
 * Runs a row of five item slots, one per bag, with a trash target at its end, and turns slot
 * notifications into bag operations. Place numbers, child ids and bag indexes are the same numbers
 * here, so a notification's child id serves directly as the bag. CInvBags::Drop does not touch the
 * slots itself; they change when ITEM_EVENT messages reach OnClassMsg and Fill stores the new
 * item. CInvTrash works apart from that: it answers drags, opens a confirmation box that carries
 * the item id, and destroys the item when the box reports its button 5.
 */
#include "Products/Zv/Inv/InvBags.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Inv/InvBag.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kPlaceFlags = 7;
constexpr uint32_t kPictureOpen = 13;
constexpr uint32_t kPictures[INV_BAGS_PLACES] = {10, 12, 11, 11, 12};
constexpr const char16_t* kNames[INV_BAGS_PLACES] = {u"Slot1", u"Slot2", u"Slot3", u"Slot4",
                                                     u"Slot5"};
constexpr uint32_t kActionFirstBag = 178, kActionBags = 4;
constexpr uint32_t kTypeContainer = 3;
constexpr uint32_t kTrashTexture = 122676, kTextConfirm = 793;
constexpr uint32_t kTrashAnswer = 4;
constexpr uint32_t kLayer = 5;

// Gives 0 for an item without data, so Drop treats such an item as an ordinary one and not as a
// container.
uint32_t pType(uint32_t item) {
    const ItCliItemData* d = ItCliItemGetData(item);
    return d ? d->type : 0;
}

struct CInvBags {
    FrameId frame;
    // The item that forms the bag at each place, 0 for an empty place. Written only by Fill, so
    // that it stays equal to what the slots were sent; Drop reads it to tell an occupied place
    // from an empty one.
    uint32_t items[INV_BAGS_PLACES];

    static void ClassQuery(FrameClassInfo*) {}

    void OnCreate(FrWord) {
        FrSetMouseFlags(frame, 0, 0xFFFFFFFF);
        for (uint32_t p = 0; p < INV_BAGS_PLACES; ++p) {
            const FrameId s = FrCreate(frame, 0, p, InvSlot, 0, kNames[p]);
            FrSendMsg(s, INV_SLOT_SET_PICTURE, kPictures[p], 0);
            Fill(p, ItCliBagExists(p) ? ItCliBagGetItemId(p) : 0);
        }
        FrCreate(frame, 0, INV_BAGS_CHILD_TRASH, InvTrash, 0, u"Trash");
        KeyLabels();
        FrSubscribe(frame, ITEM_EVENT_BAG_ADDED);
        FrSubscribe(frame, ITEM_EVENT_BAGS_SWAPPED);
        FrSubscribe(frame, ITEM_EVENT_BAG_REMOVED);
        FrSubscribe(frame, FR_MSG_KEY_MAP_CHANGED);
    }

    void Fill(uint32_t p, uint32_t item) {
        items[p] = item;
        const FrameId s = FrGetChild(frame, p);
        FrSendMsg(s, INV_SLOT_SET_ITEM, item, 0);
        FrSendMsg(s, INV_SLOT_SET_FLAGS, kPlaceFlags, 0);
    }

    void KeyLabels() {
        uint32_t map[FR_KEY_COUNT];
        FrGetKeyMap(FR_KEY_COUNT, map);
        for (uint32_t p = 0; p < INV_BAGS_PLACES; ++p)
            FrSendMsg(FrGetChild(frame, p), INV_SLOT_SET_KEY, InvBagsKeyLabel(map, p), 0);
    }

    static void Move(uint32_t item, uint32_t bag, uint32_t split) {
        InvBagRequestMove(item, bag, INV_BAG_ANY_SLOT, split);
    }

    // Decides by the dragged item what a drop on place p means. An ordinary item goes into any
    // slot of bag p, by an unequip if it is being worn. A container that already forms a bag
    // changes places with bag p, except that an empty one dropped on an occupied place is put
    // inside that bag. A container that forms no bag is equipped at an empty place, or put inside
    // the bag of an occupied one.
    void Drop(uint32_t p, uint32_t item, uint32_t split) {
        const uint32_t b = p;
        if (pType(item) != kTypeContainer) {
            const uint32_t equipSlot = ItCliItemGetEquipSlot(item);
            if (equipSlot == ITEM_EQUIP_NONE) {
                Move(item, b, split);
            } else {
                const uint32_t agent = GmItemAgentOfOwner(ItCliItemGetOwner(item));
                if (agent) GmItemUnequip(agent, equipSlot, b, INV_BAG_ANY_SLOT);
            }
            return;
        }
        uint32_t c = ITEM_BAG_NONE, n = 0;
        ItCliItemGetBagInfo(item, &c, &n);
        if (c != ITEM_BAG_NONE) {
            // With c = 2 and p = 1, a bag holding 3 items gives ItCliBagSwap(2, 1). With n = 0 it
            // goes into bag 1 if place 1 is occupied, and is swapped to place 1 if that is empty.
            if (n == 0 && items[p])
                ItCliBagItemMove(item, static_cast<int32_t>(b), INV_BAG_ANY_SLOT);
            else
                ItCliBagSwap(c, b);
            return;
        }
        ASSERTMSG(n == 0, "InvBags: a container that forms no bag holds items");
        if (items[p])
            Move(item, b, split);
        else
            ItCliBagEquip(item, static_cast<int32_t>(b));
    }

    void OnNotify(const FrameNotify* n) {
        // The trash handles its drops itself, and its id 5 would fail the range check below.
        if (n->childId == INV_BAGS_CHILD_TRASH) return;
        ASSERTMSG(n->childId < INV_BAGS_PLACES, "InvBags: a notification from no place");
        switch (n->code) {
            case INV_SLOT_NOTIFY_CLICK:
                FrNotifyParent(frame, INV_BAGS_NOTIFY_OPEN, n->childId, 0);
                break;
            case INV_SLOT_NOTIFY_HOVER:
                FrNotifyParent(frame, INV_BAGS_NOTIFY_HOVER, n->childId, 0);
                break;
            case INV_SLOT_NOTIFY_ITEM_DROP:
            case INV_SLOT_NOTIFY_EQUIP_DROP: {
                // The two drops use word1 differently: for an equip drop it is the item id itself,
                // for an item drop it points to {item, split}, and a null pointer is ignored.
                if (n->code == INV_SLOT_NOTIFY_EQUIP_DROP) {
                    Drop(n->childId, static_cast<uint32_t>(n->word1), 0);
                } else if (const auto* r = reinterpret_cast<const uint32_t*>(n->word1)) {
                    Drop(n->childId, r[0], r[1]);
                }
                break;
            }
            default:
                break;
        }
    }

    void Layout() {
        // Each place is 39 wide on a step of 41, which leaves a gap of 2. The trash, child 5,
        // starts at 205 and ends at 237, the width that FR_MSG_MEASURE reports, so the two must be
        // changed together.
        for (uint32_t p = 0; p <= INV_BAGS_CHILD_TRASH; ++p)
            if (const FrameId c = FrGetChild(frame, p))
                FrSetPosition(c, FrPoint{41.0f * static_cast<float>(p), 0},
                              p == INV_BAGS_CHILD_TRASH ? FrSize{32, 32} : FrSize{39, 48});
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_LAYOUT:
                Layout();
                break;
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 41.0f * INV_BAGS_PLACES + 32;
                m->size[1] = 48;
                break;
            }
            case FR_MSG_KEY_MAP_CHANGED:
                KeyLabels();
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // The word is a pointer only for the ITEM_EVENT messages; for INV_BAGS_MSG_OPEN it is the
        // bag index, and r must not be read.
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case INV_BAGS_MSG_OPEN:
                // Sends a picture to every place, so the one that was open before goes back to its
                // own; an index that matches no place, such as 16, leaves none open.
                for (uint32_t p = 0; p < INV_BAGS_PLACES; ++p)
                    FrSendMsg(FrGetChild(frame, p), INV_SLOT_SET_PICTURE,
                              p == w ? kPictureOpen : kPictures[p], 0);
                break;
            case ITEM_EVENT_BAG_ADDED:
                if (r && r[1] < INV_BAGS_PLACES) Fill(r[1], r[2]);
                break;
            case ITEM_EVENT_BAGS_SWAPPED:
                if (r && r[1] < INV_BAGS_PLACES && r[2] < INV_BAGS_PLACES) {
                    // Both items are read before the first Fill, which overwrites items[r[1]];
                    // otherwise both places would end up with the same item.
                    const uint32_t a = items[r[1]], b = items[r[2]];
                    Fill(r[1], b);
                    Fill(r[2], a);
                }
                break;
            case ITEM_EVENT_BAG_REMOVED:
                if (r && r[1] < INV_BAGS_PLACES) Fill(r[1], 0);
                break;
            default:
                break;
        }
    }
};

struct CInvTrash {
    FrameId frame;

    static void ClassQuery(FrameClassInfo*) {}

    void OnCreate(FrWord) { FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0); }

    void Confirm(uint32_t item) {
        // The box has child id 0, so an unanswered question is removed first and only the latest
        // drop can be confirmed.
        if (const FrameId old = FrGetChild(frame, 0)) FrDestroy(old);
        // An item whose name has not arrived yet is asked about without it.
        const ConstEncodedText name = ItCliItemGetName(item, 2, 0);
        const EncodedText text =
            name ? TextEncodeFmt(kTextConfirm, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)
                 : TextEncodeId(kTextConfirm);
        const FrameId box = FrCreate(frame, 0xa2410, 0, DlgMsgProc, 0, nullptr);
        FrPushHandler(box, UiCtlDlg, 0);
        FrSendMsg(box, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(text), 0);
        FrSendMsg(box, DLGMSG_SETBUTTON5, reinterpret_cast<FrWord>(TextEncodeId(TEXT_OK)), 0);
        FrSendMsg(box, DLGMSG_SETBUTTON2, reinterpret_cast<FrWord>(TextEncodeId(TEXT_CANCEL)), 0);
        FrSetUserData(box, item);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                if (!(info->layerMask & (1u << kLayer))) break;
                char16_t name[16];
                FileMakeName(kTrashTexture, name);
                const float r[4] = {0, 0, info->width, info->height};
                const uint32_t size[2] = {32, 32}, origin[2] = {0, 0};
                FrContentAddTexture(frame, r, name, size, origin, size, 7, 0x180, kLayer, nullptr);
                break;
            }
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
                *reinterpret_cast<uint32_t*>(d->result) = InvTrashDropAnswer(d->kind, item);
                break;
            }
            case FR_MSG_DROP: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
                if (InvTrashDropAnswer(d->kind, item)) Confirm(item);
                break;
            }
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == 0 && n->code == DLGMSG_NOTIFY_BTN5) {
                    const uint32_t item = static_cast<uint32_t>(FrGetUserData(n->frame));
                    // The item may have vanished while the box was open, so it is looked up again
                    // before it is destroyed.
                    if (ItCliItemExists(item))
                        ItCliItemDestroy(item);
                    else
                        LogPrintfA(1, "InvTrash: item %u is gone", item);
                }
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg*, FrWord, FrWord) {}
};

}  // namespace

uint32_t InvBagsPicture(uint32_t place) {
    ASSERTMSG(place < INV_BAGS_PLACES, "InvBags: a place out of range");
    return kPictures[place];
}

uint32_t InvBagsKeyLabel(const uint32_t* keyMap, uint32_t place) {
    if (place >= kActionBags) return 0;
    uint32_t label = 0;
    // The loop goes on after a match, so with action 179 on keys 3 and 9, place 1 gets 9. A
    // binding on key 0 gives the same result as no binding.
    for (uint32_t k = 0; k < FR_KEY_COUNT; ++k)
        if (keyMap[k] == kActionFirstBag + place) label = k;
    return label;
}

// Takes the kind INV_DRAG_ITEM without looking at the item. A container is taken only while it
// holds nothing and is not bag 0: bag 2 with 0 items gives 4, with 3 items 0, and bag 0 gives 0
// even when empty. The drag query and the drop both ask here, so they follow one rule.
uint32_t InvTrashDropAnswer(uint32_t kind, uint32_t item) {
    if (kind == INV_DRAG_ITEM) return kTrashAnswer;
    if (kind != INV_DRAG_CONTAINER) return 0;
    uint32_t bag = ITEM_BAG_NONE, count = 0;
    ItCliItemGetBagInfo(item, &bag, &count);
    return count == 0 && bag != 0 ? kTrashAnswer : 0;
}

uint32_t InvBags(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CInvBags>::Proc(msg, w, l);
}
uint32_t InvTrash(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CInvTrash>::Proc(msg, w, l);
}
