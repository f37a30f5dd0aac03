/*
 * Runs the window in which up to four dyes are mixed and applied to an item. Three frame classes
 * share the work: the window keeps the slot items and the target that Apply sends, while the slots
 * and the preview hold their own copies for display. A drag or drop changes the child first, which
 * notifies its parent; the window then stores the value, recomputes the mix, sets the warning and
 * the Apply button, and sends the mix to the preview. Changes the window makes itself go down as
 * messages that cause no notification back.
 */
#include "Products/Zv/Win/GmDyeWindow.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Win/GmDye.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstColor.h"
#include "client/game/ItCli.h"
#include "client/game/ConstText.h"

namespace {

// Text 1 serves as the empty line: it stands in the warning when there is nothing to report, and
// it opens a slot's tip.
constexpr uint32_t kTextApply = 56283, kTextNone = 1;
constexpr uint32_t kWarningColour = 0xFFFC423Bu;  // bytes {59, 66, 252, 255}
constexpr uint32_t kTypeDye = 10, kSoundApply = 0x10167ef;
constexpr uint32_t kDragItem = 5, kDragPlace = 2, kAnswerTake = 3;
constexpr uint32_t kSlotFlags = 0x400, kSlotHighlight = 0x800;
// Indexed by equip class 0-8. Classes 2 and 7 share preset 9, and classes 4 and 8 share preset 11.
constexpr uint32_t kPresets[9] = {7, 8, 9, 10, 11, 12, 13, 9, 11};
constexpr const char16_t* kSlotNames[GM_DYE_SLOTS] = {u"Dye1", u"Dye2", u"Dye3", u"Dye4"};

// Gives 0 for no item, for an item the client does not know and for an item without dye colours,
// so callers can take 0 as "not a usable dye".
uint32_t pDyeWord(uint32_t item) {
    if (!item || !ItCliItemExists(item)) return 0;
    uint32_t colours = 0;
    ItCliItemGetDyeColors(item, &colours);
    return colours;
}

// The item's current dye: the 16-bit dye word of its data.
uint32_t pCurrentDye(uint32_t item) {
    // An item without data counts as undyed.
    const ItCliItemData* d = ItCliItemGetData(item);
    return d ? d->colour : 0;
}

// Counts nibbles from the lowest up to the first 0: 0x35 gives 2, but 0x305 gives 1 because its
// second nibble is 0. The test n < 8 has to come before the shift, since shifting a 32-bit word by
// 32 is undefined.
uint32_t pColourCount(uint32_t word) {
    uint32_t n = 0;
    for (; n < 8 && ((word >> (4 * n)) & 0xF); ++n) {
    }
    return n;
}

// ---- Dye slot -------------------------------------------------------------------------------

struct CDyeSlot {
    FrameId frame;
    uint32_t flags = kSlotFlags;
    // The slot's own copy. The window has another in slots[], and the two agree only because Set
    // notifies the window and the window sends the clear message.
    uint32_t item = 0;

    FrameId Image() const { return FrGetChild(frame, 0); }

    // w is the address of the create parameter, which is the item id itself. The window already
    // knows this item, so creation shows it without a notification.
    void OnCreate(FrWord w) {
        item = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        const GmItemImageCreate c{flags, 0, item, GM_ITEM_SOURCE_ITEM};
        const FrameId image = FrCreate(frame, FRAME_STYLE_FILL_PARENT, 0, GmCtlItemImageProc,
                                       reinterpret_cast<FrWord>(&c), nullptr);
        FrSetMouseFlags(image, 0, 0xFFFFFFFF);
        FrSetMouseFlags(frame, 25, 0);
        // Brings the event that OnClassMsg uses to empty the slot once its item is gone.
        FrSubscribe(frame, ITEM_EVENT_ITEM_LEFT);
        Show();
    }

    // Brings picture, highlight and tip in line with item and flags. Call it after each change of
    // item; it does not tell the window.
    void Show() {
        const GmItemImageItem i{0, item, GM_ITEM_SOURCE_ITEM};
        FrSendMsg(Image(), GM_ITEM_IMAGE_SET_ITEM, reinterpret_cast<FrWord>(&i), 0);
        FrSendMsg(Image(), GM_ITEM_IMAGE_SET_FLAGS, flags, 0);
        Tip();
    }

