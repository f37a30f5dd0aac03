// The scroll books' cipher page and its item slot.
#include "Products/Zv/Bk/BkTocCipher.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkCollection.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkToc.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "client/game/ItCli.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Shows the cipher page, where the player matches a pending item to a page of the book. The
// pending item is not stored here: the slot asks the page with code 7, the page asks its own
// parent with code 9, and the answer comes back through a pointer. Fill lists the pages whose item
// type the pending item has and gives one of them to the slot, which shows its picture and lets
// the item be dragged out. Clicks on entries go up with their page number, and a drag that was
// taken goes up as code 10.
constexpr uint32_t kBkCipherGetPage = 0x7FFFFF30;
// The first two serve the same case, a drag that has no taker: one as the cursor's image, the
// other as its name.
constexpr uint32_t kBkCipherRefused = 8957, kBkCipherRefused2 = 89820, kBkCipherAccepted = 9075;

// The pending item as the parent answers notification code with a result
// word preset to 0; 0 and 0xFFFFFFFF both mean none.
uint32_t pBkCipherAsk(FrameId frame, uint32_t code) {
    uint32_t result = 0;
    FrNotifyParent(frame, code, reinterpret_cast<FrWord>(&result), 0);
    // Folding 0 into BK_PENDING_NONE leaves callers a single value to test, also when the parent
    // gave no answer.
    return result == 0 ? BK_PENDING_NONE : result;
}

// FrSetCursorImage is given a file name, not an id, so the name is made in a local buffer first.
// The hotspot is the image's origin.
void pBkCipherCursor(FrameId frame, uint32_t file) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    FrSetCursorImage(frame, name, FrCursorHotspot{0, 0});
}

// The slot with the picture of the chosen page, and the place from which the pending item is
// dragged. A press arms holding, a far enough move starts the drag, and a release or the start of
// the drag disarms it.
struct CBkCipherSlot {
    FrameId frame;
    float grabX = 0, grabY = 0;
    uint32_t holding = 0;
    uint32_t page = 0;

