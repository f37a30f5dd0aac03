// The merchant sell pane and its sale entry.
#include "Products/Zv/Vn/VnSell.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnPane.h"
#include "Products/Zv/Vn/VnQuantity.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kTextHelp = 1046, kTextSell = 1045, kTextExit = 967, kTextQuantity = 1044;
constexpr uint32_t kTextConfirm = 36303, kNameFlags = 255;
// kNoPrice marks both an item without a price and a total too large for 32 bits, so one comparison
// covers both.
constexpr uint32_t kSoundSold = 144761, kNoPrice = 0xFFFFFFFF, kNotEquipped = 9;
constexpr uint32_t kNotifyClicked = 6;

// The value per piece; kNoPrice for an item the merchant cannot price.
uint32_t pUnitPrice(uint32_t itemId) {
    // The id may outlive its item, for instance after a sale, so existence is checked before the
    // data is read.
    if (!itemId || !ItCliItemExists(itemId)) return kNoPrice;
    const ItCliItemData* data = ItCliItemGetData(itemId);
    uint32_t price = kNoPrice;
    if (!data || !VnSellUnitPrice(data->value, &price)) return kNoPrice;
    return price;
}

uint32_t pTotal(uint32_t unit, uint32_t quantity) {
    if (unit == kNoPrice) return kNoPrice;
    // The product is formed in 64 bits. At the highest unit price, 4194303, 1024 pieces still fit,
    // while 1025 give 4299160575 and so kNoPrice.
    const uint64_t total = static_cast<uint64_t>(unit) * quantity;
    return total >= kNoPrice ? kNoPrice : static_cast<uint32_t>(total);
}

// One of the player's items with what the merchant pays for it.
class CVnSellItem final : public CVnItem {
public:
    const char16_t* Form() const override {
        return Detail() ? u"VnSell-Item-Detail" : u"VnSell-Item";
    }
    // The detail view gets an editable quantity, an inventory entry only a text. Refresh and
    // LayoutExtras tell the two apart by which child exists.
    void CreateChildren() override {
        FrCreate(frameId, 0, VN_SELL_ITEM_GOLD, GmGold, 0, u"Gold");
        if (Detail()) {
            FrCreate(frameId, 0, VN_SELL_ITEM_QUANTITY, VnQuantity, 0, u"QuantityEdit");
        } else {
            const FrameId t = FrCreate(frameId, 0x8000, VN_SELL_ITEM_TXT_QUANTITY, CtlTextProc, 0,
                                       u"TxtQuantity");
            FrSendMsg(t, CTLTEXT_SETSTYLE, 16, 0);
        }
    }
    void LayoutExtras(float x, float width, float height) override {
        // The gold takes the left half of the space and the quantity, in either form, the right
        // half.
        FrSetPosition(FrGetChild(frameId, VN_SELL_ITEM_GOLD), FrPoint{x, 0},
                      FrSize{width / 2, height});
        const FrameId q = FrGetChild(frameId, VN_SELL_ITEM_QUANTITY);
        const FrameId t = FrGetChild(frameId, VN_SELL_ITEM_TXT_QUANTITY);
        FrSetPosition(q ? q : t, FrPoint{x + width / 2, 0}, FrSize{width / 2, height});
    }

    // The number in the edit control, already clamped there. Meaningful only in the detail view,
    // which has that child.
    uint32_t Chosen() const {
        uint32_t value = 0;
        FrSendMsg(FrGetChild(frameId, VN_SELL_ITEM_QUANTITY), VN_QUANTITY_GET,
                  reinterpret_cast<FrWord>(&value), 0);
        return value;
    }

    // Shows the price for this many pieces. A total of 0 is still shown, while an unpriced item or
    // an overflowing total hides the gold, and the old amount is not replaced.
    void ShowGold(uint32_t quantity) {
        const uint32_t total = pTotal(pUnitPrice(itemId), quantity);
        const FrameId gold = FrGetChild(frameId, VN_SELL_ITEM_GOLD);
        FrShow(gold, itemId && total != kNoPrice ? 1 : 0);
        if (total != kNoPrice) FrSendMsg(gold, GM_GOLD_MSG_SET, total, 0);
    }

