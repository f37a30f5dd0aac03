// The page collection, its grid and its page slots.
#include "Products/Zv/Bk/BkCollection.h"

#include <cmath>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/frame/CtlInstance.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/graphics/GrTex2d.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiTip.h"
#include "Products/Zv/Bk/BkArt.h"
#include "Products/Zv/Bk/BkContext.h"
#include "Products/Zv/Bk/BkPage.h"
#include "Products/Zv/Bk/BkUtil.h"
#include "client/game/ItemText.h"
#include "Engine/frame/FrFrame.h"

namespace {

// Shows the book's pages as a grid of picture slots and lets pages be dragged in and out. The
// window holds a background and a grid, and the grid holds a list with one slot per page. Messages
// 64 to 66 to the window make the grid clear that list, create the slots again and tell each its
// page number. Page data is read through BkUtil and the shared BkContext record, which must exist
// by then. A drop changes nothing here: the window only notifies its parent, and the slots follow
// at the next rebuild.
constexpr uint32_t kBkCollBackground = 332773, kBkCollSlotImage = 332775;
constexpr uint32_t kBkCollCursorRefused = 8957, kBkCollCursorRefused2 = 89820,
                   kBkCollCursorAccepted = 9075;

// An image of the collection: made like an art material with stage value 18.
void pBkCollImage(FrameId img, uint32_t file, const float size[2], const float part[2]) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    const HHandle texture = GrTextureCreateFromFile(name, 48);
    const float origin[2] = {0, 0};
    // Without a texture the image frame simply keeps no picture, and there is no handle to close
    // yet.
    if (!texture) return;
    const HHandle m = BkArtMaterialOver(texture, 18);
    // Both handles are owned here: the texture is closed once the material is made, the material
    // once the image has been given it.
    HandleClose(texture);
    CtlImgSetImage(img, m, size, part, origin);
    if (m) HandleClose(m);
}

// The slot's own cursor while it is the drag's source.
void pBkCollCursor(FrameId slot, uint32_t file) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    FrSetCursorImage(slot, name, FrCursorHotspot{0, 0});
}

uint32_t pBkCollPageCount() { return BkContextGet()->pageCount; }

struct CBkCollectionSlot {
    FrameId frame;
    // The press point, meaningful only while holding is 1.
    float grabX = 0, grabY = 0;
    // 1 between a press on a removable page and either the start of the drag or the release.
    uint32_t holding = 0;
    // A page number counted from 1. The start value means no page yet, and Removable tests for it
    // before asking about the page.
    uint32_t page = 0xFFFFFFFFu;

