// The trade cart and its cells.
#include "Products/Zv/Win/GmTradeCart.h"

#include <algorithm>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrCursor.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Engine/graphics/GrPrim.h"
#include "Products/Zv/Gm/GmCtlItemImage.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Win/GmTrade.h"
#include "client/game/ItCli.h"
#include "client/game/ItemText.h"
#include "client/game/TrdCli.h"
#include "Products/Zv/Ui/UiIcon.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kTextEmpty = 1, kTextLiteral = 8, kTextSingle = 75295;
constexpr uint32_t kTextSplitOk = 1097, kTextSplitPrompt = 1098;
// kWashLayer is a layer index, not a mask: Paint shifts it, so layer 8 is tested as bit 0x100 of
// layerMask. kDataNoTrade is already a mask and is tested directly.
constexpr uint32_t kDataNoTrade = 0x100, kWashLayer = 8;
constexpr uint32_t kFileAccepted = 9075, kFileRefused = 8957, kFileRefusedOver = 89820;
// Looks are bits: hover and dragged are laid over the plain look, so a dragged cell has 0x20 |
// 0x1000 = 0x1020.
constexpr uint32_t kLookPlain = 0x20, kLookHover = 0x800, kLookDragged = 0x1000;
constexpr float kCellWidth = 52, kCellHeight = 64;

// What a cell asks its cart.
enum : uint32_t {
    kAskLocked = 6,  // word 2: uint32_t* the answer
    kAskMayEnter = 7,
    kAskChange = 8,  // word 1: 0 take the cell's item out, else add that item
};
// Shares the switch of GmTradeCart with the GM_TRADE_CART_* messages 64 to 69, so its number must
// stay clear of theirs.
constexpr uint32_t kMsgCellAsk = 80;  // to the cart: word 1 {cell, code, word}, word 2 answer

// Lives on the caller's stack for the length of one send. The cell field is the cell's child id in
// the row, which equals its index in the cart.
struct CellAsk {
    uint32_t cell, code, word;
};

void pFileName(uint32_t id, char16_t name[16]) { FileMakeName(id, name); }

// The cart is two levels up: the cell's parent is the row, and the row's parent is the cart. The
// answer starts at 0, so a cart without its record reads as "not locked" but also as "may not
// enter", and a drop is still refused.
uint32_t pAsk(FrameId cell, uint32_t code, uint32_t word) {
    const FrameId cart = FrGetParent(FrGetParent(cell));
    const CellAsk ask{FrGetChildId(cell), code, word};
    uint32_t answer = 0;
    FrSendMsg(cart, kMsgCellAsk, reinterpret_cast<FrWord>(&ask), reinterpret_cast<FrWord>(&answer));
    return answer;
}

// The item image control holds the item and its quantity. The cart keeps no copy and reads the
// cells back whenever it needs them; 0 means an empty cell.
uint32_t pCellItem(FrameId cell) {
    uint32_t item = 0;
    FrSendMsg(cell, GM_ITEM_IMAGE_GET_ITEM, reinterpret_cast<FrWord>(&item), 0);
    return item;
}

uint32_t pCellQuantity(FrameId cell) {
    uint32_t q = 0;
    FrSendMsg(cell, GM_ITEM_IMAGE_GET_QUANTITY, reinterpret_cast<FrWord>(&q), 0);
    return q;
}

// Item 0 empties the cell; the quantity passed is then ignored and set back to
// GM_ITEM_QUANTITY_OWN.
void pCellShow(FrameId cell, uint32_t item, uint32_t quantity) {
    const GmItemImageItem shown{0, item, GM_ITEM_SOURCE_ITEM};
    FrSendMsg(cell, GM_ITEM_IMAGE_SET_ITEM, reinterpret_cast<FrWord>(&shown), 0);
    FrSendMsg(cell, GM_ITEM_IMAGE_SET_QUANTITY, item ? quantity : GM_ITEM_QUANTITY_OWN, 0);
}

// ---- The cart --------------------------------------------------------------------------------

struct CTradeCart {
    FrameId frame;
    // locked bars changes by the player, while readOnly bars removals from any source. count is
    // the number of filled cells and also the index of the next free one, which holds only while
    // the filled cells stand side by side from cell 0.
    uint32_t locked, readOnly, count;

