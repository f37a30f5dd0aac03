/*
 * Mirrors one bag of the item client in an array of item ids and shows each entry in a child slot
 * control. Creation reads the bag, makes the slots and then marks what is already on offer in a
 * trade. From then on item and trade events arrive in OnClassMsg, which updates the array and the
 * slots, while user actions arrive as child notifications in OnNotify and go out as requests or
 * drags. A request does not change the array itself; the display follows when the item client
 * reports the result. Array index i and child id i + 2 must stay paired throughout.
 */
#include "Products/Zv/Inv/InvBag.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Products/Zv/Inv/InvSlot.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCli.h"
#include "client/game/ConstColor.h"
#include "client/game/ItCli.h"
#include "client/game/TrdCli.h"

namespace {

constexpr uint32_t kChildBase = 2;
// The second value is the first with bit 0x20 added, and 0x40 is in neither, so it can be combined
// with both.
constexpr uint32_t kSlotFlags = 0xa05, kSlotFlagsByte76 = 0xa25, kSlotFlagWord17 = 0x40;
constexpr uint32_t kTypeUsable = 8, kTypeDye = 10, kTypeWorld = 21, kTypeKit = 29;
constexpr uint32_t kTypeContainer = 3;
constexpr uint32_t kSoundKit = 91621, kSoundDye = 91633;
constexpr uint32_t kDyeCursor = 9079, kDyeTextureFlags = 68;

struct CInvBag {
    FrameId frame;
    uint32_t bag;
    // Item ids by slot number, with 0 for an empty slot. The length is the number of slots and
    // also decides how many rows are measured.
    Array<uint32_t> slots;

    static void ClassQuery(FrameClassInfo*) {}