    void OnCreate(FrWord) {
        // The picture gets no mouse flags, because presses and moves are handled by the slot frame
        // itself.
        FrSetMouseFlags(FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, 0, BkPicture, 0, nullptr), 0,
                        ~0u);
    }
    void Show(uint32_t n) {
        // Stored before the range check, so BkCipherSlotPage reports the number given even when no
        // picture can be shown for it.
        page = n;
        const FrameId picture = FrGetChild(frame, 0);
        // A book without entries has no page picture to show.
        if (n == 0 || n >= BkContextGet()->pageCount) {
            FrShow(picture, 0);
            return;
        }
        BkPageInfo info;
        BkUtilGetPageInfo(n, &info);
        const uint32_t pending = pBkCipherAsk(frame, 7);
        // The picture is grey and half transparent only when the page is missing and no item is
        // pending. A pending item shows it in full, as does a page already in the book.
        const uint32_t greyed = !info.present && pending == BK_PENDING_NONE ? 1 : 0;
        FrShow(picture, info.entry->picture ? 1 : 0);
        if (!info.entry->picture) return;
        BkPictureSet(picture, (info.entry->flags & BK_ENTRY_MODEL_PICTURE) ? 0 : 1,
                     info.entry->picture, 0, greyed);
        FrSetAlpha(picture, greyed ? 0.5f : 1.0f);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        // The word is cast ahead of the switch but read as mouse data in the mouse cases alone;
        // the other messages carry different structures in it.
        const auto* mouse = reinterpret_cast<const FrameMouseMsg*>(w);
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                // The slot's background goes into the layer of bit 1, whereas the page corners use
                // bit 2. Without the material nothing is drawn and no handle is taken.
                if (!(info->layerMask & 1u) || !BkArtHasMaterial(BK_ART_CIPHER_SLOT)) break;
                const HHandle m = BkArtGetMaterial(BK_ART_CIPHER_SLOT);
                const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
                FrContentAddQuad(frame, info->frameRect, m, uvSize, uvOrigin, 0, nullptr);
                HandleClose(m);
                break;
            }
            case FR_MSG_MOUSE_DOWN:
                // A press with no pending item does not arm the slot, so the moves after it cost
                // no more than a test of holding.
                if (mouse->button == 0 && pBkCipherAsk(frame, 7) != BK_PENDING_NONE) {
                    grabX = mouse->x;
                    grabY = mouse->y;
                    holding = 1;
                }
                break;
            case FR_MSG_MOUSE_MOVE: {
                if (!holding) break;
                const float dx = mouse->x - grabX, dy = mouse->y - grabY;
                // Compares squared lengths, so the drag starts 3 units from the press: a move of 2
                // and 2 gives 8 and is ignored, a move of 3 and 0 gives 9 and starts it.
                if (dx * dx + dy * dy < 9) break;
                // Cleared before anything else happens, so one press can start at most one drag.
                holding = 0;
                // The item is asked for again because it may have changed or gone since the press.
                const uint32_t item = pBkCipherAsk(frame, 7);
                if (item == BK_PENDING_NONE) break;
                const GmItemImageCreate c{10, 0, item, 0};
                // The offset is half of the 39 by 48 size, which centres the item's image on the
                // pointer.
                FrCreateCursorFrame(0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c),
                                    FrSize{39, 48}, FrPoint{19.5f, 24});
                FrDragStart(frame, 0, 0, BK_DRAG_ITEM, &item, sizeof item);
                break;
            }
            case FR_MSG_DRAG_MOVE: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                if (d->kind != BK_DRAG_ITEM) break;
                // A result of 0 means that nothing under the pointer takes the item, and the
                // cursor shows this while the drag goes on.
                if (d->result == 0) {
                    pBkCipherCursor(frame, kBkCipherRefused);
                    char16_t name[8] = {};
                    FileMakeName(FileId(kBkCipherRefused2), name);
                    FrSetCursorName(frame, name);
                } else {
                    pBkCipherCursor(frame, kBkCipherAccepted);
                }
                break;
            }
            case FR_MSG_DRAG_END: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                // The parent hears of the drag only if something took the item. The cursor frame
                // made at the start and the cursor set during the moves are removed either way, so
                // a refused drag leaves nothing behind.
                if (d->result != 0) FrNotifyParent(frame, 6, 0, 0);
                FrCursorCloseFrame();
                FrClearCursor(frame);
                break;
            }
            case FR_MSG_MOUSE_UP:
                // Without this, a press and release without a drag would leave the slot armed, and
                // a later move would start one with no button held.
                if (mouse->button == 0) holding = 0;
                break;
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrameRect r{0, 0, m->clientWidth, m->clientHeight};
                // The picture has a fixed 52 by 64 size. In a slot of the measured 64 by 64 it
                // fills the height and leaves 6 units on each side.
                MarginsConstraint c{MARGINS_FIXED_WIDTH | MARGINS_FIXED_HEIGHT, 52, 64, 0, 0, 0, 0};
                MarginsPlace(FrGetChild(frame, 0), MARGINS_CENTRE, &r, &c);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 64;
                m->size[1] = 64;
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_CIPHER_SLOT_SHOW) Show(static_cast<uint32_t>(w));
        // The query's word is the address that receives the page number; BkCipherSlotPage is the
        // sender.
        if (msg->msgId == kBkCipherGetPage) *reinterpret_cast<uint32_t*>(w) = page;
    }
};

// The page around the slot: name, slot, text and a list of matching pages. It stands between the
// slot and the parent, passing questions up and answers down.
struct CBkCipherPage {
    FrameId frame;
    uint32_t side = 2;