    FrameId Cells() const { return FrGetChild(frame, GM_TRADE_CART_CELLS); }
    FrameId Cell(uint32_t i) const { return FrGetChild(Cells(), i); }

    // Returns GM_TRADE_CART_CAPACITY when the item is not in the cart. Item 0 matches nothing, so
    // this cannot be used to look for an empty cell.
    uint32_t Find(uint32_t item) const {
        for (uint32_t i = 0; i < GM_TRADE_CART_CAPACITY; ++i)
            if (item && pCellItem(Cell(i)) == item) return i;
        return GM_TRADE_CART_CAPACITY;
    }

    // Puts the item in the first free cell. Quantity 0 means "not chosen yet": a single item goes
    // in at once, but for a stack of 12 the quantity dialog opens and nothing is added. If the
    // player then picks 5, OnNotify calls again with 5 and the cell is filled. notify is true for
    // the player's own additions and false for those the trade window sends.
    void Add(uint32_t item, uint32_t quantity, bool notify) {
        if (count >= GM_TRADE_CART_CAPACITY) {
            LogPrintfA(kLogError, "GmTradeCart: the cart is full, item %u not added", item);
            return;
        }
        if (!item || !ItCliItemExists(item)) return;
        if (quantity == 0) {
            quantity = ItCliItemGetQuantity(item);
            if (quantity > 1) {
                OpenQuantity(item);
                return;
            }
        }
        // Only the player's additions are barred by the lock; the trade window may still fill a
        // locked cart.
        ASSERTMSG(!(notify && locked), "GmTradeCart: the player added to a locked cart");
        pCellShow(Cell(count), item, quantity);
        ++count;
        // The cell is filled before the trade window answers. GM_TRADE_CART_TAKE_BACK undoes this
        // if the item does not make it into the offer.
        if (notify) FrNotifyParent(frame, GM_TRADE_CART_NOTIFY_ADD, item, quantity);
        Summary();
    }