    void OnCreate(FrWord w) {
        bag = static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w));
        // A bad number becomes the no-bag value, which Read treats as empty. The pane then lives
        // on with no slots instead of asking the item client for a bag out of range.
        if (bag > ITEM_BAG_NONE) {
            LogPrintfA(1, "InvBag: bag index %u out of range", bag);
            bag = ITEM_BAG_NONE;
        }
        FrSetMouseFlags(frame, 0, 0xFFFFFFFF);
        // The order matters: CreateSlots makes one child per entry that Read found, and Mark
        // further down can only reach children that exist.
        Read();
        CreateSlots();
        static constexpr uint32_t kEvents[] = {
            ITEM_EVENT_BAG_REFRESHED, ITEM_EVENT_BAGS_SWAPPED, ITEM_EVENT_BAG_REMOVED,
            ITEM_EVENT_BAG_RESIZED,   ITEM_EVENT_ITEM_PLACED,  ITEM_EVENT_ITEM_LEFT,
            TRD_EVENT_ITEM_ADDED,     TRD_EVENT_ITEM_REMOVED,  ITEM_EVENT_ITEM_CHANGED};
        for (uint32_t e : kEvents) FrSubscribe(frame, e);
        // Items already in the trade offer are marked from the start.
        uint32_t gold = 0, count = 0;
        const TrdCliOfferRecord* offer = nullptr;
        TrdCliGetOffer(&gold, &count, &offer);
        for (uint32_t i = 0; offer && i < count; ++i) Mark(offer[i].itemId, 1);
    }

    // The array is cleared first, so a bag that does not exist leaves it empty and not stale. The
    // children are left alone; the caller must refresh or recreate them.
    void Read() {
        slots.Clear();
        if (bag < ITEM_BAG_NONE && ItCliBagExists(bag)) ItCliBagGetItems(bag, &slots);
    }

    void CreateSlots() {
        for (uint32_t i = 0; i < slots.Count(); ++i) {
            FrCreate(frame, 0, i + kChildBase, InvSlot, 0, nullptr);
            Refresh(i);
        }
    }

    // Sends the current entry to its slot control, together with flags worked out afresh from the
    // item. Item 0 empties the control. An index past the end or a missing child is ignored.
    void Refresh(uint32_t i) {
        if (i >= slots.Count()) return;
        const FrameId s = FrGetChild(frame, i + kChildBase);
        if (!s) return;
        const uint32_t item = slots[i];
        FrSendMsg(s, INV_SLOT_SET_ITEM, item, 0);
        FrSendMsg(s, INV_SLOT_SET_FLAGS, InvBagSlotFlags(item), 0);
    }

    void RefreshAll() {
        for (uint32_t i = 0; i < slots.Count(); ++i) Refresh(i);
    }

    void Mark(uint32_t item, uint32_t on) {
        // Empty slots hold 0, so without the test on the item an id of 0 would mark all of them.
        for (uint32_t i = 0; i < slots.Count(); ++i)
            if (item && slots[i] == item)
                if (const FrameId s = FrGetChild(frame, i + kChildBase))
                    FrSendMsg(s, INV_SLOT_SET_MARKED, on, 0);
    }

    void Move(uint32_t item, uint32_t slot, uint32_t split) {
        InvBagRequestMove(item, bag, slot, split);
    }

    // The dye's cursor picture, tinted to its colour unless that is the default.
    static HHandle DyeTexture(const ItCliItemData* d) {
        char16_t name[16];
        FileMakeName(kDyeCursor, name);
        HHandle texture = GrTextureCreateFromFile(name, kDyeTextureFlags);
        if (texture && !ConstItemColorIsDefault(d->colour, d->flags)) {
            ConstTint t{};
            ConstItemColorGetTint(d->colour, d->flags, d->dyeCount, &t);
            GrTextureAdjustColor(texture, t.brightness, t.contrast, t.hue, t.saturation, t.value);
        }
        return texture;
    }

    // Starts a drag from the slot that holds the item. The cursor picture comes from a file number
    // or as a ready handle, and callers give one, the other or neither; with neither, a null
    // handle is sent. This method owns the handle in either case and closes it at the end, even
    // when no slot matched.
    void ApplyDrag(uint32_t item, uint32_t kind, uint32_t textureFile, uint32_t textureFlags,
                   HHandle given = nullptr) {
        HHandle texture = given;
        if (textureFile) {
            char16_t name[16];
            FileMakeName(textureFile, name);
            texture = GrTextureCreateFromFile(name, textureFlags);
        }
        for (uint32_t i = slots.Count(); i-- > 0;) {
            if (slots[i] != item) continue;
            if (const FrameId s = FrGetChild(frame, i + kChildBase)) {
                // The record lives on the stack, so its address is good only while the message is
                // being handled.
                const InvSlotApplyDrag a{kind, reinterpret_cast<uintptr_t>(texture)};
                FrSendMsg(s, INV_SLOT_APPLY_DRAG, reinterpret_cast<FrWord>(&a), 0);
            }
            break;
        }
        HandleCloseSafe(texture);
    }

    void Use(uint32_t item) {
        const ItCliItemData* d = ItCliItemGetData(item);
        ASSERTMSG(d != nullptr, "InvBag: use of an item that does not exist");
        bool held = false;
        // The item may exist without being in this bag, and then nothing is started.
        for (uint32_t i = slots.Count(); i-- > 0;) held = held || slots[i] == item;
        if (!held) return;
        char16_t name[16];
        switch (d->type) {
            case kTypeUsable:
                ApplyDrag(item, INV_DRAG_USE, 111825, 4);
                break;
            case 9:
            case 31:
            case 33:
            case 34:
            case 43:
                // These types need no target, so the item client is told at once and no drag
                // begins.
                ItCliItemUse(item);
                break;
            case kTypeDye:
                ApplyDrag(item, INV_DRAG_DYE, 0, 0, DyeTexture(d));
                FileMakeName(kSoundDye, name);
                UiSoundPlay(name, 0);
                break;
            case kTypeWorld:
                ApplyDrag(item, INV_DRAG_USE_ON_WORLD, 9079, 4);
                break;
            case kTypeKit: {
                // The modifier picks the kind of kit: 7 is used at once and without a sound, 1 has
                // its own cursor, and 2, 3 and 6 start a salvage drag with no picture. Other
                // values, such as 5, fall to the last branch and share the cursor of the plain
                // usable type.
                const uint32_t v = ItCliItemGetModifierValue(item);
                ASSERTMSG(v != 8, "InvBag: a kit without its modifier");
                if (v == 7) {
                    ItCliItemUse(item);
                    break;
                }
                if (v == 1)
                    ApplyDrag(item, INV_DRAG_USE_ON_ITEM, 152353, 4);
                else if (v == 2 || v == 3 || v == 6)
                    ApplyDrag(item, INV_DRAG_SALVAGE, 0, 0);
                else
                    ApplyDrag(item, INV_DRAG_USE_ON_ITEM, 111825, 4);
                FileMakeName(kSoundKit, name);
                UiSoundPlay(name, 0);
                break;
            }
            default:
                break;
        }
    }

    // The checks run in order of priority: the use-at-once flag wins over equipping, and equipping
    // wins over treating the item as a container. A slot without item data does nothing.
    void DoubleClick(uint32_t s) {
        ASSERTMSG(s < slots.Count(), "InvBag: a double-click beyond the bag");
        const uint32_t item = slots[s];
        const ItCliItemData* d = ItCliItemGetData(item);
        if (!d) return;
        if (d->flags & ITEM_DATA_FLAG_USE_AT_ONCE) {
            Use(item);
        } else if (ItCliItemIsEquippable(item)) {
            uint32_t agent = CharCliGetControlledAgentId();
            // The agent is sent by address and read again afterwards, so a listener that writes
            // another agent there decides who gets the item in the second broadcast.
            FrBroadcast(INV_EVENT_EQUIP_AGENT, 0, reinterpret_cast<FrWord>(&agent));
            const uint32_t record[2] = {item, agent};
            FrBroadcast(INV_EVENT_EQUIP, reinterpret_cast<FrWord>(record), 0);
        } else if (d->type == kTypeContainer) {
            ItCliBagEquip(item, -1);
        }
    }

    void OnNotify(const FrameNotify* n) {
        // Lower ids are not slots, and the subtraction below would wrap round for them.
        if (n->childId < kChildBase) return;
        const uint32_t s = n->childId - kChildBase;
        switch (n->code) {
            case INV_SLOT_NOTIFY_PAGE_DROP: {
                const auto* page = reinterpret_cast<const uint32_t*>(n->word1);
                // This drop goes straight to the item client with the bag and slot as target,
                // while an item drop goes through the move broadcast.
                if (page) ItCliSendMsg109(page[0], page[1], static_cast<int32_t>(bag), s);
                break;
            }
            case INV_SLOT_NOTIFY_DOUBLE_CLICK:
                DoubleClick(s);
                break;
            case INV_SLOT_NOTIFY_ITEM_DROP: {
                const auto* r = reinterpret_cast<const uint32_t*>(n->word1);
                if (r) Move(r[0], s, r[1]);
                break;
            }
            case INV_SLOT_NOTIFY_DRAG_ENDED:
                FrNotifyParent(frame, INV_BAG_NOTIFY_DRAG_ENDED, 0, 0);
                break;
            default:
                break;
        }
    }

    void Layout(float height) {
        for (uint32_t i = 0; i < slots.Count(); ++i) {
            const FrameId s = FrGetChild(frame, i + kChildBase);
            if (!s) continue;
            float pos[2];
            InvBagSlotPosition(i, height, pos);
            FrSetPosition(s, FrPoint{pos[0], pos[1]}, FrSize{39, 48});
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_CHILD_NOTIFY:
                OnNotify(reinterpret_cast<const FrameNotify*>(w));
                break;
            case FR_MSG_LAYOUT: {
                FrSize size{};
                FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
                Layout(size.height);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                InvBagMeasure(slots.Count(), m->size);
                break;
            }
            default:
                break;
        }
    }

    // Compares one word of an event record with this pane's bag. Events keep the bag in different
    // words, so callers choose the index: 1 by default, 1 and 2 for the two bags of a swap, 2 for
    // items placed or taken. A null record never matches, which also protects the reads of r
    // behind this test.
    bool Mine(FrWord w, uint32_t index = 1) const {
        return w && reinterpret_cast<const uint32_t*>(w)[index] == bag;
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        const auto* r = reinterpret_cast<const uint32_t*>(w);
        switch (msg->msgId) {
            case INV_BAG_MSG_DROP:
                if (r) Move(r[0], INV_BAG_ANY_SLOT, r[1]);
                break;
            case ITEM_EVENT_BAG_REFRESHED:
                if (Mine(w)) {
                    Read();
                    RefreshAll();
                }
                break;
            case ITEM_EVENT_BAGS_SWAPPED:
                // The pane is not switched to another bag; its owner has to create a new one, as
                // the aggregate window does on the same event.
                if (Mine(w, 1) || Mine(w, 2)) FrDestroy(frame);
                break;
            case ITEM_EVENT_BAG_REMOVED:
                if (Mine(w)) FrDestroy(frame);
                break;
            case ITEM_EVENT_BAG_RESIZED:
                if (Mine(w)) {
                    // The old children must go before Read changes the length. If a bag shrank
                    // from 10 slots to 5 and was read first, the loop would reach children 2 to 6
                    // and leave 7 to 11 behind.
                    for (uint32_t i = 0; i < slots.Count(); ++i)
                        if (const FrameId s = FrGetChild(frame, i + kChildBase)) FrDestroy(s);
                    Read();
                    CreateSlots();
                    FrUpdateSize(frame);
                    // The parent is told last, when the new slots exist, so it can arrange its
                    // panes around the new size.
                    FrNotifyParent(frame, INV_BAG_NOTIFY_RESIZED, 0, 0);
                }
                break;
            case ITEM_EVENT_ITEM_PLACED:
            case ITEM_EVENT_ITEM_LEFT:
                if (Mine(w, 2)) {
                    const uint32_t slot = r[3];
                    // The slot number comes from the event and could lie beyond the array as last
                    // read, so it is checked before the write.
                    if (slot >= slots.Count()) {
                        LogPrintfA(1, "InvBag: slot %u beyond bag %u", slot, bag);
                        break;
                    }
                    slots[slot] = msg->msgId == ITEM_EVENT_ITEM_PLACED ? r[1] : 0;
                    Refresh(slot);
                }
                break;
            case TRD_EVENT_ITEM_ADDED:
            case TRD_EVENT_ITEM_REMOVED:
                // The trade client's first word is the item id itself, not a record.
                if (w) Mark(uint32_t(w), msg->msgId == TRD_EVENT_ITEM_ADDED ? 1 : 0);
                break;
            case ITEM_EVENT_ITEM_CHANGED:
                if (r) {
                    // The whole bag is read again, but only slots with the changed item are sent,
                    // which also renews the flags that depend on its data.
                    Read();
                    for (uint32_t i = 0; i < slots.Count(); ++i)
                        if (slots[i] == r[0]) Refresh(i);
                }
                break;
            default:
                break;
        }
    }
};

}  // namespace

