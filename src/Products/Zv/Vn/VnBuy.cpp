// The merchant buy pane and its goods entry.
#include "Products/Zv/Vn/VnBuy.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnPane.h"
#include "Products/Zv/Vn/VnQuantity.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCliTrade.h"
#include "client/game/ItCli.h"

namespace {

// Runs a merchant's pane: lists the goods received for it with unit prices, shows the selected one
// in a detail entry with a quantity, and sends the purchase. A selection takes one path, from the
// list's notification into the detail entry, and the pane reads the chosen item and quantity back
// from that entry instead of keeping copies. Entries fetch the price factor by notifying upwards,
// and the detail reports when its affordability changes so that the buy button follows. A
// transaction that was sent sets a waiting flag, which blocks further purchases while it stands.
constexpr uint32_t kTextHelp = 965, kTextGold = 1043, kTextBuy = 964, kTextExit = 967;
constexpr uint32_t kSoundBought = 144759, kNoPrice = 0xFFFFFFFF;
constexpr uint32_t kNotifyClicked = 6;
constexpr uint32_t kColourGold = 0xFFFFEAB8;

// The static lives inside the function and is returned by reference, so Buy, the setter and the
// getter at the end all work on the same pointer, initialised on first use.
VnTransactProc& pTransact() {
    static VnTransactProc proc = CharCliTransact;
    return proc;
}

FrameId pButton(FrameId parent, uint32_t id, uint32_t style, const char16_t* name, uint32_t text) {
    const FrameId b = FrCreate(parent, style, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// The unit price of a good at this factor; kNoPrice for an unknown item or a
// price past what the rounding takes.
uint32_t pUnitPrice(uint32_t itemId, float factor) {
    // Zero is tested before the item lookup, so an empty entry ends up with no data and gets
    // kNoPrice like an unknown item.
    const ItCliItemData* data =
        itemId && ItCliItemExists(itemId) ? ItCliItemGetData(itemId) : nullptr;
    uint32_t price = kNoPrice;
    if (!data || !VnBuyUnitPrice(data->value, factor, &price)) return kNoPrice;
    return price;
}

// Zero has no test of its own here; callers only ask about an item that already has a price. An
// item without data counts as not stackable.
bool pStackable(uint32_t itemId) {
    const ItCliItemData* data = ItCliItemExists(itemId) ? ItCliItemGetData(itemId) : nullptr;
    return data && (data->flags & ITEM_DATA_FLAG_STACKABLE) != 0;
}

// A merchant's good: the entry with its price, and in the detail the quantity.
class CVnBuyItem final : public CVnItem {
public:
    // The state last reported to the parent. Update compares against it so that a gold event that
    // changes nothing sends no notification.
    uint32_t affordable = 0;

    const char16_t* Form() const override {
        return Detail() ? u"VnBuy-Item-Detail" : u"VnBuy-Item";
    }
    // The quantity child exists only in the detail style, so code shared with list rows must
    // accept a zero frame for it. It starts hidden because Update shows it once more than one
    // piece can be bought.
    void CreateChildren() override {
        FrSubscribe(frameId, ITEM_EVENT_GOLD_CARRIED);
        FrCreate(frameId, GM_GOLD_RED_CHARACTER, VN_BUY_ITEM_GOLD, GmGold, 0, u"Gold");
        if (Detail())
            FrCreate(frameId, FRAME_STYLE_HIDDEN, VN_BUY_ITEM_QUANTITY, VnQuantity, 0,
                     u"QuantityEdit");
    }

    // Price and quantity each take half of the width. With x 50 and width 200 the price covers 50
    // to 150 and the quantity 150 to 250; a row without a quantity leaves the right half empty.
    void LayoutExtras(float x, float width, float height) override {
        FrSetPosition(FrGetChild(frameId, VN_BUY_ITEM_GOLD), FrPoint{x, 0},
                      FrSize{width / 2, height});
        if (const FrameId q = FrGetChild(frameId, VN_BUY_ITEM_QUANTITY))
            FrSetPosition(q, FrPoint{x + width / 2, 0}, FrSize{width / 2, height});
    }

    // The parent writes through the pointer while the notification runs, so the local is ready on
    // return and stays 1 if nobody answers. The detail reaches the pane directly, while a row's
    // request comes through the list as an item notification.
    float Factor() {
        float factor = 1.0f;
        FrNotifyParent(frameId, VN_BUY_ITEM_NOTIFY_FACTOR, 0, reinterpret_cast<FrWord>(&factor));
        return factor;
    }

    // A list row has no quantity child and therefore stands for one piece.
    uint32_t Chosen() const {
        const FrameId q = FrGetChild(frameId, VN_BUY_ITEM_QUANTITY);
        uint32_t value = 1;
        if (q) FrSendMsg(q, VN_QUANTITY_GET, reinterpret_cast<FrWord>(&value), 0);
        return value;
    }

    void Refresh(bool changed) override {
        CVnItem::Refresh(changed);
        Update(changed);
    }

    // Recomputes limit, quantity, total and affordability, in that order because each depends on
    // the one before. Pass changed as true only for a new item: it resets the quantity to 1 and
    // forces a report to the parent.
    void Update(bool changed) {
        const uint32_t unit = itemId ? pUnitPrice(itemId, Factor()) : kNoPrice;
        const FrameId q = FrGetChild(frameId, VN_BUY_ITEM_QUANTITY);
        if (q) {
            // The limit: what the gold buys, capped by the stack or piece cap.
            const uint32_t limit = unit == kNoPrice ? 1
                                                    : VnBuyQuantityLimit(ItCliGetGoldCharacter(),
                                                                         unit, pStackable(itemId));
            // The maximum goes first, so that the reset below and the quantity read afterwards are
            // taken under the new limit.
            FrSendMsg(q, VN_QUANTITY_SET_MAX, limit, 0);
            if (changed) FrSendMsg(q, VN_QUANTITY_SET, 1, 0);
            // A limit of one leaves nothing to choose, so the field is hidden.
            FrShow(q, limit > 1 ? 1 : 0);
        }
        const uint32_t quantity = Detail() ? Chosen() : 1;
        // price <= 4194303 and quantity <= 250: no overflow
        const uint32_t total = unit == kNoPrice ? kNoPrice : unit * quantity;
        const FrameId gold = FrGetChild(frameId, VN_BUY_ITEM_GOLD);
        FrShow(gold, itemId && total != kNoPrice ? 1 : 0);
        // kNoPrice must not reach the gold display, which would take it as an amount; the frame
        // was hidden above instead.
        if (total != kNoPrice) FrSendMsg(gold, GM_GOLD_MSG_SET, total, 0);
        // Rows stop here, since only the detail decides whether the buy button is enabled.
        if (!Detail()) return;
        // Equality is enough: a total of 300 is affordable with 300 gold and not with 299.
        const uint32_t now =
            itemId && total != kNoPrice && ItCliGetGoldCharacter() >= total ? 1 : 0;
        // A new item is reported even when the flag keeps its value, because the parent's own
        // check depends on the item as well.
        if (now != affordable || changed) {
            affordable = now;
            FrNotifyParent(frameId, VN_BUY_ITEM_NOTIFY_AFFORDABLE, affordable, 0);
        }
    }

    bool Message(uint32_t msgId, FrWord w, uint32_t* result) override {
        if (msgId == VN_BUY_ITEM_GET_QUANTITY) {
            ASSERTMSG(itemId && w, "VnBuyItem: a quantity without an item");
            *reinterpret_cast<uint32_t*>(w) = Chosen();
            if (result) *result = Chosen();
            return true;
        }
        // A change of gold moves the limit and the affordability but is no new item, so the
        // quantity is not reset to 1.
        if (msgId == ITEM_EVENT_GOLD_CARRIED) {
            Update(false);
            return true;
        }
        return CVnItem::Message(msgId, w, result);
    }

    // A changed quantity alters the total, and through it possibly the affordability reported to
    // the pane.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_BUY_ITEM_QUANTITY && n->code == VN_QUANTITY_NOTIFY_CHANGED)
            Update(false);
    }
};

class CVnBuy final : public UiCtlInstance {
public:
    struct Good {
        uint32_t itemId;
        uint32_t price;  // kNoPrice: beyond what a price can be
    };
    // Only the first count entries are valid, and SetGoods keeps their item ids unique, which lets
    // Find return the first hit.
    Good goods[CH_VENDOR_LIST_MAX] = {};
    uint32_t count = 0;
    // Set when the sender accepts a purchase. The pane passes its address to VnPaneAnswer with the
    // done and failed events.
    bool waiting = false;
    float factor = 1.0f;  // the merchant's factor; the server always sends 1.0

    // List messages and row lookups go to the frame obtained from the view, not to the view child
    // itself.
    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frameId, VN_BUY_LIST)); }
    FrameId Detail() const { return FrGetChild(frameId, VN_BUY_DETAIL); }

    // The argument points to a pointer to the record, hence the double dereference. The goods are
    // not in it: they come later with CH_EVENT_VENDOR_ITEMS, so the list starts empty.
    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_BUY, "VnBuy: not a merchant offer");
        FrSubscribe(frameId, CH_EVENT_VENDOR_ITEMS);
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        FrCreate(frameId, 0x10000, VN_BUY_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextHelp)), u"TxtHelp");
        FrCreate(frameId, GM_GOLD_CHARACTER | GM_GOLD_NO_DRAG, VN_BUY_GOLD_INV, GmGold, 0,
                 u"GoldInv");
        const FrameId label =
            FrCreate(frameId, 0xA000, VN_BUY_TXT_GOLD, CtlTextProc,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextGold)), u"TxtGold");
        FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kColourGold), 0);
        static const CtlViewContent kRows{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8000, VN_BUY_LIST, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kRows), u"ListItems");
        FrPushHandler(view, UiCtlFrameSkin, 0);
        const FrameId detail =
            FrCreate(frameId, 0x401 | VN_ITEM_STYLE_FORM, VN_BUY_DETAIL, VnBuyItem, 0, u"Detail");
        FrShow(detail, 0);
        pButton(frameId, VN_BUY_BTN_BUY, 0x8002, u"BtnBuy", kTextBuy);
        pButton(frameId, VN_BUY_BTN_EXIT, 0x8000, u"BtnExit", kTextExit);
        FrSetForm(frameId, u"VnBuy");
        // With nothing selected yet this disables the buy button, so it has to follow the button's
        // creation.
        Update();
    }

    // The pointer leads into goods and holds only until the next SetGoods; null means the item is
    // not listed.
    const Good* Find(uint32_t itemId) const {
        for (uint32_t i = 0; i < count; ++i)
            if (goods[i].itemId == itemId) return &goods[i];
        return nullptr;
    }

    // The merchant's goods, one list row each; server data, so unknown items
    // and prices that cannot be computed are logged and left without a price.
    void SetGoods(uint32_t n, const uint32_t* ids) {
        // The selection is dropped while its row still exists, so that the detail can let go of
        // the old good through the list's deselect notification.
        Select(0);
        FrSendMsg(List(), CTLFRAMELIST_CLEAR, 0, 0);
        count = 0;
        // goods has a fixed size, so the count is cut before the loop writes to it.
        if (n > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnBuy: %u goods cut to %u", n, CH_VENDOR_LIST_MAX);
            n = CH_VENDOR_LIST_MAX;
        }
        for (uint32_t i = 0; i < n && ids; ++i) {
            if (!ItCliItemExists(ids[i]) || !ItCliItemGetData(ids[i])) {
                LogPrintfA(kLogError, "VnBuy: unknown item %u skipped", ids[i]);
                continue;
            }
            // The item id doubles as the row's child id, so a second row for the same item would
            // be ambiguous.
            if (Find(ids[i])) {
                LogPrintfA(kLogError, "VnBuy: item %u listed twice", ids[i]);
                continue;
            }
            Good g{ids[i], pUnitPrice(ids[i], factor)};
            if (g.price == kNoPrice)
                LogPrintfA(kLogError, "VnBuy: item %u of value %u has no price", ids[i],
                           ItCliItemGetData(ids[i])->value);
            // A good without a price is still stored and gets a row; it can be selected but not
            // bought.
            goods[count++] = g;
            const uint32_t id = ids[i];
            CtlQuery65Args4(List(), 0, id, VnBuyItem, reinterpret_cast<FrWord>(&id));
        }
    }

    uint32_t Selected() const {
        uint32_t id = 0;
        if (const FrameId d = Detail())
            FrSendMsg(d, VN_ITEM_GET_ITEM, reinterpret_cast<FrWord>(&id), 0);
        return id;
    }

    // The early return matters: asking an empty detail entry for its quantity would trip its
    // assertion.
    uint32_t Quantity() const {
        const uint32_t id = Selected();
        if (!id) return 0;
        uint32_t q = 0;
        FrSendMsg(Detail(), VN_BUY_ITEM_GET_QUANTITY, reinterpret_cast<FrWord>(&q), 0);
        return q;
    }

    // Zero when nothing is selected or the good has no price, whereas the detail entry gives its
    // quantity field a maximum of 1 in those cases.
    uint32_t Limit() const {
        const Good* g = Find(Selected());
        if (!g || g->price == kNoPrice) return 0;
        return VnBuyQuantityLimit(ItCliGetGoldCharacter(), g->price, pStackable(g->itemId));
    }

    // Selection by a pane message or a test: through the list, as a click.
    void Select(uint32_t itemId) {
        if (itemId && Find(itemId) && FrGetChild(List(), itemId))
            FrSendMsg(List(), CTLFRAMELIST_SELECT, itemId, 0);
        else
            FrSendMsg(List(), CTLFRAMELIST_CLEARSELECTION, 0, 0);
    }

    // The list's selection goes to the detail entry (a new good starts at one piece).
    void ShowDetail(uint32_t itemId) {
        const FrameId d = Detail();
        if (itemId) {
            FrSendMsg(d, VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(&itemId), 0);
            FrShow(d, 1);
        } else {
            FrSendMsg(d, VN_ITEM_FORGET, 0, 0);
            FrShow(d, 0);
        }
        // The button is refreshed last because Affordable reads item and quantity from the detail
        // entry just changed.
        Update();
    }

    void SetQuantity(uint32_t q) {
        if (!Selected()) return;
        const FrameId edit = FrGetChild(Detail(), VN_BUY_ITEM_QUANTITY);
        FrSendMsg(edit, VN_QUANTITY_SET, q, 0);
        // Sent in the edit's name to its parent, the detail entry, which then recomputes the
        // total. Quantity is read back after the set, so the value passed is the one the field
        // accepted.
        FrNotifyParent(edit, VN_QUANTITY_NOTIFY_CHANGED, Quantity(), 0);
    }

    // Uses the price stored with the good and the current quantity: 5 pieces at 120 make 600.
    // kNoPrice is returned as it is and never multiplied.
    uint32_t Total() const {
        const Good* g = Find(Selected());
        if (!g || g->price == kNoPrice) return kNoPrice;
        return g->price * Quantity();
    }

    bool Affordable() const {
        const uint32_t total = Total();
        return Selected() && total != kNoPrice && ItCliGetGoldCharacter() >= total;
    }

    void Update() {
        if (const FrameId buy = FrGetChild(frameId, VN_BUY_BTN_BUY))
            FrEnable(buy, Affordable() && !waiting ? 1 : 0);
    }

    void Buy() {
        // Checked again here because a double click on a row calls Buy without passing through the
        // button and its disabled state.
        if (waiting || !Affordable()) return;
        const uint32_t item = Selected(), q = Quantity();
        // One piece needs no quantity list (the plain transaction); more send the list.
        if (pTransact()(VN_KIND_BUY, Total(), 0, nullptr, nullptr, 0, 1, &item,
                        q > 1 ? &q : nullptr))
            waiting = true;
        Update();
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Handled before the switch, as the request is recognised by its code and not by which
        // child sent it.
        if (n->code == VN_BUY_ITEM_NOTIFY_FACTOR) {
            if (n->word2) *reinterpret_cast<float*>(n->word2) = factor;
            return;
        }
        switch (n->childId) {
            case VN_BUY_BTN_BUY:
                if (n->code == kNotifyClicked) Buy();
                return;
            case VN_BUY_BTN_EXIT:
                if (n->code == kNotifyClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_BUY_DETAIL:
                if (n->code == VN_BUY_ITEM_NOTIFY_AFFORDABLE) Update();
                return;
            case VN_BUY_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_SELECTED)
                    ShowDetail(static_cast<uint32_t>(n->word1));
                else if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED)
                    ShowDetail(0);
                else if (n->code == CTLFRAMELIST_NOTIFY_ITEM && n->word1)
                    ListItemNotify(reinterpret_cast<const CtlFrameListItemNotify*>(n->word1));
                return;
            default:
                return;
        }
    }

    // Rows are created with their item id as child id, so childId can be compared with the
    // selected item. A double click buys the quantity set in the detail, and only if that row is
    // the selected one.
    void ListItemNotify(const CtlFrameListItemNotify* item) {
        if (item->code == VN_BUY_ITEM_NOTIFY_FACTOR && item->word2)
            *reinterpret_cast<float*>(item->word2) = factor;
        // A double click on a good buys it, as the buy button does.
        if (item->code == VN_ITEM_NOTIFY_DOUBLE && Selected() == item->childId) Buy();
    }
};

}  // namespace