    void Refresh(bool changed) override {
        // The base class comes first, as the lines below only add the quantity and the price.
        CVnItem::Refresh(changed);
        // An item that has vanished counts as 0 pieces, which hides the quantity.
        const uint32_t q = itemId && ItCliItemExists(itemId) ? ItCliItemGetQuantity(itemId) : 0;
        if (const FrameId edit = FrGetChild(frameId, VN_SELL_ITEM_QUANTITY)) {
            // The maximum must be set before the quantity, since setting the quantity clamps it:
            // going from a stack of 5 to one of 20, the reverse order would leave 5. If the item
            // is the same, the player's choice is kept and only cut down when the stack has
            // shrunk.
            FrSendMsg(edit, VN_QUANTITY_SET_MAX, q, 0);
            if (changed) FrSendMsg(edit, VN_QUANTITY_SET, q, 0);  // the whole stack
            FrShow(edit, q > 1 ? 1 : 0);
            // Neither message above notifies, so the price is refreshed here by hand.
            ShowGold(Chosen());
            return;
        }
        const FrameId text = FrGetChild(frameId, VN_SELL_ITEM_TXT_QUANTITY);
        FrShow(text, q > 1 ? 1 : 0);
        if (q > 1)
            CtlTextSetText(text, TextEncodeFmt(kTextQuantity, TEXT_PARAM_NUM1, q, TEXT_PARAM_END));
        ShowGold(q);
    }

    bool Message(uint32_t msgId, FrWord w, uint32_t* result) override {
        // Only the detail view may be asked, as only it has a quantity control. Returning true
        // marks the message as handled; everything else goes to the base class.
        if (msgId == VN_SELL_ITEM_GET_QUANTITY) {
            ASSERTMSG(FrGetChild(frameId, VN_SELL_ITEM_QUANTITY) && w,
                      "VnSellItem: a quantity outside the detail");
            *reinterpret_cast<uint32_t*>(w) = Chosen();
            if (result) *result = Chosen();
            return true;
        }
        return CVnItem::Message(msgId, w, result);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Keeps the price in step while the player types or uses the spinner.
        if (n->childId == VN_SELL_ITEM_QUANTITY && n->code == VN_QUANTITY_NOTIFY_CHANGED)
            ShowGold(static_cast<uint32_t>(n->word1));
    }
};

// The pane moves from a selection in the inventory to the detail view, through an optional
// question, to one transaction at a time. Nearly all changes end in Update, which alone decides
// whether the sell button works.
class CVnSell final : public UiCtlInstance {
public:
    // The item id in the detail view, or 0 for none. It can go stale when the item disappears, so
    // prices are looked up anew each time.
    uint32_t selected = 0;
    // Set when a sale is sent and cleared by VnPaneAnswer; while it is set no second sale can
    // start.
    bool waiting = false;

    FrameId Detail() const { return FrGetChild(frameId, VN_SELL_DETAIL); }