// The row count is rounded up: 6 slots give (6 + 4) / 5 = 2 rows and a height of 106, and 0 slots
// give 6. The width is 4 + 5 * 41 + 2 = 211, which leaves 4 units at either side of the slots.
void InvBagMeasure(uint32_t slots, float size[2]) {
    size[0] = 211;
    size[1] = 50.0f * static_cast<float>((slots + INV_BAG_COLUMNS - 1) / INV_BAG_COLUMNS) + 6;
}

// The top row starts 52 below the pane's top edge, 48 for the slot and 4 for the margin. In a pane
// of height 206, index 7 is column 2 of row 1, so x = 4 + 82 = 86 and y = 206 - 52 - 50 = 104.
// These figures belong with those in InvBagMeasure and must change together.
void InvBagSlotPosition(uint32_t index, float paneHeight, float pos[2]) {
    pos[0] = 4.0f + 41.0f * static_cast<float>(index % INV_BAG_COLUMNS);
    pos[1] = paneHeight - 52.0f - 50.0f * static_cast<float>(index / INV_BAG_COLUMNS);
}

void InvBagRequestMove(uint32_t item, uint32_t bag, uint32_t slot, uint32_t split) {
    // The last word is brought to 0 or 1. A split asked for a single item becomes 0, so the whole
    // item moves.
    const uint32_t record[4] = {item, bag, slot,
                                (split && ItCliItemGetQuantity(item) > 1) ? 1u : 0u};
    FrBroadcast(INV_EVENT_ITEM_MOVE, reinterpret_cast<FrWord>(record), 0);
}

// The two item properties add their bits independently: an item with both gets 0xa25 | 0x40 =
// 0xa65. An empty slot gets the base flags without asking the item client.
uint32_t InvBagSlotFlags(uint32_t item) {
    if (!item) return kSlotFlags;
    uint32_t f = ItCliItemGetByte76(item) ? kSlotFlagsByte76 : kSlotFlags;
    if (ItCliItemGetWord17(item)) f |= kSlotFlagWord17;
    return f;
}

uint32_t InvBag(FrameMsg* msg, FrWord w, FrWord l) { return CtlInstance<CInvBag>::Proc(msg, w, l); }