    void Tip() {
        // Without this an emptied slot would keep the tip of its last dye.
        if (!item) {
            FrClearTip(frame);
            return;
        }
        // Text 1 followed by the names of the dye's colours, separated by text 9.
        EncodedText t = TextEncodeId(kTextNone);
        const uint32_t word = pDyeWord(item);
        for (uint32_t n = 0; n < pColourCount(word); ++n) {
            // The separator goes before each colour but the first, so a one-colour dye shows its
            // name alone.
            if (n) t = TextAppendId(t, 9);
            t = TextAppendId(t, ConstItemGetDyeName((word >> (4 * n)) & 0xF));
        }
        // The size is in bytes and includes the terminator: a text of 5 characters passes 12.
        FrSetTip(frame, 0, UiTipText, t, (StrLenW(t) + 1) * sizeof(char16_t));
        FrSetTipPlacement(frame, 12, 3, FrPoint{-20, -20});
    }

    // For changes that begin in the slot itself: a drop, the start of a drag, or the item leaving.
    // The slot is up to date before the parent hears of it, as the window may then clear other
    // slots and recompute the mix.
    void Set(uint32_t newItem) {
        item = newItem;
        Show();
        FrNotifyParent(frame, GM_DYE_SLOT_NOTIFY_ITEM, item, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // Both drag kinds carry a pointer to the item id. The preview, by contrast, takes
                // only kDragItem.
                if ((d->kind != kDragItem && d->kind != kDragPlace) || !d->data) break;
                const uint32_t dragged = *static_cast<const uint32_t*>(d->data);
                const ItCliItemData* data = ItCliItemGetData(dragged);
                // Only an item of the dye type with at least one colour is accepted. For others
                // the result is left untouched and the slot is not highlighted.
                if (!data || data->type != kTypeDye || !pDyeWord(dragged)) break;
                *reinterpret_cast<uint32_t*>(d->result) = kAnswerTake;
                flags |= kSlotHighlight;
                FrSendMsg(Image(), GM_ITEM_IMAGE_SET_FLAGS, flags, 0);
                break;
            }
            case FR_MSG_DRAG_OVER:
                // Takes off the highlight that the accepted query put on.
                flags &= ~kSlotHighlight;
                FrSendMsg(Image(), GM_ITEM_IMAGE_SET_FLAGS, flags, 0);
                break;
            case FR_MSG_DROP: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // The highlight goes before Set, whose call to Show then sends the picture its
                // flags without it.
                flags &= ~kSlotHighlight;
                if ((d->kind == kDragItem || d->kind == kDragPlace) && d->data)
                    Set(*static_cast<const uint32_t*>(d->data));
                break;
            }
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                // Only button 0 on a filled slot starts a drag.
                if (m->button != 0 || !item) break;
                // The dye leaves the slot with the drag; its picture follows the cursor.
                const uint32_t dragged = item;
                // The cursor picture needs the id in a local copy, because Set(0) below overwrites
                // item. The offset {26, 32} is half the size {52, 64}, which puts the cursor at
                // the picture's centre.
                const GmItemImageCreate c{flags, 0, dragged, GM_ITEM_SOURCE_ITEM};
                FrCreateCursorFrame(0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c),
                                    FrSize{52, 64}, FrPoint{26, 32});
                FrDragStart(frame, 0, 0, kDragItem, &dragged, sizeof dragged);
                // The window hears of the empty slot at once, so the mix is shown without this dye
                // during the drag. Nothing puts the dye back at the end of the drag; it returns
                // only by being dropped on a slot.
                Set(0);
                break;
            }
            case FR_MSG_DRAG_END:
                FrCloseCursorFrame();
                break;
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // Sent by the window after it has emptied this slot in its own list. Set is bypassed here,
        // since its notification would only report the window's change back to it.
        if (msg->msgId == GM_DYE_SLOT_MSG_CLEAR) {
            item = 0;
            Show();
        } else if (msg->msgId == ITEM_EVENT_ITEM_LEFT) {
            const auto* r = reinterpret_cast<const uint32_t*>(w);
            // The second word of the event is the id of the item that left. Here the window does
            // not know yet, so the change goes through Set.
            if (r && item && r[1] == item) Set(0);
        }
    }
};