    void OpenQuantity(uint32_t item) {
        // One dialog at a time: the child id is fixed, and OnNotify recognises the dialog by it.
        if (const FrameId old = FrGetChild(frame, GM_TRADE_CART_QUANTITY_DLG)) FrDestroy(old);
        const GmItemSplitParam p{item, TextEncodeId(kTextSplitOk), TextEncodeId(kTextSplitPrompt)};
        const FrameId d = FrCreate(frame, 0, GM_TRADE_CART_QUANTITY_DLG, GmItemSplitDlg,
                                   reinterpret_cast<FrWord>(&p), nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
    }

    // Empties one cell and leaves the gap open. Callers either take the last filled cell or go
    // through RemoveClosingGap, since Add, Summary and count rely on there being no gap.
    void Remove(uint32_t i, bool notify) {
        if (readOnly) return;
        const FrameId cell = Cell(i);
        // Read before the cell is emptied, because the notification still needs both values.
        const uint32_t item = pCellItem(cell), quantity = pCellQuantity(cell);
        if (item) {
            pCellShow(cell, 0, 0);
            // An unsigned count must not wrap below 0.
            if (count) --count;
            if (notify) FrNotifyParent(frame, GM_TRADE_CART_NOTIFY_REMOVE, item, quantity);
        }
        Summary();
    }

    // Takes item i out and moves the later ones one cell to the left. With A, B, C and i = 0, the
    // removal leaves a gap before B and C, then B moves to cell 0 and C to cell 1, and count is 2.
    void RemoveClosingGap(uint32_t i) {
        // Remove makes the same test, but without this one the loop would still run and copy the
        // next item over the one that had to stay.
        if (readOnly) return;
        Remove(i, true);
        for (uint32_t j = i + 1; j < GM_TRADE_CART_CAPACITY; ++j) {
            const uint32_t item = pCellItem(Cell(j));
            if (!item) break;
            pCellShow(Cell(j - 1), item, pCellQuantity(Cell(j)));
            pCellShow(Cell(j), 0, 0);
        }
        // The summary written inside Remove stopped at the gap, so it is built again now that the
        // cells are contiguous.
        Summary();
    }

    // Runs from the last cell to the first so that no gap appears on the way and each summary in
    // between is right. The parent is notified of each item taken out.
    void Empty() {
        for (uint32_t i = GM_TRADE_CART_CAPACITY; i-- > 0;) Remove(i, true);
        if (!readOnly) count = 0;
    }

    void Summary() {
        EncodedText text = nullptr;
        for (uint32_t i = 0; i < GM_TRADE_CART_CAPACITY; ++i) {
            const FrameId cell = Cell(i);
            const uint32_t item = pCellItem(cell);
            // Filled cells are contiguous, so the first empty one ends the list.
            if (!item) break;
            const uint32_t quantity = pCellQuantity(cell);
            ConstEncodedText name = nullptr;
            ItCliItemGetTexts(item, 255, quantity, 0, &name, nullptr);
            // An item without a name yet is left out, and no separator is written for it.
            if (!name) continue;
            if (text)
                text = TextConcat(
                    text, TextEncodeFmt(kTextLiteral, TEXT_PARAM_STR1, u". ", TEXT_PARAM_END));
            const EncodedText part =
                quantity == 1 ? TextEncodeFmt(kTextSingle, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)
                              : name;
            text = text ? TextConcat(text, part) : part;
        }
        if (const FrameId s = FrGetChild(frame, GM_TRADE_CART_SUMMARY))
            CtlTextMlSetText(s, text ? text : TextEncodeId(kTextEmpty));
    }

    // Called when an item's data changed. An item that now has flag 4 is taken out, even from a
    // locked cart, unless the cart is frozen; otherwise its cell is repainted and the summary
    // rebuilt in case its name changed.
    void Recheck(uint32_t item) {
        const uint32_t i = Find(item);
        if (i == GM_TRADE_CART_CAPACITY) return;
        if (ItCliItemHasFlag4(item))
            RemoveClosingGap(i);
        else
            FrInvalidate(Cell(i));
        Summary();
    }

    uint32_t CellAsked(const CellAsk& a) {
        switch (a.code) {
            case kAskLocked:
                return locked;
            case kAskMayEnter:
                return Find(a.word) == GM_TRADE_CART_CAPACITY;
            case kAskChange:
                // The lock is tested here as well as in the cells, so a change asked for after the
                // lock is dropped before it reaches the assertion in Add.
                if (locked) return 0;
                // An item may be in the cart only once, so a second copy is ignored. Quantity 0
                // leaves it to Add to ask for the amount.
                if (a.word == 0)
                    RemoveClosingGap(a.cell);
                else if (Find(a.word) == GM_TRADE_CART_CAPACITY)
                    Add(a.word, 0, true);
                return 0;
            default:
                return 0;
        }
    }

    void OnNotify(const FrameNotify* n) {
        if (n->childId != GM_TRADE_CART_QUANTITY_DLG || n->code != FR_NOTIFY_ACTIVATED) return;
        // Points at two words: the item id, then the chosen quantity.
        const auto* r = reinterpret_cast<const uint32_t*>(n->word1);
        if (!r) return;
        if (locked) {
            // The trade moved on while the player chose the quantity.
            LogPrintfA(kLogError, "GmTradeCart: a quantity for item %u after the cart locked",
                       r[0]);
            return;
        }
        // The item may have entered the cart while the dialog was open, so it is looked up again.
        // A quantity of 0 must be dropped here, because Add would take it as "not chosen" and
        // could open the dialog once more.
        if (Find(r[0]) == GM_TRADE_CART_CAPACITY && r[1]) Add(r[0], r[1], true);
    }

    // Lays a half transparent white (alpha 0x80) over a locked cart, from just above the summary
    // to the top edge, so the text below stays clear.
    void Paint(const FramePaintInfo* info) {
        if (!locked || !(info->layerMask & (1u << kWashLayer))) return;
        const float half = FrGetFontHeight(frame) / 2;
        float bottom = half;
        if (const FrameId s = FrGetChild(frame, GM_TRADE_CART_SUMMARY)) {
            FrPoint at{};
            FrSize size{};
            FrGetGeometry(s, &at, &size, nullptr, nullptr);
            // y grows upwards, so the top edge of the summary is its position plus its height.
            bottom = at.y + size.height + half;
        }
        const uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0x80};
        const HHandle m = GrMatCreateSolidColor(white, 0x3E0, 0);
        if (!m) return;
        const float r[4] = {0, bottom, info->width, info->height};
        const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
        FrContentAddQuad(frame, r, m, uvSize, uvOrigin, kWashLayer, nullptr);
        HandleClose(m);
    }

