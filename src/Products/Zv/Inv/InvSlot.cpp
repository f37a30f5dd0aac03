/*
 * Runs one inventory slot: it shows an item, starts drags of that item, judges what is dragged
 * over it and acts on the drop. System and class messages reach CInvSlot through CtlInstance;
 * setters from the owner change its fields, and UpdateLook turns these into a look word for the
 * item image handler on the same frame. A drag query and the later drop both go through
 * InvSlotDropAnswer, whose number drives the highlight, the cursor and the action taken. Results
 * leave as parent notifications, broadcasts or item client calls. Live slots share one picture
 * sheet, taken in OnCreate and released in the destructor.
 */
#include "Products/Zv/Inv/InvSlot.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrTree.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharData.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "Products/Zv/Ui/UiIcon.h"

namespace {

// In an empty slot 15 draws nothing, while 13 and 16 are drawn even when the slot holds an item.
constexpr uint32_t kPictureNone = 15, kPictureOpenBag = 13, kPictureBehindEquipped = 16;
// Both sheets hold 20 pictures: 260 / 52 = 5 columns by 256 / 64 = 4 rows, so picture numbers run
// from 0 to 19.
constexpr uint32_t kSheetFile = 157728, kSheetFileAlt = 157726, kSheetPictures = 20;
constexpr uint32_t kAppearanceSheetField = 6;
constexpr uint32_t kFileHand = 134684, kFileRefused = 89820, kFileArrow = 8957;
constexpr uint32_t kFileAccepted = 9075, kFileApply = 9085;
constexpr uint32_t kFileSalvage = 111825, kFileSalvageRare = 265534;
constexpr uint32_t kSoundUseOn = 91622, kSoundDyed = 91632;
constexpr uint32_t kClassNone = 9;
constexpr uint32_t kTypeContainer = 3;
constexpr uint32_t kBagEquippableOnly = 4;
// Repainted with content layer 5; the empty picture lies under the item image's layers.
constexpr uint32_t kPaintLayer = 5, kLayer = 1;
constexpr float kHoverSeconds = 0.5f;

// The slot pictures, shared by the live slots; its user count is the slots alive.
UiArtListSet<1>& pSheet() {
    // Built on first use; OnCreate takes it and the destructor releases it, so the two must stay
    // paired.
    static UiArtListSet<1> s;
    return s;
}

void pFileName(uint32_t file, char16_t name[16]) { FileMakeName(file, name); }

void pPlay(uint32_t file) {
    char16_t name[16];
    pFileName(file, name);
    UiSoundPlay(name, 0);
}

// Gives 0 both for no item and for an item without data, so callers need no null check of their
// own.
uint32_t pType(uint32_t item) {
    const ItCliItemData* d = item ? ItCliItemGetData(item) : nullptr;
    return d ? d->type : 0;
}
uint32_t pDataFlags(uint32_t item) {
    const ItCliItemData* d = item ? ItCliItemGetData(item) : nullptr;
    return d ? d->flags : 0;
}

// The bag index that a container item forms, 16 when none.
uint32_t pBagOf(uint32_t item) {
    // Starting from the none value lets item 0 report no bag without a lookup.
    uint32_t bag = ITEM_BAG_NONE, count = 0;
    if (item) ItCliItemGetBagInfo(item, &bag, &count);
    return bag;
}
uint32_t pBagItems(uint32_t item) {
    uint32_t bag = ITEM_BAG_NONE, count = 0;
    ItCliItemGetBagInfo(item, &bag, &count);
    return count;
}

// Answers 0 for a refused salvage, else 11 or 12. For example, target flags 0x10000 give 12 with a
// kit of value 3 and 11 with a kit of value 6; a target that passes for materials alone, with none
// of the tested flag bits, gives 12.
uint32_t pSalvageAnswer(uint32_t target, uint32_t kit) {
    const uint32_t v = ItCliItemGetModifierValue(kit);
    const uint32_t f = pDataFlags(target), type = pType(target);
    if (f & 0x10000000) return 0;
    if (type == 29 || type == 9 || type == 31 || type == 18 || type == 3) return 0;
    if (ItCliItemGetModifier603(target) != ITEM_TYPE_NONE) return 0;
    // Materials count only for a target with a const index, a kit value other than 6 and neither
    // flag 0x100 nor 0x1000. The two checks below use this as the fallback that keeps a target
    // acceptable.
    const bool materials = ItCliItemGetConstIndex(target) != ITEM_CONST_NONE && v != 6 &&
                           !(f & 0x100) && !(f & 0x1000);
    if ((f & 0x800000) && !materials) return 0;
    // Without a bit of 0x4110000 the target has to qualify through its materials.
    if (!(f & 0x4110000) && !materials) return 0;
    if (v == 3 || (materials && !(f & 0x4110000) && !(f & 0x420000))) return 12;
    return 11;
}

}  // namespace