// Null restores the default sender, so the stored pointer can be called without a check.
void VnSetTransactProc(VnTransactProc proc) { pTransact() = proc ? proc : CharCliTransact; }
VnTransactProc VnGetTransactProc() { return pTransact(); }

uint32_t VnBuyItem(FrameMsg* msg, FrWord w, FrWord l) { return VnItemProc<CVnBuyItem>(msg, w, l); }

uint32_t VnBuy(FrameMsg* msg, FrWord w, FrWord l) {
    // Without an instance, as before creation, each message goes straight to UiCtlInstanceProc at
    // the end.
    CVnBuy* self = msg->instance && *msg->instance ? UiCtlInstanceGet<CVnBuy>(msg) : nullptr;
    if (self) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_ITEMS:
                // The event names its interaction kind; goods meant for another kind are ignored.
                if (r && r[0] == VN_KIND_BUY)
                    self->SetGoods(static_cast<uint32_t>(r[1]),
                                   reinterpret_cast<const uint32_t*>(r[2]));
                return 0;
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                if (VnPaneAnswer(msg->frameId, msg->msgId, r, VN_KIND_BUY, &self->waiting,
                                 VN_BUY_MSG_BOX, kSoundBought))
                    self->Update();
                return 0;
            case VN_BUY_SELECT:
                self->Select(static_cast<uint32_t>(w));
                return 0;
            case VN_BUY_SET_QUANTITY:
                self->SetQuantity(static_cast<uint32_t>(w));
                return 0;
            case VN_BUY_GET_QUANTITY:
                return self->Quantity();
            case VN_BUY_GET_LIMIT:
                return self->Limit();
            case VN_BUY_GET_COUNT:
                return self->count;
            case VN_BUY_GET_ITEM:
                // The index is checked against count, not the array size, so stale entries of an
                // earlier, longer list are not returned.
                return w < self->count ? self->goods[w].itemId : 0;
            case VN_BUY_GET_PRICE: {
                const auto* g = self->Find(static_cast<uint32_t>(w));
                return g ? g->price : kNoPrice;
            }
            case VN_BUY_IS_WAITING:
                return self->waiting ? 1 : 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnBuy>(msg, w, l);
}