    // Places the summary at the bottom and the row of cells at the top of what is left. y grows
    // upwards, and the margin is half a line of text.
    void Layout(float w, float h) {
        const float half = FrGetFontHeight(frame) / 2;
        FrameRect r{half, half, w - half, h - half};
        // A frame smaller than its margins would give a negative size. With w = 10 and half = 8,
        // right would be 2 and left 8, so right becomes 8 and the width 0.
        if (r.right < r.left) r.right = r.left;
        if (r.top < r.bottom) r.top = r.bottom;
        // Must come before the cells: it takes its height out of r, and the row gets the
        // remainder.
        if (const FrameId s = FrGetChild(frame, GM_TRADE_CART_SUMMARY))
            MarginsPlace(s, MARGINS_CONSUME_HEIGHT | MARGINS_FILL_WIDTH | MARGINS_BOTTOM, &r,
                         nullptr);
        // The gap between text and cells shrinks to the height left, so the bottom never passes
        // the top.
        MarginsInset(MARGINS_BOTTOM, &r, std::min(half, r.top - r.bottom));
        if (const FrameId c = Cells())
            MarginsPlace(c, MARGINS_FILL_WIDTH | MARGINS_TOP, &r, nullptr);
    }

    void Measure(FrameMeasureMsg* m) {
        const float font = FrGetFontHeight(frame);
        const FrSize list = FrMeasure(Cells(), {m->maxWidth, m->maxHeight});
        FrSize summary{0, 0};
        // Measured at the width of the row, as the height of the text depends on where its lines
        // wrap.
        if (const FrameId s = FrGetChild(frame, GM_TRADE_CART_SUMMARY))
            summary = FrMeasure(s, {list.width, m->maxHeight});
        m->size[0] = list.width + font;
        // Matches Layout: half a line below the summary, half between it and the cells, half
        // above. With a row of 64, a summary of 20 and a font height of 16 this is 64 + 20 + 24 =
        // 108.
        m->size[1] = list.height + summary.height + 1.5f * font;
    }
};

// The row of cells, side by side from the left.
uint32_t pCellRow(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_LAYOUT:
            for (uint32_t i = 0; i < GM_TRADE_CART_CAPACITY; ++i)
                if (const FrameId c = FrGetChild(msg->frameId, i)) {
                    FrSize size{};
                    FrGetGeometry(msg->frameId, nullptr, &size, nullptr, nullptr);
                    // Cells hang from the top edge of the row. In a row 80 high, cell 2 stands at
                    // x = 104, y = 16.
                    FrSetPosition(c, FrPoint{kCellWidth * float(i), size.height - kCellHeight},
                                  FrSize{kCellWidth, kCellHeight});
                }
            return 0;
        case FR_MSG_MEASURE:
            if (auto* m = reinterpret_cast<FrameMeasureMsg*>(w); m && m->size) {
                m->size[0] = kCellWidth * GM_TRADE_CART_CAPACITY;
                m->size[1] = kCellHeight;
            }
            return 0;
        default:
            return FrDefProc(msg, w, l);
    }
}

// Null until pCreate has stored the record and again after FR_MSG_DESTROY, so the message cases
// test it before use.
CTradeCart* pCart(FrameMsg* msg) {
    return msg->instance ? reinterpret_cast<CTradeCart*>(*msg->instance) : nullptr;
}