    void OnCreate(FrWord arg) override {
        // The parameter is the address of a pointer to the offer, hence the extra level.
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_SELL, "VnSell: not a merchant sale offer");
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        FrCreate(frameId, 0x10000, VN_SELL_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextHelp)), u"TxtHelp");
        const FrameId detail = FrCreate(frameId, 0x401 | VN_ITEM_STYLE_FORM, VN_SELL_DETAIL,
                                        VnSellItem, 0, u"ItemDetail");
        // Hidden until Select gives it an item.
        FrShow(detail, 0);
        const FrameId sell = FrCreate(frameId, 0x8002, VN_SELL_BTN_SELL, UiCtlBtn, 0, u"BtnSell");
        CtlBtnSetText(sell, TextEncodeId(kTextSell));
        const FrameId exit = FrCreate(frameId, 0x8000, VN_SELL_BTN_EXIT, UiCtlBtn, 0, u"BtnExit");
        CtlBtnSetText(exit, TextEncodeId(kTextExit));
        // Nothing is selected yet, so this leaves the new sell button disabled.
        Update();
        // Each inventory entry is drawn by VnSellItem, so it shows the merchant's price. The setup
        // is static, so its address stays valid after this method returns.
        static const VnInventorySetup kSetup{0, nullptr, 0, VnSellItem};
        const VnInventorySetup* setup = &kSetup;
        FrCreate(frameId, 0, VN_SELL_INVENTORY, VnPlayerInventory, reinterpret_cast<FrWord>(setup),
                 u"PlayerInventory");
        FrSetForm(frameId, u"VnSell");
    }

    uint32_t Quantity() const {
        // Answered here, because a hidden detail has no item to give a quantity for.
        if (!selected) return 0;
        uint32_t q = 0;
        FrSendMsg(Detail(), VN_SELL_ITEM_GET_QUANTITY, reinterpret_cast<FrWord>(&q), 0);
        return q;
    }

    // Gives kNoPrice when nothing is selected, because item 0 has no price.
    uint32_t Total() const { return pTotal(pUnitPrice(selected), Quantity()); }

    // Enables the button under the same conditions that Sell checks again: an item, a unit price
    // that is known and not 0, a total that fits, and no sale under way.
    void Update() {
        const uint32_t unit = pUnitPrice(selected);
        if (const FrameId sell = FrGetChild(frameId, VN_SELL_BTN_SELL))
            FrEnable(sell,
                     selected && unit != kNoPrice && unit != 0 && Total() != kNoPrice && !waiting);
    }

    void Select(uint32_t itemId) {
        // An open question belongs to the former item. Sell takes whatever is selected when Yes is
        // pressed, so a question left open would sell the new item under the old one's name.
        if (const FrameId confirm = FrGetChild(frameId, VN_SELL_CONFIRM)) FrDestroy(confirm);
        // An id without an item counts as no selection.
        selected = itemId && ItCliItemExists(itemId) ? itemId : 0;
        if (selected) {
            FrSendMsg(Detail(), VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(&selected), 0);
            FrShow(Detail(), 1);
        } else {
            FrSendMsg(Detail(), VN_ITEM_FORGET, 0, 0);
            FrShow(Detail(), 0);
        }
        Update();
    }

    void SetQuantity(uint32_t q) {
        if (!selected) return;
        const FrameId edit = FrGetChild(Detail(), VN_SELL_ITEM_QUANTITY);
        // Setting the quantity this way is silent and clamps it to the stack.
        FrSendMsg(edit, VN_QUANTITY_SET, q, 0);
        // Since the control did not notify, its change is reported on its behalf, so the detail
        // view updates the gold. Quantity() is read back to pass the clamped number: asking for 50
        // of a stack of 20 reports 20.
        FrNotifyParent(edit, VN_QUANTITY_NOTIFY_CHANGED, Quantity(), 0);
        Update();
    }

    // Called with false from the button or the inventory and with true from the question.
    // Everything is checked on both calls, as the item or its price may have changed while the
    // question was open.
    void Sell(bool asked) {
        if (!selected || waiting) return;
        const uint32_t unit = pUnitPrice(selected), total = Total();
        if (unit == kNoPrice || unit == 0 || total == kNoPrice) return;
        // Customized items, those in an equipment slot and those in use need the player's consent
        // first; the sale then waits for the question's Yes.
        const bool special = ItCliItemIsCustomized(selected) ||
                             ItCliItemGetEquipSlot(selected) != kNotEquipped ||
                             ItCliItemIsInUse(selected);
        if (special && !asked) {
            Confirm();
            return;
        }
        // The transaction takes arrays of ids and quantities; these two locals stand for arrays of
        // length 1.
        const uint32_t item = selected, q = Quantity();
        // The pane waits only if the transaction was accepted; otherwise no answer would come to
        // clear the flag and the button would stay disabled.
        if (VnGetTransactProc()(VN_KIND_SELL, 0, 1, &item, &q, total, 0, nullptr, nullptr))
            waiting = true;
        Update();
    }

    void Confirm() {
        // Asking again replaces the open question, so there is at most one.
        if (const FrameId old = FrGetChild(frameId, VN_SELL_CONFIRM)) FrDestroy(old);
        // Without a name (the item's record is incomplete) the question stands alone.
        const ConstEncodedText name = ItCliItemGetName(selected, kNameFlags, 0);
        const EncodedText text =
            name ? TextEncodeFmt(kTextConfirm, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)
                 : TextEncodeId(kTextConfirm);
        const FrameId d = FrCreate(frameId, 0x95000, VN_SELL_CONFIRM, UiCtlMsgDlgSkin,
                                   reinterpret_cast<FrWord>(text), u"Confirm");
        FrPushHandler(d, UiCtlDlg, 0);
        // Button 6 is Yes and button 4 is No; OnChildNotify acts on 6 alone, so No sells nothing.
        FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
        FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_SELL_CONFIRM:
                if (n->code == DLGMSG_NOTIFY_BTN6) Sell(true);
                return;
            case VN_SELL_INVENTORY:
                // This notification carries a pointer to the item id, null when the selection is
                // cleared, whereas the action below carries the id itself.
                if (n->code == VN_INV_NOTIFY_SELECTED)
                    Select(n->word1 ? *reinterpret_cast<const uint32_t*>(n->word1) : 0);
                // Acting on an entry sells only if it is the selected one, so the price and
                // quantity sold are those shown in the detail view.
                if (n->code == VN_INV_NOTIFY_ACTION && static_cast<uint32_t>(n->word1) == selected)
                    Sell(false);
                return;
            case VN_SELL_DETAIL:
                // A changed quantity can push the total past 32 bits or bring it back, so the
                // button is judged again.
                Update();
                return;
            case VN_SELL_BTN_SELL:
                if (n->code == kNotifyClicked) Sell(false);
                return;
            case VN_SELL_BTN_EXIT:
                if (n->code == kNotifyClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            default:
                return;
        }
    }
};

}  // namespace