    void OnCreate(FrWord) {
        const FrameId img =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, BK_SLOT_CHILD_FRAME, CtlImgProc, 0, nullptr);
        FrSetZOrder(img, 0);
        // Mouse flags are cleared on both children, so that the slot itself handles the press and
        // the moves of a drag.
        FrSetMouseFlags(img, 0, ~0u);
        const float size[2] = {64, 64}, part[2] = {1, 1};
        pBkCollImage(img, kBkCollSlotImage, size, part);
        const FrameId pic = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, BK_SLOT_CHILD_PICTURE,
                                     BkPicture, 0, nullptr);
        FrSetZOrder(pic, 1);
        FrSetMouseFlags(pic, 0, ~0u);
    }
    // Static because it serves two frames: the slot's own picture and the picture carried by the
    // drag cursor. A page without an entry falls back to picture 0.
    static void ShowPicture(FrameId picture, const BkPageInfo& info) {
        const uint32_t flags = info.entry ? info.entry->flags : 0;
        BkPictureSet(picture, (flags & BK_ENTRY_MODEL_PICTURE) ? 0 : 1,
                     info.entry ? info.entry->picture : 0, 0, info.present ? 0 : 1);
        FrSetAlpha(picture, info.present ? 1.0f : 0.5f);
    }
    // The tip is chosen in order: the title of a present page, the text of an item held for a
    // missing page, the tip of the held item itself, then none. The last case clears the tip,
    // since an earlier call may have set one.
    void Show(uint32_t n) {
        page = n;
        BkPageInfo info;
        BkUtilGetPageInfo(n, &info);
        ShowPicture(FrGetChild(frame, BK_SLOT_CHILD_PICTURE), info);
        ConstEncodedText text = nullptr;
        if (info.present)
            text = info.record.text[BK_TEXT_TITLE];
        else if (info.heldItem)
            ItCliItemGetTexts(info.heldItem, 0, 0, 0, &text, nullptr);
        if (text) {
            // The size is in bytes and counts the terminator: a text of 5 characters gives (5 + 1)
            // * 2 = 12.
            FrSetTip(frame, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
        } else if (info.heldItem) {
            const GmTipItemRecord r{info.heldItem, 255};
            FrSetTip(frame, 0, GmTipItem, &r, sizeof r);
        } else {
            FrClearTip(frame);
        }
    }
    bool Removable() const {
        if (page == 0xFFFFFFFFu || !BkUtilIsPagePresent(page)) return false;
        const BkEntry* e = BkUtilGetEntry(page);
        // The entry can be null even for a present page, so it is tested before its flags are
        // read.
        return e && (e->flags & BK_ENTRY_REMOVABLE);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        // Converted for all messages but read only in the mouse cases; in the others w points to a
        // different record.
        const auto* mouse = reinterpret_cast<const FrameMouseMsg*>(w);
        switch (msg->msgId) {
            case FR_MSG_MOUSE_DOWN:
                // The press only arms the drag. Pages that may not be removed never set holding,
                // so later moves over them do nothing.
                if (mouse->button == 0 && Removable()) {
                    grabX = mouse->x;
                    grabY = mouse->y;
                    holding = 1;
                }
                break;
            case FR_MSG_MOUSE_MOVE: {
                // Presence is asked again because the page can leave the book between the press
                // and the move.
                if (!holding || !BkUtilIsPagePresent(page)) break;
                const float dx = mouse->x - grabX, dy = mouse->y - grabY;
                // The drag starts 3 units from the press point, compared as squares: a move of 2
                // and 2 gives 8 and waits, one of 3 and 0 gives 9 and starts.
                if (dx * dx + dy * dy < 9) break;
                // Cleared before the drag starts, so further moves cannot start a second one.
                holding = 0;
                BkPageInfo info;
                BkUtilGetPageInfo(page, &info);
                const FrameId cursor =
                    FrCreateCursorFrame(0, BkPicture, 0, FrSize{64, 64}, FrPoint{32, 32});
                // The cursor frame is only decoration: if it cannot be made, the drag still goes
                // ahead.
                if (cursor) ShowPicture(cursor, info);
                // The drag data counts pages from 0 while the slot counts from 1, so slot page 3
                // travels as index 2.
                const BkPageDrag data{BkContextGet()->item, page - 1};
                FrDragStart(frame, 0, 0, BK_DRAG_PAGE, &data, sizeof data);
                break;
            }
            case FR_MSG_DRAG_MOVE: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                if (d->kind != BK_DRAG_PAGE) break;
                // Here result is read as a plain value, 0 for refused. In FR_MSG_DRAG_QUERY the
                // same field holds the address to write the answer to.
                if (d->result == 0) {
                    pBkCollCursor(frame, kBkCollCursorRefused);
                    char16_t name[8] = {};
                    FileMakeName(FileId(kBkCollCursorRefused2), name);
                    FrSetCursorName(frame, name);
                } else {
                    pBkCollCursor(frame, kBkCollCursorAccepted);
                }
                break;
            }
            case FR_MSG_DRAG_END:
                // Undoes both parts of the drag's look: the picture frame made at its start and
                // the cursor set on the slot during the moves.
                FrCursorCloseFrame();
                FrClearCursor(frame);
                break;
            case FR_MSG_MOUSE_UP:
                // A release before the 3 unit threshold disarms the drag, so a plain click leaves
                // the page where it is.
                if (mouse->button == 0) holding = 0;
                break;
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrameRect r{0, 0, m->clientWidth, m->clientHeight};
                MarginsPlace(FrGetChild(frame, BK_SLOT_CHILD_FRAME), 96, &r, nullptr);
                const FrameId pic = FrGetChild(frame, BK_SLOT_CHILD_PICTURE);
                // A hidden picture is left unplaced.
                if (FrIsShown(pic)) MarginsPlace(pic, 2, &r, nullptr);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                // A fixed size for each slot, which lets BkCollectionMeasure and
                // BkCollectionLayout measure the first one and use it for all.
                m->size[0] = 64;
                m->size[1] = 64;
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == BK_COLL_SHOW) Show(static_cast<uint32_t>(w));
    }
};