void pCreate(FrameMsg* msg) {
    // Stored before the children are created, so a message that reaches the cart meanwhile finds
    // its record. FR_MSG_DESTROY frees it with FREE and runs no destructor, so the struct must
    // stay trivially destructible.
    auto* c = new (ALLOCZERO(sizeof(CTradeCart))) CTradeCart{msg->frameId, 0, 0, 0};
    *msg->instance = reinterpret_cast<uintptr_t>(c);
    c->locked = (msg->style & GM_TRADE_CART_STYLE_LOCKED) ? 1 : 0;
    const FrameId summary = FrCreate(msg->frameId, FRAME_STYLE_LAYOUT_PARENT, GM_TRADE_CART_SUMMARY,
                                     CtlTextMlProc, 0, u"Summary");
    FrSetMouseFlags(summary, 0, 0xFFFFFFFFu);
    const FrameId row = FrCreate(msg->frameId, FRAME_STYLE_LAYOUT_PARENT, GM_TRADE_CART_CELLS,
                                 pCellRow, 0, u"Cells");
    // The child id must be the index: Cell looks cells up by it, and pAsk sends it back as the
    // cell to change.
    for (uint32_t i = 0; i < GM_TRADE_CART_CAPACITY; ++i) {
        const GmItemImageCreate look{kLookPlain, 0, 0, GM_ITEM_SOURCE_NONE};
        const FrameId cell =
            FrCreate(row, 0, i, GmCtlItemImageProc, reinterpret_cast<FrWord>(&look), nullptr);
        // Handles the mouse and drags on top of the item image, which keeps the cell's contents
        // and drawing.
        FrPushHandler(cell, GmTradeCartSlot, 0);
    }
    FrSubscribe(msg->frameId, UI_ICON_EVENT_ITEM_CHANGED);
    FrSubscribe(msg->frameId, ITEM_EVENT_ITEM_CHANGED);
    FrSubscribe(msg->frameId, ITEM_EVENT_ITEM_LEFT);
    // Nothing is in the cells yet; this writes the empty text into the summary.
    c->Empty();
}

// ---- A cell ----------------------------------------------------------------------------------

struct CCartCell {
    FrameId frame;
    // Where the button went down, to tell a drag from a click.
    float pressX, pressY;
    uint32_t flags;  // 1 pressed, 2 dragging
    // The flags last sent to the item image, so SetLook sends only changes. It starts as
    // kLookPlain because pCreate gives the image that same look.
    uint32_t look;
    void SetLook(uint32_t l) {
        if (l == look) return;
        look = l;
        FrSendMsg(frame, GM_ITEM_IMAGE_SET_FLAGS, look, 0);
    }
};

CCartCell* pCell(FrameMsg* msg) {
    return msg->instance ? reinterpret_cast<CCartCell*>(*msg->instance) : nullptr;
}

// Used for both the query and the drop, so the two agree. Missing drag data gives item 0, which
// GmTradeCartItemMayEnter refuses.
bool pDropPasses(FrameId cell, const FrameDragMsg* d) {
    const uint32_t item = d->data ? *static_cast<const uint32_t*>(d->data) : 0;
    if (!GmTradeCartItemMayEnter(d->kind, item)) return false;
    if (pAsk(cell, kAskLocked, 0)) return false;
    return pAsk(cell, kAskMayEnter, item) != 0;
}

void pCellFeedback(FrameId cell, uint32_t answer) {
    char16_t name[16];
    if (answer) {
        pFileName(kFileAccepted, name);
        FrSetCursorImage(cell, name, FrCursorHotspot{0, 0});
    } else {
        pFileName(kFileRefused, name);
        FrSetCursorImage(cell, name, FrCursorHotspot{0, 0});
        pFileName(kFileRefusedOver, name);
        FrSetCursorName(cell, name);
    }
}

}  // namespace

// Judges the item alone; whether the cart is locked or already has it is for pDropPasses to ask.
bool GmTradeCartItemMayEnter(uint32_t kind, uint32_t item) {
    if (kind != GM_TRADE_CART_DRAG_ITEM && kind != GM_TRADE_CART_DRAG_BAG) return false;
    // Must precede the calls below, the last of which has its result dereferenced.
    if (!item || !ItCliItemExists(item)) return false;
    if (!ItCliIsValidEquipSet(int32_t(ItCliItemGetBagIndex(item)))) return false;
    if (ItCliItemGetData(item)->flags & kDataNoTrade) return false;
    if (kind == GM_TRADE_CART_DRAG_BAG) {
        // bag starts as ITEM_BAG_NONE, so an item for which no bag is reported passes.
        uint32_t bag = ITEM_BAG_NONE, items = 0;
        ItCliItemGetBagInfo(item, &bag, &items);
        if (bag != ITEM_BAG_NONE) return false;
    }
    return true;
}