// Decides what a drop would do, without changing the slot, so the query and the drop can both ask.
// 0 refuses; the other answers select an action or a cursor. The candidate is nonzero only where a
// dragged item or container passed the slot's flag tests.
uint32_t InvSlotDropAnswer(uint32_t slotItem, uint32_t flags, uint32_t classMask, uint32_t kind,
                           uint32_t dragged, uint32_t* candidate) {
    *candidate = 0;
    uint32_t answer = 0;
    const uint32_t slotBag = pBagOf(slotItem);
    // A slot item that forms a bag answers 8 for these kinds unless a case below overwrites it.
    // Being nonzero, 8 lights the slot, yet Drop does nothing with it.
    if (slotBag != ITEM_BAG_NONE &&
        (kind == 5 || kind == 6 || kind == 11 || kind == 12 || kind == 13 || kind == 14))
        answer = 8;
    // Keeps an item from being used on itself or on an empty slot.
    const bool other = slotItem != 0 && slotItem != dragged;
    switch (kind) {
        case INV_DRAG_BOOK_PAGE:
            if (!slotItem) answer = 3;
            break;
        case INV_DRAG_ITEM:
            // Equipping is tested first, so an item that fits the class mask of an unlocked slot
            // gets 6 even if the slot also takes items. The candidate stays 0 on this path.
            if (ItCliItemIsEquippable(dragged) &&
                (ItCliItemGetEquipClassMask(dragged) & classMask) && !(flags & INV_SLOT_LOCKED)) {
                answer = 6;
            } else if ((flags & INV_SLOT_TAKES_ITEMS) && dragged != slotItem &&
                       (!slotItem || !(flags & INV_SLOT_NO_EQUIPPED_ON_ITEM) ||
                        ItCliItemGetEquipSlot(dragged) == ITEM_EQUIP_NONE)) {
                *candidate = dragged;
                answer = 3;
                // The answer falls back to 0 but the candidate stays set: the hover timer reads it
                // to hold back its notification for such an item.
                if (slotBag == kBagEquippableOnly && !ItCliItemIsEquippable(dragged)) answer = 0;
            }
            break;
        case INV_DRAG_CONTAINER: {
            // The content count picks the flag that must be set: an empty container needs
            // INV_SLOT_TAKES_EMPTY_BAG, one with items needs INV_SLOT_TAKES_FULL_BAG. With count 0
            // and only the second flag, the case leaves the answer as it was.
            const uint32_t held = pBagItems(dragged);
            if (dragged != slotItem && (((flags & INV_SLOT_TAKES_EMPTY_BAG) && held == 0) ||
                                        ((flags & INV_SLOT_TAKES_FULL_BAG) && held != 0))) {
                *candidate = dragged;
                answer = 3;
                if (slotBag == kBagEquippableOnly && !ItCliItemIsEquippable(dragged)) answer = 0;
            }
            break;
        }
        case INV_DRAG_USE:
            // A dragged item with flag 0x4000000 also needs flag 0x8000000 on the slot's item.
            if (other && ItCliItemCanApply(slotItem, dragged) &&
                (!(pDataFlags(dragged) & 0x4000000) || (pDataFlags(slotItem) & 0x8000000)))
                answer = 2;
            break;
        case INV_DRAG_DYE:
            if (GmDyeItemIsDyeable(slotItem)) answer = 7;
            break;
        case INV_DRAG_USE_ON_ITEM:
            if (other) answer = 13;
            break;
        case INV_DRAG_SALVAGE:
            if (other) {
                const uint32_t a = pSalvageAnswer(slotItem, dragged);
                // A refusal by the helper must not wipe out an 8 set above.
                if (a) answer = a;
            }
            break;
        default:
            break;
    }
    return answer;
}