struct CBkCollectionGrid {
    FrameId frame;
    void OnCreate(FrWord) {
        const FrameId list =
            FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, 0, CtlFrameListProc, 0, nullptr);
        // The list leaves its arrangement to these two functions, which have to agree on three
        // slots to a row.
        CtlSend76W(list, reinterpret_cast<FrWord>(&BkCollectionLayout));
        FrSendMsg(list, CTLFRAMELIST_SETMEASUREPROC, reinterpret_cast<FrWord>(&BkCollectionMeasure),
                  0);
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord) {
        if (msg->msgId == FR_MSG_MEASURE) {
            CtlMeasureAsChild0(frame, reinterpret_cast<const FrameMeasureMsg*>(w));
        } else if (msg->msgId == FR_MSG_LAYOUT) {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            FrSetPosition(FrGetChild(frame, 0), FrPoint{0, 0},
                          FrSize{m->clientWidth, m->clientHeight});
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        if (msg->msgId != BK_COLL_SHOW) return;
        const FrameId list = FrGetChild(frame, 0);
        // Clearing first makes the message repeatable; without it each refresh would add the slots
        // a second time.
        FrSendMsg(list, CTLFRAMELIST_CLEAR, 0, 0);
        // Starts at 1 because page 0 is the contents page: a count of 10 gives slots for pages 1
        // to 9.
        for (uint32_t n = 1; n < pBkCollPageCount(); ++n)
            FrSendMsg(CtlQuery65Args4(list, 0x300, n, BkCollectionSlot, 0), BK_COLL_SHOW, n, 0);
        // The number of rows may have changed, and with it the size the grid asks for.
        FrInvalidateLayout(frame);
    }
};

