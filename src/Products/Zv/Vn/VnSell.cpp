// The merchant sell pane.
#include "Products/Zv/Vn/VnSell.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"

namespace {

constexpr uint32_t kTextHelp = 1046, kTextSell = 1045, kTextExit = 967;
constexpr uint32_t kTextConfirm = 36303, kTextYes = 25, kTextNo = 26, kNameFlags = 255;
constexpr uint32_t kSoundSold = 144761, kNoPrice = 0xFFFFFFFF, kNotEquipped = 9;
constexpr uint32_t kNotifyClicked = 6;

class CVnSell final : public UiCtlInstance {
public:
    uint32_t selected = 0;
    uint32_t quantity = 0;
    bool waiting = false;

    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_SELL, "VnSell: not a merchant sale offer");
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        FrCreate(frameId, 0x10000, VN_SELL_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextHelp)), u"TxtHelp");
        FrCreate(frameId, 0, VN_SELL_DETAIL, GmGold, 0, u"ItemDetail");
        const FrameId sell = FrCreate(frameId, 0x8002, VN_SELL_BTN_SELL, UiCtlBtn, 0, u"BtnSell");
        CtlBtnSetText(sell, TextEncodeId(kTextSell));
        const FrameId exit = FrCreate(frameId, 0x8000, VN_SELL_BTN_EXIT, UiCtlBtn, 0, u"BtnExit");
        CtlBtnSetText(exit, TextEncodeId(kTextExit));
        FrSetForm(frameId, u"VnSell");
        Update();
    }

    // The value per piece; kNoPrice for an item the merchant cannot price.
    uint32_t UnitPrice() const {
        if (!selected || !ItCliItemExists(selected)) return kNoPrice;
        const ItCliItemData* data = ItCliItemGetData(selected);
        uint32_t price = kNoPrice;
        if (!data || !VnSellUnitPrice(data->value, &price)) return kNoPrice;
        return price;
    }

    uint32_t Total() const {
        const uint32_t unit = UnitPrice();
        if (unit == kNoPrice) return kNoPrice;
        const uint64_t total = static_cast<uint64_t>(unit) * quantity;
        return total >= kNoPrice ? kNoPrice : static_cast<uint32_t>(total);
    }

    void Update() {
        const uint32_t total = Total();
        if (const FrameId gold = FrGetChild(frameId, VN_SELL_DETAIL)) {
            FrShow(gold, selected && total != kNoPrice ? 1 : 0);
            if (total != kNoPrice) FrSendMsg(gold, GM_GOLD_MSG_SET, total, 0);
        }
        const uint32_t unit = UnitPrice();
        if (const FrameId sell = FrGetChild(frameId, VN_SELL_BTN_SELL))
            FrEnable(sell,
                     selected && unit != kNoPrice && unit != 0 && total != kNoPrice && !waiting);
    }

    void Select(uint32_t itemId) {
        if (const FrameId confirm = FrGetChild(frameId, VN_SELL_CONFIRM)) FrDestroy(confirm);
        selected = itemId && ItCliItemExists(itemId) ? itemId : 0;
        quantity = selected ? ItCliItemGetQuantity(selected) : 0;  // the whole stack
        Update();
    }

    void SetQuantity(uint32_t q) {
        if (!selected) return;
        const uint32_t stack = ItCliItemGetQuantity(selected);
        quantity = q < 1 ? 1 : q > stack ? stack : q;
        Update();
    }

    void Sell(bool asked) {
        if (!selected || waiting) return;
        const uint32_t unit = UnitPrice(), total = Total();
        if (unit == kNoPrice || unit == 0 || total == kNoPrice) return;
        const bool special = ItCliItemIsCustomized(selected) ||
                             ItCliItemGetEquipSlot(selected) != kNotEquipped ||
                             ItCliItemIsInUse(selected);
        if (special && !asked) {
            Confirm();
            return;
        }
        const uint32_t item = selected, q = quantity;
        if (VnGetTransactProc()(VN_KIND_SELL, 0, 1, &item, &q, total, 0, nullptr, nullptr))
            waiting = true;
        Update();
    }

    void Confirm() {
        if (const FrameId old = FrGetChild(frameId, VN_SELL_CONFIRM)) FrDestroy(old);
        // Without a name (the item's record is incomplete) the question stands alone.
        const ConstEncodedText name = ItCliItemGetName(selected, kNameFlags, 0);
        const EncodedText text =
            name ? TextEncodeFmt(kTextConfirm, TEXT_PARAM_TEXT1, name, TEXT_PARAM_END)
                 : TextEncodeId(kTextConfirm);
        const FrameId d = FrCreate(frameId, 0x95000, VN_SELL_CONFIRM, UiCtlMsgDlgSkin,
                                   reinterpret_cast<FrWord>(text), u"Confirm");
        FrPushHandler(d, UiCtlDlg, 0);
        FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(kTextYes)), 0);
        FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(kTextNo)), 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_SELL_CONFIRM) {
            if (n->code == DLGMSG_NOTIFY_BTN6) Sell(true);
            return;
        }
        if (n->code != kNotifyClicked) return;
        if (n->childId == VN_SELL_BTN_SELL) Sell(false);
        if (n->childId == VN_SELL_BTN_EXIT) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
    }
};

}  // namespace

uint32_t VnSell(FrameMsg* msg, FrWord w, FrWord l) {
    CVnSell* self = msg->instance && *msg->instance ? UiCtlInstanceGet<CVnSell>(msg) : nullptr;
    if (self) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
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
                return self->quantity;
            case VN_SELL_GET_TOTAL:
                return self->Total();
            case VN_SELL_IS_WAITING:
                return self->waiting ? 1 : 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnSell>(msg, w, l);
}