// ---- Preview --------------------------------------------------------------------------------

struct CDyePreview {
    FrameId frame;
    // The mix stays 0 until the window sends one, so the target first appears with dye word 0.
    uint32_t mix = 0, target = 0;

    FrameId Doll() const { return FrGetChild(frame, 0); }

    void OnCreate(FrWord w) {
        target = w ? static_cast<uint32_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
        const FrameId doll =
            FrCreate(frame, GM_DOLL_STYLE_BACKDROP | GM_DOLL_STYLE_SCALED | FRAME_STYLE_FILL_PARENT,
                     0, GmDoll, 0, nullptr);
        FrSendMsg(doll, GM_DOLL_APPEARANCE,
                  CharCliAgentGetAppearance(CharCliGetControlledAgentId()), 0);
        FrSetMouseFlags(frame, 9, 0);
        FrSubscribe(frame, ITEM_EVENT_ITEM_LEFT);
        Dress();
        ShowTarget();
    }

    // The local player's equipment, but for the target's slot.
    void Dress() {
        const uint32_t inventory = ItCliGetInventoryId();
        const uint32_t flags8 = CharCliGetFlags8();
        // The target's own slot is left bare, so that the piece worn there does not stand in the
        // way of the item being previewed.
        const uint32_t skip = target ? ItCliItemGetEquipSlot(target) : ITEM_EQUIP_NONE;
        // A record goes out for every slot, empty ones included, so a piece shown earlier is
        // replaced even where nothing is worn now.
        for (uint32_t s = 0; s < ITEM_EQUIP_SLOTS; ++s) {
            uint32_t shown = 0;
            uint32_t item = inventory ? ItCliInventoryGetEquipped(inventory, s, &shown) : 0;
            // Slots 7 and 8 are shown only while bits 0x20 and 0x80 of the character's flags are
            // set.
            if (s == skip || (s == 7 && !(flags8 & 0x20)) || (s == 8 && !(flags8 & 0x80))) item = 0;
            // The record is {item, slot, dye word}. Worn pieces keep their present dye; only the
            // target gets the mix.
            const uint32_t rec[3] = {item, s, item ? pCurrentDye(item) : 0};
            FrSendMsg(Doll(), GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
        }
    }

    // Puts the target on the doll in the mixed colour and turns the view to it. The lowest set bit
    // of the mask picks the class: mask 0x0C gives class 2 and so preset 9. Without a known target
    // the doll stays as Dress left it.
    void ShowTarget() {
        if (!target || !ItCliItemExists(target)) return;
        const uint32_t mask = ItCliItemGetEquipClassMask(target);
        uint32_t cls = 0;
        while (cls < 9 && !(mask & (1u << cls))) ++cls;
        ASSERTMSG(cls < 9, "GmDyePreview: the target has no equip class");
        if (cls >= 9) return;
        const uint32_t rec[3] = {target, cls, mix};
        FrSendMsg(Doll(), GM_DOLL_EQUIP, reinterpret_cast<FrWord>(rec), 0);
        const uint32_t mouse[3] = {1, 1, GmDyePreviewPreset(cls)};
        FrSendMsg(Doll(), GM_DOLL_MOUSE, reinterpret_cast<FrWord>(mouse), 0);
        const uint32_t focus[2] = {GmDyePreviewPreset(cls), 0};
        FrSendMsg(Doll(), GM_DOLL_FOCUS, reinterpret_cast<FrWord>(focus), 0);
    }

    void SetTarget(uint32_t item) {
        target = item;
        // The doll is dressed anew first, so the former target's slot gets its worn piece back
        // before the new target is put on.
        Dress();
        ShowTarget();
        // The window answers by recomputing, which sends the mix back and shows the target once
        // more.
        FrNotifyParent(frame, GM_DYE_PREVIEW_NOTIFY_TARGET, item, 0);
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_DRAG_QUERY) {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (d->kind == kDragItem && d->data &&
                GmDyeCanDye(*static_cast<const uint32_t*>(d->data)))
                *reinterpret_cast<uint32_t*>(d->result) = kAnswerTake;
        } else if (msg->msgId == FR_MSG_DROP) {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (d->kind == kDragItem && d->data &&
                GmDyeCanDye(*static_cast<const uint32_t*>(d->data)))
                SetTarget(*static_cast<const uint32_t*>(d->data));
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == GM_DYE_PREVIEW_MSG_MIX) {
            // Stored before ShowTarget, which puts it into the target's record.
            mix = static_cast<uint32_t>(w);
            ShowTarget();
            uint8_t rgba[4];
            // The backdrop takes the mixed colour too: {10, 20, 30, 255} is packed below as
            // 0xFF0A141E.
            GmDyeMixColor(mix, rgba);
            // GrColor bytes: B, G, R, A.
            const uint32_t rec[2] = {uint32_t(rgba[2]) | uint32_t(rgba[1]) << 8 |
                                         uint32_t(rgba[0]) << 16 | uint32_t(rgba[3]) << 24,
                                     0};
            FrSendMsg(Doll(), GM_DOLL_BACKDROP, reinterpret_cast<FrWord>(rec), 0);
        } else if (msg->msgId == ITEM_EVENT_ITEM_LEFT) {
            const auto* r = reinterpret_cast<const uint32_t*>(w);
            // With the target gone the doll goes back to the worn equipment, and the window learns
            // that nothing is left to dye.
            if (r && target && r[1] == target) SetTarget(0);
        }
    }
};