// Packs the look into one word: bits from 0x20 upward carry the flags, and the number below them
// carries the state 0, 1, 3 or 6. For example, flags 0 with highlight 1 and picture 13 give 0x800
// + 3 = 0x803.
uint32_t InvSlotLook(uint32_t flags, uint32_t picture, uint32_t item, uint32_t highlight,
                     uint32_t marked) {
    uint32_t w = 0;
    if (flags & 0x800) w = 0x20;
    if (flags & 0x20) w |= 0x40;
    if (flags & 0x40) w |= 0x80;
    if (highlight || (flags & 0x400)) w |= 0x800;
    if ((flags & INV_SLOT_DRAGGING) || marked) w |= 0x1000;
    if (flags & 0x80) w |= 0x100;
    // A dragged or marked slot returns before the state is added, so neither dimming nor the
    // picture affects its word.
    if (w & 0x1000) return w;
    if (flags & INV_SLOT_DIMMED) return w + 6;
    if (picture == kPictureOpenBag || picture == kPictureBehindEquipped) return w + 3;
    if (item) return w;
    return picture == kPictureNone ? w : w + 1;
}

// The flags are tested in order, so 0x10000 wins over 0x100000. Without either, bit 26 (0x4000000)
// decides: set gives 3 - 1 = 2, clear gives 3.
uint32_t InvSlotApplyMode(uint32_t dataFlags) {
    if (dataFlags & 0x10000) return 0;
    if (dataFlags & 0x100000) return 1;
    return 3 - ((dataFlags >> 26) & 1);
}

uint32_t InvSlotApplySound(uint32_t v, uint32_t dataFlags) {
    // Column 2 leaves at once with the general sound, so in the switch the column is 0 or 1. For
    // example, v 5 with flags 0x100000 is column 1 and plays 144766.
    const uint32_t column = (dataFlags & 0x10000) ? 0 : (dataFlags & 0x100000) ? 1 : 2;
    if (column == 2) return 144762;
    switch (v) {
        case 2:
            return column ? 144764 : 144763;
        case 5:
            return column ? 144766 : 144765;
        case 15:
            return column ? 144768 : 144767;
        case 26:
            return column ? 144770 : 144769;
        case 27:
        case 32:
            return column ? 144772 : 144771;
        case 35:
        case 36:
            return 144770;
        default:
            return 144762;
    }
}

uint32_t InvSlotLiveCount() { return pSheet().users; }

uint32_t InvSlotSheetFile() {
    // The local player's composite picks the sheet by one field of its appearance.
    CpsCompositeInfo info{};
    // When no composite info can be had, the standard sheet is used.
    if (CpsGetCompositeInfo(nullptr, &info) &&
        CharDataAppearanceGet(kAppearanceSheetField, info.appearance) != 0)
        return kSheetFileAlt;
    return kSheetFile;
}

namespace {

struct CInvSlot {
    FrameId frame;
    uint32_t picture;
    // Where the last left press landed; moves are measured from here to tell a drag from a click.
    FrPoint press;
    // Owned duplicate of an apply drag's texture, null while there is none. EndDrag closes it, or
    // the destructor if the slot goes first.
    HHandle dragTexture;
    uint32_t classMask;
    uint32_t item;
    uint32_t flags;
    // Bit 1: the left button went down here. Bit 2: that press became a drag. Releasing the left
    // button clears both.
    uint32_t mouseBits;
    uint32_t highlight;
    uint32_t marked;
    // Written by each drag query and read when the hover timer fires.
    uint32_t candidate;

