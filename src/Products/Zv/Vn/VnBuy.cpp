// The merchant buy pane.
#include "Products/Zv/Vn/VnBuy.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCliTrade.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kTextHelp = 965, kTextGold = 1043, kTextBuy = 964, kTextExit = 967;
constexpr uint32_t kSoundBought = 144759, kNoPrice = 0xFFFFFFFF;
constexpr uint32_t kFlagStackable = 0x80000, kNotifyClicked = 6;
constexpr float kPriceFactor = 1.0f;  // the merchant's factor; the server always sends 1.0

VnTransactProc& pTransact() {
    static VnTransactProc proc = CharCliTransact;
    return proc;
}

FrameId pButton(FrameId parent, uint32_t id, uint32_t style, const char16_t* name, uint32_t text) {
    const FrameId b = FrCreate(parent, style, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

class CVnBuy final : public UiCtlInstance {
public:
    struct Good {
        uint32_t itemId;
        uint32_t price;  // kNoPrice: beyond what a price can be
        bool stackable;
    };
    Good goods[CH_VENDOR_LIST_MAX] = {};
    uint32_t count = 0;
    uint32_t selected = 0;
    uint32_t quantity = 0;
    bool waiting = false;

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
        FrCreate(frameId, 0xA000, VN_BUY_TXT_GOLD, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextGold)), u"TxtGold");
        FrCreate(frameId, GM_GOLD_RED_CHARACTER, VN_BUY_TOTAL, GmGold, 0, u"Detail");
        pButton(frameId, VN_BUY_BTN_BUY, 0x8002, u"BtnBuy", kTextBuy);
        pButton(frameId, VN_BUY_BTN_EXIT, 0x8000, u"BtnExit", kTextExit);
        FrSetForm(frameId, u"VnBuy");
        Update();
    }

    const Good* Find(uint32_t itemId) const {
        for (uint32_t i = 0; i < count; ++i)
            if (goods[i].itemId == itemId) return &goods[i];
        return nullptr;
    }

    // The merchant's goods; server data, so unknown items and prices that
    // cannot be computed are logged and left without a price.
    void SetGoods(uint32_t n, const uint32_t* ids) {
        count = 0;
        Select(0);
        if (n > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnBuy: %u goods cut to %u", n, CH_VENDOR_LIST_MAX);
            n = CH_VENDOR_LIST_MAX;
        }
        for (uint32_t i = 0; i < n && ids; ++i) {
            const ItCliItemData* data =
                ItCliItemExists(ids[i]) ? ItCliItemGetData(ids[i]) : nullptr;
            if (!data) {
                LogPrintfA(kLogError, "VnBuy: unknown item %u skipped", ids[i]);
                continue;
            }
            Good g{ids[i], kNoPrice, (data->flags & kFlagStackable) != 0};
            if (!VnBuyUnitPrice(data->value, kPriceFactor, &g.price)) {
                LogPrintfA(kLogError, "VnBuy: item %u of value %u has no price", ids[i],
                           data->value);
                g.price = kNoPrice;
            }
            goods[count++] = g;
        }
    }

    uint32_t Limit() const {
        const Good* g = Find(selected);
        if (!g || g->price == kNoPrice) return 0;
        return VnBuyQuantityLimit(ItCliGetGoldCharacter(), g->price, g->stackable);
    }

    void Select(uint32_t itemId) {
        const Good* g = Find(itemId);
        selected = g ? itemId : 0;
        quantity = selected ? 1 : 0;  // a new good starts at one piece
        Update();
    }

    void SetQuantity(uint32_t q) {
        if (!selected) return;
        const uint32_t limit = Limit();
        quantity = q < 1 ? 1 : q > limit ? limit : q;
        Update();
    }

    uint32_t Total() const {
        const Good* g = Find(selected);
        if (!g || g->price == kNoPrice) return kNoPrice;
        return g->price * quantity;  // price <= 4194303 and quantity <= 250: no overflow
    }

    bool Affordable() const {
        const uint32_t total = Total();
        return selected && quantity && total != kNoPrice && ItCliGetGoldCharacter() >= total;
    }

    void Update() {
        const uint32_t total = Total();
        const FrameId gold = FrGetChild(frameId, VN_BUY_TOTAL);
        if (gold) {
            FrShow(gold, selected && total != kNoPrice ? 1 : 0);
            if (total != kNoPrice) FrSendMsg(gold, GM_GOLD_MSG_SET, total, 0);
        }
        if (const FrameId buy = FrGetChild(frameId, VN_BUY_BTN_BUY))
            FrEnable(buy, Affordable() && !waiting ? 1 : 0);
    }

    void Buy() {
        if (waiting || !Affordable()) return;
        const uint32_t item = selected, q = quantity;
        // One piece needs no quantity list (the plain transaction); more send the list.
        if (pTransact()(VN_KIND_BUY, Total(), 0, nullptr, nullptr, 0, 1, &item,
                        q > 1 ? &q : nullptr))
            waiting = true;
        Update();
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code != kNotifyClicked) return;
        if (n->childId == VN_BUY_BTN_BUY) Buy();
        if (n->childId == VN_BUY_BTN_EXIT) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
    }
};

}  // namespace

void VnSetTransactProc(VnTransactProc proc) { pTransact() = proc ? proc : CharCliTransact; }
VnTransactProc VnGetTransactProc() { return pTransact(); }

uint32_t VnBuy(FrameMsg* msg, FrWord w, FrWord l) {
    CVnBuy* self = msg->instance && *msg->instance ? UiCtlInstanceGet<CVnBuy>(msg) : nullptr;
    if (self) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_ITEMS:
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
                return self->quantity;
            case VN_BUY_GET_LIMIT:
                return self->Limit();
            case VN_BUY_GET_COUNT:
                return self->count;
            case VN_BUY_GET_ITEM:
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