    static void ClassQuery(FrameClassInfo* info) { *info->baseProc = BkPageBase; }
    void OnCreate(FrWord) {
        CtlTextSetText(FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, BK_CIPHER_CHILD_NAME, BkText14,
                                0, nullptr),
                       TextEncodeId(BK_TEXT_CONTENTS));
        FrCreate(frame, 0x500, BK_CIPHER_CHILD_DIVIDER, UiCtlDivider, 0, nullptr);
        CtlTextMlSetText(FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, BK_CIPHER_CHILD_LABEL,
                                  BkTextMl, 0, nullptr),
                         TextEncodeId(BK_TEXT_CIPHER_LABEL));
        FrCreate(frame, 0, BK_CIPHER_CHILD_TEXT, BkTextMl, 0, nullptr);
        FrCreate(frame, FRAME_STYLE_RELAYOUT_PARENT, BK_CIPHER_CHILD_SLOT, BkCipherSlot, 0,
                 nullptr);
        const FrameId list = BkViewCreate(frame, 0x8100, BK_CIPHER_CHILD_LIST, CtlFrameListProc);
        FrSetMouseFlags(list, 0, ~0u);
        FrSetMouseFlags(FrGetChild(frame, BK_CIPHER_CHILD_LIST), 0, ~0u);
        FrSetMouseFlags(frame, 0, ~0u);
    }
    void Fill(const BkTocRange* r) {
        side = r->side;
        const FrameId list = BkCipherList(frame);
        CtlSend64(list);
        const uint32_t pending = pBkCipherAsk(frame, 9);
        ASSERTMSG(r->first < r->end, "BkTocCipher: empty page range");
        const uint32_t count = BkContextGet()->pageCount;
        // Both ends are limited to the page count. With 5 pages and a first page of 7, the loop
        // does not run and slotPage stays 5, which the slot treats as having no picture.
        uint32_t slotPage = std::min(r->first, count);
        for (uint32_t n = std::min(r->first, count); n < std::min(r->end + 1, count); ++n) {
            const BkEntry* e = BkUtilGetEntry(n);
            // With no item pending every page is skipped, so the list gets no entries and slotPage
            // stays at the first page.
            if (!e || pending == BK_PENDING_NONE || e->pageItemType == BK_NO_PAGE_ITEM) continue;
            bool listed = false;
            // Goes through the items of the page's type, each search continuing after the previous
            // id, until the pending one turns up or 0 ends the search. With items 12 and 15 of
            // that type and 15 pending, the second step matches.
            for (uint32_t id = ItCliFindItemByType(e->pageItemType, 0); id && !listed;
                 id = ItCliFindItemByType(e->pageItemType, id))
                listed = id == pending;
            if (!listed) continue;
            // The page number is the entry's child id, which is how a later click tells which page
            // was meant.
            FrSendMsg(CtlQuery65Args4(list, 0, n, BkTocEntry, 0), BK_TOC_ENTRY_SHOW, n, 0);
            // If several pages match, the last one listed ends up in the slot.
            slotPage = n;
        }
        // While handling this the slot asks back with code 7, so this page's OnSystem runs again
        // inside Fill and passes the question up.
        FrSendMsg(FrGetChild(frame, BK_CIPHER_CHILD_SLOT), BK_CIPHER_SLOT_SHOW, slotPage, 0);
        const FrameId text = FrGetChild(frame, BK_CIPHER_CHILD_TEXT);
        if (pending == BK_PENDING_NONE) {
            CtlTextMlSetText(text, TextEncodeId(BK_TEXT_CIPHER_HELP));
            // The label stands directly above the list, and without a pending item there is
            // nothing to list.
            FrShow(FrGetChild(frame, BK_CIPHER_CHILD_LABEL), 0);
        } else {
            BkPageRecord rec;
            BkUtilGetPageRecord(slotPage, &rec);
            const EncodedText extra = rec.text[BK_TEXT_EXTRA];
            // Pages without an extra text hide the control, so the text of an earlier page does
            // not remain.
            FrShow(text, extra ? 1 : 0);
            if (extra) CtlTextMlSetText(text, extra);
            FrShow(FrGetChild(frame, BK_CIPHER_CHILD_LABEL), 1);
        }
        FrSendMsg(frame, BK_PAGE_SET_STYLE, side, 0);
        BkTextSet(FrGetChild(frame, BK_CIPHER_CHILD_NAME), BkUtilGetItemName());
        FrInvalidateLayout(frame);
    }
    void Layout(FrWord w) {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        const float half = FrGetFontHeight(frame) / 2;
        // A hidden child takes no room, but the insets between the calls still apply, so the gaps
        // around it remain.
        auto place = [&](uint32_t id, uint32_t flags) {
            const FrameId f = FrGetChild(frame, id);
            if (f && FrIsShown(f)) MarginsPlace(f, flags, &r, nullptr);
        };
        place(BK_CIPHER_CHILD_NAME, 304);
        place(BK_CIPHER_CHILD_DIVIDER, 304);
        MarginsInset(MARGINS_TOP, &r, half);
        place(BK_CIPHER_CHILD_SLOT, 274);
        MarginsInset(MARGINS_TOP, &r, half);
        // From here on text, label and list share a narrower area: with a width of 300, taking 20
        // on the left and 10 on the right leaves 270.
        MarginsInset(MARGINS_BOTTOM, &r, 32);
        MarginsInset(MARGINS_LEFT, &r, 20);
        MarginsInset(MARGINS_RIGHT, &r, 10);
        place(BK_CIPHER_CHILD_TEXT, 304);
        MarginsInset(MARGINS_TOP, &r, half);
        place(BK_CIPHER_CHILD_LABEL, 276);
        MarginsInset(MARGINS_TOP, &r, half);
        place(BK_CIPHER_CHILD_LIST, 48);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        switch (msg->msgId) {
            case FR_MSG_PAINT: {
                const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
                // Painting may happen without a context, in which case the book is treated as not
                // being a scroll and side alone decides. Scroll books have no corner on this page.
                const bool scroll = BkContextExists() && BkContextGet()->kind == BK_KIND_SCROLL;
                if ((info->layerMask & 2u) && !scroll && side == 1)
                    BkArtDrawCorner(frame, 0, info->frameRect);
                break;
            }
            case FR_MSG_LAYOUT:
                Layout(w);
                break;
            case FR_MSG_CHILD_NOTIFY: {
                const auto* n = reinterpret_cast<const FrameNotify*>(w);
                if (n->childId == BK_CIPHER_CHILD_SLOT && n->code == 7 && n->word1) {
                    // Preset to 0, so if the parent does not answer, the slot receives 0 and reads
                    // it as no pending item.
                    uint32_t answer = 0;
                    FrNotifyParent(frame, 9, reinterpret_cast<FrWord>(&answer), 0);
                    *reinterpret_cast<uint32_t*>(n->word1) = answer;
                } else if (n->childId == BK_CIPHER_CHILD_SLOT && n->code == 6) {
                    FrNotifyParent(frame, 10, 0, 0);
                } else if (n->childId == BK_CIPHER_CHILD_LIST && n->code == 6 && n->word1) {
                    const auto* inner = reinterpret_cast<const CtlFrameListItemNotify*>(n->word1);
                    // Entries use the same two codes as in the contents columns, 6 for add and 7
                    // for the title, so a parent can treat both kinds of page alike.
                    if (inner->code == 6 || inner->code == 7)
                        FrNotifyParent(frame, inner->code, inner->childId, 0);
                }
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        // The range arrives as a pointer, and a zero word is ignored because Fill reads it at
        // once.
        if (msg->msgId == BK_CIPHER_FILL && w) Fill(reinterpret_cast<const BkTocRange*>(w));
    }
};

}  // namespace

uint32_t BkCipherPage(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkCipherPage>::Proc(msg, w, l);
}
uint32_t BkCipherSlot(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkCipherSlot>::Proc(msg, w, l);
}
uint32_t BkCipherSlotPage(FrameId slot) {
    // Starts at 0, so a slot that does not answer gives the same result as one that has not been
    // shown a page.
    uint32_t page = 0;
    FrSendMsg(slot, kBkCipherGetPage, reinterpret_cast<FrWord>(&page), 0);
    return page;
}
// As in the contents column, the child is the view and the entries live in its content.
FrameId BkCipherList(FrameId page) { return BkViewContent(FrGetChild(page, BK_CIPHER_CHILD_LIST)); }