    static void ClassQuery(FrameClassInfo*) {}

    void OnCreate(FrWord) {
        // Picture 0 is a real cell of the sheet, so the slot has to start from the none value to
        // stay blank until it is given a picture.
        picture = kPictureNone;
        // 52 x 64 cells on a 260 x 256 texture, from the sheet the player's looks pick.
        const UiArtListFile sheet[1] = {
            {19, 7, 0, {52, 64}, {260, 256}, InvSlotSheetFile(), kSheetPictures}};
        pSheet().Take(sheet);
        FrSubscribe(frame, UI_ICON_EVENT_ITEM_CHANGED);
        FrSubscribe(frame, ITEM_EVENT_ITEM_LEFT);
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
        // The item image handler sits on this same frame, which is why its messages are sent to
        // the slot's own frame. It must be in place before UpdateLook sends it the first look
        // word.
        FrPushHandler(frame, GmCtlItemImageProc, 0);
        UpdateLook();
    }

    ~CInvSlot() {
        HandleCloseSafe(dragTexture);
        pSheet().Release();
    }

    // Sends the current look to the image handler and asks for a repaint, because Paint depends on
    // the same fields. Call it after changing the flags, picture, highlight or mark.
    void UpdateLook() {
        FrSendMsg(frame, GM_ITEM_IMAGE_SET_FLAGS,
                  InvSlotLook(flags, picture, item, highlight, marked), 0);
        FrInvalidate(frame);
    }

    void HoverCursor() {
        if (item) {
            char16_t name[16];
            pFileName(kFileHand, name);
            FrSetCursorImage(frame, name, FrCursorHotspot{7, 14});
        } else {
            FrClearCursor(frame);
        }
    }

    void SetHighlight(uint32_t on) {
        // Queries can repeat during one drag; an unchanged state causes no new look message or
        // repaint.
        if (highlight == on) return;
        highlight = on;
        UpdateLook();
    }

    // Draws the slot picture beneath the item image. It does nothing outside content layer 5,
    // without a loaded sheet, or while the slot is dragged, marked or dimmed.
    void Paint(const FramePaintInfo* info) {
        if (!(info->layerMask & (1u << kPaintLayer)) || !pSheet()[0]) return;
        if ((flags & INV_SLOT_DRAGGING) || marked || (flags & INV_SLOT_DIMMED)) return;
        const bool always = picture == kPictureOpenBag || picture == kPictureBehindEquipped;
        // An ordinary picture stands for an empty slot, so an item hides it; pictures 13 and 16
        // skip this test.
        if (!always && (item || picture == kPictureNone)) return;
        const float r[4] = {0, 0, info->width, info->height};
        FrContentAddImage(frame, r, pSheet()[0], picture, kLayer, nullptr);
    }

    void StartDrag() {
        const GmItemImageCreate c{42, 0, item, GM_ITEM_SOURCE_ITEM};
        // The cursor carries a 39 x 48 image of the item, held at its centre: 39 / 2 = 19.5 and 48
        // / 2 = 24.
        FrCreateCursorFrame(0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c), FrSize{39, 48},
                            FrPoint{19.5f, 24});
        flags |= INV_SLOT_DRAGGING;
        // Marks the press as used up, so further moves start no second drag and the release is not
        // reported as a click.
        mouseBits |= 2;
        UpdateLook();
        const uint32_t kind = pType(item) == kTypeContainer ? INV_DRAG_CONTAINER : INV_DRAG_ITEM;
        // The payload is the item id as one 32-bit word, the form that DragWord reads back on the
        // receiving slot.
        FrDragStart(frame, 0, 0, kind, &item, sizeof item);
    }