struct CBkCollection {
    FrameId frame;
    static void ClassQuery(FrameClassInfo* info) { CtlClassInfoTopLevel(info); }
    void OnCreate(FrWord) {
        // The art comes before the background, whose material is made through BkArtMaterialOver.
        BkArtCreate(BK_KIND_COLLECTION);
        const FrameId bg = FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, BK_COLL_CHILD_BACKGROUND,
                                    CtlImgProc, 0, nullptr);
        // Only half of the 512 height is shown, 256, which matches the 256 x 256 this window
        // measures.
        const float size[2] = {256, 512}, part[2] = {1, 0.5f};
        pBkCollImage(bg, kBkCollBackground, size, part);
        FrCreate(frame, FRAME_STYLE_LAYOUT_PARENT, BK_COLL_CHILD_GRID, BkCollectionGrid, 0,
                 nullptr);
        FrPushHandler(frame, UiCtlDlg, 65);
        FrSetMouseFlags(frame, FR_MOUSE_DROP_TARGET, 0);
    }
    // Returns the page that a dragged item would fill, or BK_PAGE_NONE. A page dragged out of a
    // slot has another drag kind, so dropping it back on this window does nothing.
    static uint32_t DroppedPage(const FrameDragMsg* d) {
        // An item drag carries a copy of the item id.
        if (d->kind != BK_DRAG_ITEM || !d->data) return BK_PAGE_NONE;
        return BkUtilGetItemPage(*static_cast<const uint32_t*>(d->data));
    }
    void OnSystem(FrameMsg* msg, FrWord w, FrWord l) {
        switch (msg->msgId) {
            case FR_MSG_CLOSE_QUERY:
                if (l) *reinterpret_cast<uint32_t*>(l) = 1;
                // The window does not close itself: CBkMain receives code 6 and closes the whole
                // book window.
                FrNotifyParent(frame, 6, 0, 0);
                break;
            case FR_MSG_DRAG_QUERY: {
                const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
                const uint32_t page = DroppedPage(d);
                // Only a page the book has and still misses is accepted; for a present page the
                // answer is 0.
                if (d->result)
                    *reinterpret_cast<uint32_t*>(d->result) =
                        page != BK_PAGE_NONE && !BkUtilIsPagePresent(page) ? BK_COLL_ACCEPT : 0;
                break;
            }
            case FR_MSG_DROP: {
                const uint32_t page = DroppedPage(reinterpret_cast<const FrameDragMsg*>(w));
                // Only the page number is passed on. CBkMain looks up the held item for it and
                // sends the request.
                if (page != BK_PAGE_NONE) FrNotifyParent(frame, 9, page, 0);
                break;
            }
            case FR_MSG_LAYOUT: {
                const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
                FrameRect r{0, 0, m->clientWidth, m->clientHeight};
                MarginsPlace(FrGetChild(frame, BK_COLL_CHILD_BACKGROUND), 96, &r, nullptr);
                MarginsPlace(FrGetChild(frame, BK_COLL_CHILD_GRID), 2, &r, nullptr);
                break;
            }
            case FR_MSG_MEASURE: {
                const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
                m->size[0] = 256;
                m->size[1] = 256;
                break;
            }
            default:
                break;
        }
    }
    void OnClassMsg(FrameMsg* msg, FrWord, FrWord) {
        // This 64 is BkMainOpen's message for opening a book. It has the same number as
        // BK_COLL_SHOW, which goes to the grid and the slots instead.
        if (msg->msgId == 64) {
            const EncodedText name = BkUtilGetItemName();
            if (name) FrSetCaption(frame, name);
        }
        if (msg->msgId >= 64 && msg->msgId <= 66) {
            const FrameId grid = FrGetChild(frame, BK_COLL_CHILD_GRID);
            FrEnable(grid, 1);
            FrSendMsg(grid, BK_COLL_SHOW, 0, 0);
        }
    }
};

}  // namespace

uint32_t BkCollection(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkCollection>::Proc(msg, w, l);
}
uint32_t BkCollectionGrid(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkCollectionGrid>::Proc(msg, w, l);
}
uint32_t BkCollectionSlot(FrameMsg* msg, FrWord w, FrWord l) {
    return CtlInstance<CBkCollectionSlot>::Proc(msg, w, l);
}

// Positions grow upward, so y starts at the client height and drops by one cell at each third
// item. With 64 x 64 cells and a height of 256, item 0 lands at (0, 192), item 2 at (128, 192) and
// item 3 at (0, 128).
void BkCollectionLayout(const Array<FrameId>* items, const FrameLayoutMsg* msg) {
    // The first item is measured for the cell size, so an empty list must leave before that.
    if (items->Count() == 0) return;
    const FrSize cell = FrMeasure((*items)[0], FrSize{msg->clientWidth, msg->clientHeight});
    float x = 0, y = msg->clientHeight;
    for (uint32_t i = 0; i < items->Count(); ++i) {
        if (i % 3 == 0) {
            x = 0;
            y -= cell.height;
        }
        FrSetPosition((*items)[i], FrPoint{x, y}, cell);
        x += cell.width;
    }
}

void BkCollectionMeasure(const Array<FrameId>* items, const FrameMeasureMsg* msg) {
    if (items->Count() == 0) return;
    const FrSize cell = FrMeasure((*items)[0], FrSize{msg->maxWidth, msg->maxHeight});
    // A started row counts in full: 7 items give 2.33, rounded up to 3 rows, and a size of 192 x
    // 192 with 64 x 64 cells.
    const float rows = std::ceil(float(items->Count()) * 0.33333334f);
    msg->size[0] = 3 * cell.width;
    msg->size[1] = rows * cell.height;
}

FrameId BkCollectionList(FrameId collection) {
    return FrGetChild(FrGetChild(collection, BK_COLL_CHILD_GRID), 0);
}