// ---- Window ---------------------------------------------------------------------------------

struct CDyeWindow {
    FrameId frame;
    uint32_t slots[GM_DYE_SLOTS] = {};
    uint32_t target = 0, mix = 0;

    void OnCreate(FrWord w) {
        // w is the address of the create parameter, which is itself the address of the pair {dye,
        // target}, hence the two steps of indirection.
        const auto* items = w ? *reinterpret_cast<const uint32_t* const*>(w) : nullptr;
        const uint32_t dye = items ? items[0] : 0;
        target = items ? items[1] : 0;
        if (dye && !ItCliItemExists(dye)) {
            LogPrintfA(kLogError, "GmDye: dye item %u unknown", dye);
        } else {
            slots[0] = dye;
        }
        // An unknown target is dropped before the preview is created, since the preview gets it as
        // its create parameter.
        if (target && !ItCliItemExists(target)) target = 0;
        const FrameId apply = FrCreate(frame, 0x8000, GM_DYE_CHILD_APPLY, UiCtlBtn, 0, u"Apply");
        CtlBtnSetText(apply, TextEncodeId(kTextApply));
        const FrameId cancel = FrCreate(frame, 0x8000, GM_DYE_CHILD_CANCEL, UiCtlBtn, 0, u"Cancel");
        CtlBtnSetText(cancel, TextEncodeId(TEXT_CANCEL));
        // Slot s becomes child 2 + s. OnSystem and SetSlot rely on this mapping to turn child ids
        // into slots and back.
        for (uint32_t s = 0; s < GM_DYE_SLOTS; ++s)
            FrCreate(frame, 0, GM_DYE_CHILD_FIRST_SLOT + s, GmDyeSlot, slots[s], kSlotNames[s]);
        FrCreate(frame, 0x440, GM_DYE_CHILD_PREVIEW, GmDyePreview, target, u"Preview");
        const FrameId warning =
            FrCreate(frame, 0, GM_DYE_CHILD_WARNING, CtlTextProc, 0, u"MixWarning");
        const uint32_t colour = kWarningColour;
        FrSendMsg(warning, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        FrSetForm(frame, u"GmView-Dye");
        // Has to come after all children are created, as it reaches the warning, the Apply button
        // and the preview by child id.
        Recompute();
    }

    void Recompute() {
        uint32_t words[GM_DYE_SLOTS];
        uint32_t single = 0, mixed = 0;
        for (uint32_t s = 0; s < GM_DYE_SLOTS; ++s) {
            words[s] = pDyeWord(slots[s]);
            const uint32_t n = pColourCount(words[s]);
            // Single means one colour, mixed means more; an empty slot is neither. Dye words 0x5
            // and 0x73 together set both, which the status check gets as one flag.
            single |= n == 1;
            mixed |= n > 1;
        }
        mix = GmDyeMixWord(words);
        const ItCliItemData* data = target ? ItCliItemGetData(target) : nullptr;
        GmDyeMixState st{target, mix, single && mixed, data ? data->flags : 0,
                         target ? pCurrentDye(target) : 0};
        // One result drives both controls: 0 enables Apply and replaces an earlier warning with
        // the empty text, any other id is shown and disables Apply.
        const uint32_t text = GmDyeStatusText(st);
        CtlTextSetText(FrGetChild(frame, GM_DYE_CHILD_WARNING),
                       TextEncodeId(text ? text : kTextNone));
        FrEnable(FrGetChild(frame, GM_DYE_CHILD_APPLY), text == 0);
        FrSendMsg(FrGetChild(frame, GM_DYE_CHILD_PREVIEW), GM_DYE_PREVIEW_MSG_MIX, mix, 0);
    }

    void Apply() {
        ASSERTMSG(target != 0, "GmDye: Apply without a target");
        // Packs the filled slots without gaps: slots {0, 7, 0, 9} become ids {7, 9} with n = 2. A
        // stack that fills two slots is listed twice.
        uint32_t ids[GM_DYE_SLOTS], n = 0;
        for (uint32_t s = 0; s < GM_DYE_SLOTS; ++s)
            if (slots[s]) ids[n++] = slots[s];
        // The state may have changed since the button was enabled: check again.
        if (!target || !n || !ItCliItemExists(target)) {
            LogPrintfA(kLogError, "GmDye: nothing to dye");
            return;
        }
        ItCliDyeItem(target, n, ids);
        char16_t name[16];
        FileMakeName(kSoundApply, name);
        UiSoundPlay(name, 0);
        // The window closes as soon as the request is made, without waiting for an answer.
        FrDestroy(frame);
    }

    void SetSlot(uint32_t s, uint32_t item) {
        if (s >= GM_DYE_SLOTS) return;
        // GmDyeSetSlot may empty other slots as well, and comparing with this copy finds them.
        // When a single dye held in slot 0 is dropped on slot 2, slot 0 becomes empty and child 2
        // gets the clear message.
        const uint32_t before[GM_DYE_SLOTS] = {slots[0], slots[1], slots[2], slots[3]};
        const uint32_t quantity = item ? ItCliItemGetQuantity(item) : 0;
        // False means the slot held this item already, so neither the children nor the mix need an
        // update.
        if (!GmDyeSetSlot(slots, s, item, quantity)) return;
        for (uint32_t o = 0; o < GM_DYE_SLOTS; ++o)
            if (o != s && before[o] && !slots[o])
                FrSendMsg(FrGetChild(frame, GM_DYE_CHILD_FIRST_SLOT + o), GM_DYE_SLOT_MSG_CLEAR, 0,
                          0);
        Recompute();
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId != FR_MSG_CHILD_NOTIFY) return;
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Code 6 comes from the buttons and is also the value of GM_DYE_SLOT_NOTIFY_ITEM, so the
        // child id has to be tested along with the code.
        if (n->childId == GM_DYE_CHILD_APPLY && n->code == 6) {
            Apply();
        } else if (n->childId == GM_DYE_CHILD_CANCEL && n->code == 6) {
            FrDestroy(frame);
        } else if (n->childId >= GM_DYE_CHILD_FIRST_SLOT &&
                   n->childId < GM_DYE_CHILD_FIRST_SLOT + GM_DYE_SLOTS &&
                   n->code == GM_DYE_SLOT_NOTIFY_ITEM) {
            SetSlot(n->childId - GM_DYE_CHILD_FIRST_SLOT, static_cast<uint32_t>(n->word1));
        } else if (n->childId == GM_DYE_CHILD_PREVIEW && n->code == GM_DYE_PREVIEW_NOTIFY_TARGET) {
            // The preview already shows the new target; the window needs it for the status check
            // and for Apply.
            target = static_cast<uint32_t>(n->word1);
            Recompute();
        }
    }
};

}  // namespace

uint32_t GmDyePreviewPreset(uint32_t equipClass) {
    ASSERTMSG(equipClass < 9, "GmDyePreview: unknown equip class");
    // A class out of range falls back to class 0, which gives preset 7.
    return kPresets[equipClass < 9 ? equipClass : 0];
}

uint32_t GmDye(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CDyeWindow>::Proc(msg, w, l);
}
uint32_t GmDyeSlot(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CDyeSlot>::Proc(msg, w, l);
}
uint32_t GmDyePreview(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CDyePreview>::Proc(msg, w, l);
}