    // Brings the slot back to rest after a drag of either sort, then tells the parent.
    void EndDrag() {
        flags &= ~INV_SLOT_DRAGGING;
        HandleCloseSafe(dragTexture);
        // Must be null again: the next apply drag asserts it, and the destructor closes whatever
        // is still held here.
        dragTexture = nullptr;
        FrCloseCursorFrame();
        HoverCursor();
        UpdateLook();
        FrNotifyParent(frame, INV_SLOT_NOTIFY_DRAG_ENDED, 0, 0);
    }

    // Reports a point in the parent's coordinates, or in the slot's own if there is no parent. The
    // pair lives on the stack, so the pointer is good only during the notification.
    void NotifyPoint(uint32_t code, float x, float y) {
        const FrameId parent = FrGetParent(frame);
        const FrPoint p = parent ? FrMapPoint(frame, FrPoint{x, y}, parent) : FrPoint{x, y};
        const float xy[2] = {p.x, p.y};
        FrNotifyParent(frame, code, reinterpret_cast<FrWord>(xy), 0);
    }

    // Sets the cursor for a running drag from its kind and the target's answer. The kind must be
    // one of the cases here; another one, a book page included, trips the assert.
    void Feedback(uint32_t kind, uint32_t answer) {
        char16_t name[16];
        auto image = [&](uint32_t file) {
            pFileName(file, name);
            FrSetCursorImage(frame, name, FrCursorHotspot{0, 0});
        };
        auto over = [&](uint32_t file) {
            pFileName(file, name);
            FrSetCursorName(frame, name);
        };
        switch (kind) {
            case INV_DRAG_ITEM:
            case INV_DRAG_CONTAINER:
                // Here 8 counts as accepted too, so a bag shows the accepting cursor although a
                // drop on it does nothing.
                if (answer) {
                    image(kFileAccepted);
                } else {
                    image(kFileArrow);
                    over(kFileRefused);
                }
                break;
            case INV_DRAG_USE:
            case INV_DRAG_DYE:
            case INV_DRAG_USE_ON_ITEM:
            case INV_DRAG_USE_ON_WORLD:
                image(kFileApply);
                if (dragTexture) FrSetCursorId(frame, dragTexture);
                if (!answer) over(kFileRefused);
                break;
            case INV_DRAG_SALVAGE:
                if (answer == 11) {
                    image(kFileSalvageRare);
                } else {
                    image(kFileSalvage);
                    // Salvage shares one image between 8, 12 and a refusal; the refused mark is
                    // added for the last.
                    if (answer != 8 && answer != 12) over(kFileRefused);
                }
                break;
            default:
                ASSERTMSG(false, "InvSlot: feedback for a drag kind it never starts");
        }
    }

    // A drag without data yields 0, which the rest of the code treats as no item. Otherwise the
    // data must hold at least one 32-bit word.
    static uint32_t DragWord(const FrameDragMsg* d) {
        return d->data ? *static_cast<const uint32_t*>(d->data) : 0;
    }