uint32_t VnSellItem(FrameMsg* msg, FrWord w, FrWord l) {
    return VnItemProc<CVnSellItem>(msg, w, l);
}

uint32_t VnSell(FrameMsg* msg, FrWord w, FrWord l) {
    CVnSell* self = msg->instance && *msg->instance ? UiCtlInstanceGet<CVnSell>(msg) : nullptr;
    if (self) {
        // Only the two vendor events carry a record in word 1; the other messages use the word as
        // a plain number and must not read through this pointer.
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                // An event that was not this pane's changes nothing. When it was, waiting is
                // already cleared and Update can enable the button again.
                if (VnPaneAnswer(msg->frameId, msg->msgId, r, VN_KIND_SELL, &self->waiting,
                                 VN_SELL_MSG_BOX, kSoundSold))
                    self->Update();
                return 0;
            case VN_SELL_SELECT:
                self->Select(static_cast<uint32_t>(w));
                return 0;
            case VN_SELL_SET_QUANTITY:
                self->SetQuantity(static_cast<uint32_t>(w));
                return 0;
            case VN_SELL_GET_QUANTITY:
                return self->Quantity();
            case VN_SELL_GET_TOTAL:
                // The result is kNoPrice, 0xFFFFFFFF, when nothing is selected or there is no
                // valid total, so callers must not take it for an amount of gold.
                return self->Total();
            case VN_SELL_IS_WAITING:
                return self->waiting ? 1 : 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnSell>(msg, w, l);
}