// Cases that break go on to FrDefProc; those that return 0 end here. On FR_MSG_CREATE c is still
// null, as it was read before pCreate stored the record.
uint32_t GmTradeCart(FrameMsg* msg, FrWord w, FrWord l) {
    CTradeCart* c = pCart(msg);
    switch (msg->msgId) {
        case FR_MSG_CREATE:
            pCreate(msg);
            break;
        case FR_MSG_DESTROY:
            if (c) {
                FREE(c);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_PAINT:
            if (c && w) c->Paint(reinterpret_cast<const FramePaintInfo*>(w));
            break;
        case FR_MSG_CHILD_NOTIFY:
            if (c && w) c->OnNotify(reinterpret_cast<const FrameNotify*>(w));
            return 0;
        case FR_MSG_LAYOUT:
            if (const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w); c && m)
                c->Layout(m->clientWidth, m->clientHeight);
            return 0;
        case FR_MSG_MEASURE:
            if (auto* m = reinterpret_cast<FrameMeasureMsg*>(w); c && m && m->size) c->Measure(m);
            return 0;
        case GM_TRADE_CART_ADD:
            if (const auto* r = reinterpret_cast<const TrdCliOfferRecord*>(w); c && r)
                c->Add(r->itemId, r->quantity, false);
            return 0;
        case GM_TRADE_CART_KEEP:
            // Nothing to do: the cell was filled when the cart sent its request.
            return 0;
        case GM_TRADE_CART_CLEAR:
            if (c) c->Empty();
            return 0;
        case GM_TRADE_CART_TAKE_BACK:
            // The item in question was added last, so it is in the last filled cell. No
            // notification goes out, because the offer never had it.
            if (c && c->count) c->Remove(c->count - 1, false);
            return 0;
        case GM_TRADE_CART_LOCK:
            // Any nonzero word counts as 1, and a repaint is needed only on a change, since the
            // wash depends on it.
            if (c && c->locked != (w ? 1u : 0u)) {
                c->locked = w ? 1 : 0;
                FrInvalidate(msg->frameId);
            }
            return 0;
        case GM_TRADE_CART_FREEZE:
            // Stops each way of removal, including GM_TRADE_CART_CLEAR and
            // GM_TRADE_CART_TAKE_BACK; additions are not affected.
            if (c) c->readOnly = w ? 1 : 0;
            return 0;
        case kMsgCellAsk:
            if (c && w && l)
                *reinterpret_cast<uint32_t*>(l) =
                    c->CellAsked(*reinterpret_cast<const CellAsk*>(w));
            return 0;
        case ITEM_EVENT_ITEM_CHANGED:
        case UI_ICON_EVENT_ITEM_CHANGED:
            if (c && w) c->Recheck(*reinterpret_cast<const uint32_t*>(w));
            return 0;
        case ITEM_EVENT_ITEM_LEFT:
            if (c && w) {
                // The item id is the second word of this event, unlike the change events above,
                // where it is the first.
                const uint32_t i = c->Find(reinterpret_cast<const uint32_t*>(w)[1]);
                if (i < GM_TRADE_CART_CAPACITY) c->RemoveClosingGap(i);
            }
            return 0;
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

uint32_t GmTradeCartSlot(FrameMsg* msg, FrWord w, FrWord l) {
    CCartCell* s = pCell(msg);
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The item image handles its own creation first, and its result is passed on.
            const uint32_t r = FrDefProc(msg, w, l);
            s = new (ALLOCZERO(sizeof(CCartCell))) CCartCell{msg->frameId, 0, 0, 0, kLookPlain};
            *msg->instance = reinterpret_cast<uintptr_t>(s);
            FrSetMouseFlags(msg->frameId, FR_MOUSE_DROP_TARGET, 0);
            return r;
        }
        case FR_MSG_DESTROY:
            if (s) {
                FREE(s);
                *msg->instance = 0;
            }
            break;
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            if (auto* m = reinterpret_cast<FrameMeasureMsg*>(w); m && m->size) {
                m->size[0] = kCellWidth;
                m->size[1] = kCellHeight;
            }
            return r;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // A locked cart starts neither a removal nor a drag; the press then goes to the
            // default handling.
            if (!s || !m || m->button != 0 || pAsk(msg->frameId, kAskLocked, 0)) break;
            if (m->dbl) {
                pAsk(msg->frameId, kAskChange, 0);
            } else {
                s->pressX = m->x, s->pressY = m->y;
                s->flags |= 1;
            }
            return 0;
        }
        case FR_MSG_MOUSE_MOVE: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Goes on only while pressed and not yet dragging, so one press starts one drag.
            if (!s || !m || (s->flags & 3) != 1) break;
            const float dx = m->x - s->pressX, dy = m->y - s->pressY;
            // Compares squared distances: a drag starts at 3 units. A move of (2, 2) gives 8 and
            // is still a click, (3, 0) gives 9 and starts the drag.
            if (dx * dx + dy * dy < 9) break;
            uint32_t item = pCellItem(msg->frameId);
            if (!item || pAsk(msg->frameId, kAskLocked, 0)) break;
            const GmItemImageCreate c{42, 0, item, GM_ITEM_SOURCE_ITEM};
            const FrameId cursor =
                FrCreateCursorFrame(0, GmCtlItemImageProc, reinterpret_cast<FrWord>(&c),
                                    FrSize{39, 48}, FrPoint{19.5f, 24});
            // The image under the cursor shows the quantity offered, not that of the whole stack.
            if (cursor)
                FrSendMsg(cursor, GM_ITEM_IMAGE_SET_QUANTITY, pCellQuantity(msg->frameId), 0);
            s->SetLook(kLookPlain | kLookDragged);
            // Set before the drag starts, so moves that arrive from then on fail the test above.
            s->flags |= 2;
            FrDragStart(msg->frameId, 0, 0, GM_TRADE_CART_DRAG_OUT, &item, sizeof item);
            return 0;
        }
        case FR_MSG_MOUSE_UP:
            if (s) s->flags &= ~3u;
            break;
        case FR_MSG_DRAG_MOVE:
            if (const auto* d = reinterpret_cast<const FrameDragMsg*>(w))
                pCellFeedback(msg->frameId, uint32_t(d->result));
            return 0;
        case FR_MSG_DRAG_END: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            FrCloseCursorFrame();
            FrClearCursor(msg->frameId);
            if (s) {
                s->SetLook(s->look & ~kLookDragged);
                s->flags &= ~2u;
            }
            // Goes through the cart, so an item dragged out stays in if the cart was locked during
            // the drag.
            if (d && d->result == GM_TRADE_CART_ANSWER_BACK) pAsk(msg->frameId, kAskChange, 0);
            return 0;
        }
        case FR_MSG_DRAG_OVER:
            if (s) {
                // w is nonzero while a drag is over the cell. A locked cart does not light up.
                const bool over = w != 0 && !pAsk(msg->frameId, kAskLocked, 0);
                s->SetLook(over ? (s->look | kLookHover) : (s->look & ~kLookHover));
            }
            return 0;
        case FR_MSG_DRAG_QUERY: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // The answer is written only when the drop passes; otherwise it keeps the value the
            // sender put there.
            if (d && d->result && pDropPasses(msg->frameId, d))
                *reinterpret_cast<uint32_t*>(d->result) = GM_TRADE_CART_ANSWER_TAKEN;
            return 0;
        }
        case FR_MSG_DROP: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            // Checked again, since the cart may have been locked or have received the item after
            // the query.
            if (!d || !pDropPasses(msg->frameId, d)) return 0;
            // data is not null here, because pDropPasses refuses a drag without it.
            const uint32_t item = *static_cast<const uint32_t*>(d->data);
            // The item goes to the first free cell, not necessarily to the one it was dropped on.
            if (item != 0xFFFFFFFFu && item != pCellItem(msg->frameId))
                pAsk(msg->frameId, kAskChange, item);
            if (s) s->SetLook(s->look & ~kLookHover);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