    // Asks for the answer afresh rather than relying on the last query, with a local candidate so
    // that the timer's field is left alone.
    void Drop(const FrameDragMsg* d) {
        const uint32_t dragged = DragWord(d);
        uint32_t cand = 0;
        const uint32_t answer = InvSlotDropAnswer(item, flags, classMask, d->kind, dragged, &cand);
        // Comes before the early return, so a refused drop also loses its highlight.
        SetHighlight(0);
        if (answer == 0 || answer == 8) return;
        // The second word is 1 when modifier bit 4 was held; the parent gets it together with the
        // dragged id.
        const uint32_t split[2] = {dragged, (d->modifiers & 4) ? 1u : 0u};
        switch (d->kind) {
            case INV_DRAG_BOOK_PAGE:
                FrNotifyParent(frame, INV_SLOT_NOTIFY_PAGE_DROP, reinterpret_cast<FrWord>(d->data),
                               0);
                break;
            case INV_DRAG_ITEM:
                // The two notifications carry different words: equipping passes the item id
                // itself, the other passes a pointer to the pair.
                if (answer == 6)
                    FrNotifyParent(frame, INV_SLOT_NOTIFY_EQUIP_DROP, dragged, 0);
                else
                    FrNotifyParent(frame, INV_SLOT_NOTIFY_ITEM_DROP,
                                   reinterpret_cast<FrWord>(split), 0);
                break;
            case INV_DRAG_CONTAINER:
                FrNotifyParent(frame, INV_SLOT_NOTIFY_ITEM_DROP, reinterpret_cast<FrWord>(split),
                               0);
                break;
            case INV_DRAG_DYE:
                // Items without an equip class are dyed at once; armour opens the dye window.
                if (ItemNameTypeGetClass(pType(item)) == kClassNone) {
                    ItCliDyeItem(item, 1, &dragged);
                    pPlay(kSoundDyed);
                } else {
                    const uint32_t record[2] = {dragged, item};
                    FrBroadcast(INV_EVENT_DYE, reinterpret_cast<FrWord>(record), 0);
                }
                break;
            case INV_DRAG_USE: {
                const uint32_t f = pDataFlags(dragged);
                pPlay(InvSlotApplySound(ItCliItemGetModifier603(dragged), f));
                // Holds the mode, then the slot's item, then the dragged one. For a dragged item
                // with only flag 0x4000000 the mode is 2 and the sound above is 144762.
                const uint32_t record[4] = {0, InvSlotApplyMode(f), item, dragged};
                FrBroadcast(INV_EVENT_APPLY, reinterpret_cast<FrWord>(record), 0);
                break;
            }
            case INV_DRAG_USE_ON_ITEM:
                ItCliItemUseOn(dragged, item);
                pPlay(kSoundUseOn);
                break;
            case INV_DRAG_SALVAGE: {
                const uint32_t record[2] = {item, dragged};
                // Listeners receive the target and the kit before the salvage itself is started.
                FrBroadcast(INV_EVENT_SALVAGE, reinterpret_cast<FrWord>(record), 0);
                ItCliSalvageStart(dragged, ItCliItemGetOwner(item), item);
                pPlay(kSoundUseOn);
                break;
            }
            default:
                break;
        }
    }

    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT:
                Paint(reinterpret_cast<const FramePaintInfo*>(w));
                break;
            case FR_MSG_MOUSE_DOWN: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (m->button != 0) break;
                // A double click is reported on the press and does not set bit 1, so its release
                // adds no single click.
                if (m->dbl) {
                    if (item) NotifyPoint(INV_SLOT_NOTIFY_DOUBLE_CLICK, m->x, m->y);
                } else {
                    press = FrPoint{m->x, m->y};
                    mouseBits |= 1;
                }
                break;
            }
            case FR_MSG_MOUSE_MOVE: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (!(mouseBits & 1) || (mouseBits & 2)) break;
                const float dx = m->x - press.x, dy = m->y - press.y;
                // Compares squared lengths, which avoids a square root. An empty or locked slot
                // never gets past this test, however far the mouse moves.
                if (dx * dx + dy * dy >= INV_SLOT_DRAG_DISTANCE2 && item &&
                    !(flags & INV_SLOT_LOCKED))
                    StartDrag();
                break;
            }
            case FR_MSG_MOUSE_UP: {
                const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
                if (m->button != 0) break;
                // A click needs the press and the release on this slot with no drag in between.
                if (m->over && (mouseBits & 1) && !(mouseBits & 2))
                    NotifyPoint(INV_SLOT_NOTIFY_CLICK, m->x, m->y);
                mouseBits = 0;
                break;
            }
            case FR_MSG_DRAG_OVER:
                // A nonzero word means the drag has come over the slot and starts the half-second
                // wait; zero means it left, which stops the wait and the highlight.
                if (w) {
                    FrSetTimer(frame, 0, kHoverSeconds);
                } else {
                    FrKillTimer(frame, 0);
                    SetHighlight(0);
                }
                break;
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // In a query the result field holds the address to write the answer to; in
                // FR_MSG_DRAG_MOVE the same field holds the answer itself.
                const uint32_t answer =
                    InvSlotDropAnswer(item, flags, classMask, d->kind, DragWord(d), &candidate);
                *reinterpret_cast<uint32_t*>(d->result) = answer;
                SetHighlight(answer ? 1 : 0);
                break;
            }
            case FR_MSG_DROP:
                Drop(reinterpret_cast<const FrameDragMsg*>(w));
                break;
            case FR_MSG_DRAG_MOVE: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                Feedback(d->kind, static_cast<uint32_t>(d->result));
                break;
            }
            case FR_MSG_DRAG_END:
                EndDrag();
                break;
            case FR_MSG_TIMER: {
                // Stopping the timer first makes the hover a single event for each time it is set.
                FrKillTimer(frame, 0);
                // Over bag 4, a candidate that cannot be equipped gives no hover notification.
                if (pBagOf(item) == kBagEquippableOnly && candidate &&
                    !ItCliItemIsEquippable(candidate))
                    break;
                FrNotifyParent(frame, INV_SLOT_NOTIFY_HOVER, item, 0);
                break;
            }
            default:
                break;
        }
    }

    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            // Starts a sticky drag on the owner's request instead of from a mouse move. The kind
            // comes from the caller and has to be one that Feedback handles.
            case INV_SLOT_APPLY_DRAG: {
                const auto* a = reinterpret_cast<const InvSlotApplyDrag*>(w);
                ASSERTMSG(dragTexture == nullptr, "InvSlot: an apply drag over another");
                // Duplicating gives the slot a handle of its own to close, whatever the sender
                // does with the original.
                dragTexture =
                    a->texture ? HandleDuplicate(reinterpret_cast<HHandle>(a->texture)) : nullptr;
                flags |= INV_SLOT_DRAGGING;
                UpdateLook();
                FrDragStart(frame, 0, FR_DRAG_STICKY, a->kind, &item, sizeof item);
                break;
            }
            case INV_SLOT_SET_PICTURE:
                ASSERTMSG(pSheet().users > 0, "InvSlot: a picture before the slot sheet");
                picture = static_cast<uint32_t>(w);
                UpdateLook();
                break;
            case INV_SLOT_SET_CLASS_MASK:
                classMask = static_cast<uint32_t>(w);
                break;
            case INV_SLOT_SET_FLAGS:
                // The word is replaced whole, the dragging bit included, so a sender that changes
                // one flag must pass the others along.
                if (flags != static_cast<uint32_t>(w)) {
                    flags = static_cast<uint32_t>(w);
                    UpdateLook();
                }
                break;
            case INV_SLOT_SET_KEY:
                FrSendMsg(frame, GM_ITEM_IMAGE_SET_KEY, w, 0);
                break;
            case INV_SLOT_SET_ITEM:
                // Setting the same item again is ignored, which keeps its mark; a different item
                // starts unmarked.
                if (item != static_cast<uint32_t>(w)) {
                    item = static_cast<uint32_t>(w);
                    const GmItemImageItem shown{0, item, GM_ITEM_SOURCE_ITEM};
                    FrSendMsg(frame, GM_ITEM_IMAGE_SET_ITEM, reinterpret_cast<FrWord>(&shown), 0);
                    marked = 0;
                    FrInvalidate(frame);
                    HoverCursor();
                }
                break;
            case INV_SLOT_SET_MARKED:
                marked = w ? 1 : 0;
                UpdateLook();
                break;
            case UI_ICON_EVENT_ITEM_CHANGED:
                if (w && *reinterpret_cast<const uint32_t*>(w) == item) FrInvalidate(frame);
                break;
            case ITEM_EVENT_ITEM_LEFT: {
                const auto* r = reinterpret_cast<const uint32_t*>(w);
                // The second word of the record is the item id. If the item being dragged from
                // here has left, the slot is put to rest first and then the drag is cancelled.
                if (r && r[1] == item && (flags & INV_SLOT_DRAGGING)) {
                    EndDrag();
                    FrCancelDrag();
                }
                break;
            }
            default:
                break;
        }
    }
};

}  // namespace

uint32_t InvSlot(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CInvSlot>::Proc(msg, w, l);
}
