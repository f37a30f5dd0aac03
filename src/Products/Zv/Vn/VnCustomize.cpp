// The item customisation pane and its entry.
#include "Products/Zv/Vn/VnCustomize.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmItemConfirm.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/ItCli.h"

namespace {

// Lets the player pick one of their items and sends its customisation for a fixed price. The
// inventory child reports a selection, which the pane copies into a detail entry together with the
// price. That entry works out whether customising is possible and notifies the pane, which
// switches the button. A press sends the transaction at once or, for some items, after a
// confirmation child agrees. From then on the waiting flag keeps the button off until the vendor's
// answer reaches VnCustomize. List entries and the detail share one class and differ by Detail().
constexpr uint32_t kCuTextHelp = 978, kCuTextCustomize = 977, kCuTextExit = 967;
constexpr uint32_t kCuTextCustomized = 979, kCuSound = 144762, kCuClicked = 6;
constexpr uint32_t kCuNotifyPossible = 9, kCuFlagCustomizable = 0x2000000;
constexpr uint32_t kCuColourGrey = 0xFFA0A0A0, kCuColourPlain = 0xFFF0F0F0;

// Zero means no item; testing it first lets an empty entry count as unknown without asking the
// item client.
bool pCuKnown(uint32_t item) { return item && ItCliItemExists(item); }

// One of the player's items, greyed once customised; the detail shows the price.
class CVnCustomizeItem final : public CVnItem {
public:
    // The last answer of Evaluate, kept so that the pane hears only of changes.
    uint32_t possible = 0;
    // Stays 0 until VN_CUST_ITEM_SET_PRICE arrives. Select sends that to the detail only; with a
    // price of 0 the gold test in Evaluate passes for any amount.
    uint32_t price = 0;

    const char16_t* Form() const override {
        return Detail() ? u"VnCustomize-Item-Detail" : u"VnCustomize-Item";
    }

    void CreateChildren() override {
        // Gold can change while the item does not, so the entry listens for it and evaluates
        // again.
        FrSubscribe(frameId, ITEM_EVENT_GOLD_CARRIED);
        if (Detail()) {
            FrCreate(frameId, GM_GOLD_RED_CHARACTER, VN_CUST_ITEM_GOLD, GmGold, 0, u"Gold");
        } else {
            const FrameId t = FrCreate(frameId, 0xA000, VN_CUST_ITEM_TXT_CUSTOMIZED, CtlTextProc,
                                       reinterpret_cast<FrWord>(TextEncodeId(kCuTextCustomized)),
                                       u"TxtCustomized");
            FrSetFont(t, 2);
        }
    }

    void LayoutExtras(float x, float width, float height) override {
        // CreateChildren makes just one of these two, so both can be given the same place; the
        // absent one is skipped.
        for (uint32_t c : {VN_CUST_ITEM_GOLD, VN_CUST_ITEM_TXT_CUSTOMIZED})
            if (const FrameId f = FrGetChild(frameId, c))
                FrSetPosition(f, FrPoint{x, 0}, FrSize{width, height});
    }

    bool Customized() const { return pCuKnown(itemId) && ItCliItemIsCustomized(itemId); }

    void Refresh(bool changed) override {
        CVnItem::Refresh(changed);
        const uint32_t colour = Customized() ? kCuColourGrey : kCuColourPlain;
        // The colour travels as the address of a local, good only for the duration of the send.
        FrSendMsg(FrGetChild(frameId, VN_ITEM_CHILD_NAME), CTLTEXTML_SETTEXTCOLOR,
                  reinterpret_cast<FrWord>(&colour), 0);
        if (const FrameId mark = FrGetChild(frameId, VN_CUST_ITEM_TXT_CUSTOMIZED))
            FrShow(mark, Customized() ? 1 : 0);
        // A new item can change the answer even though price and gold stay the same.
        Evaluate();
    }

    // Needs a known item, enough gold and the item client's consent. With a price of 100 and 80
    // gold the answer is 0; when gold rises to 120 the gold event runs this again, possible
    // becomes 1 and the detail notifies the pane once. A list entry changes its value silently.
    void Evaluate() {
        const uint32_t now =
            pCuKnown(itemId) && ItCliGetGoldCharacter() >= price && ItCliItemCanCustomize(itemId)
                ? 1
                : 0;
        if (now == possible) return;
        possible = now;
        if (Detail()) FrNotifyParent(frameId, kCuNotifyPossible, possible, 0);
    }

    bool Message(uint32_t msgId, FrWord w, uint32_t* result) override {
        if (msgId == VN_CUST_ITEM_SET_PRICE) {
            price = static_cast<uint32_t>(w);
            if (const FrameId gold = FrGetChild(frameId, VN_CUST_ITEM_GOLD))
                FrSendMsg(gold, GM_GOLD_MSG_SET, price, 0);
            Evaluate();
            return true;
        }
        if (msgId == VN_CUST_ITEM_GET_POSSIBLE) {
            if (result) *result = possible;
            return true;
        }
        if (msgId == ITEM_EVENT_GOLD_CARRIED) {
            Evaluate();
            return true;
        }
        // Everything else, such as VN_ITEM_SET_ITEM, is left to the base entry.
        return CVnItem::Message(msgId, w, result);
    }
};

class CVnCustomize final : public UiCtlInstance {
public:
    uint32_t price = 0;
    // Set by Customize. Nothing in this class resets it; VnCustomize hands its address to
    // VnPaneAnswer when the vendor answers.
    bool waiting = false;
    // Item id shown in the detail, 0 for none.
    uint32_t selected = 0;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    void OnCreate(FrWord arg) override {
        // The argument points to a word that holds the record pointer, hence the double
        // indirection. A missing record or one of another kind fails the assertion.
        const auto* record = arg ? *reinterpret_cast<const VnOpenRecord* const*>(arg) : nullptr;
        ASSERTMSG(record && record->kind == VN_KIND_CUSTOMIZE, "VnCustomize: not a customiser");
        price = record->word;
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        FrCreate(frameId, 0x10000, VN_CUST_TXT_HELP, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kCuTextHelp)), u"TxtHelp");
        const FrameId detail = FrCreate(frameId, 0x401 | VN_ITEM_STYLE_FORM, VN_CUST_DETAIL,
                                        VnCustomizeItem, 0, u"ItemDetail");
        // Hidden until Select gives it an item.
        FrShow(detail, 0);
        CtlBtnSetText(
            FrCreate(frameId, 0x8002, VN_CUST_BTN_CUSTOMIZE, UiCtlBtn, 0, u"BtnCustomize"),
            TextEncodeId(kCuTextCustomize));
        FrEnable(Child(VN_CUST_BTN_CUSTOMIZE), 0);
        CtlBtnSetText(FrCreate(frameId, 0x8000, VN_CUST_BTN_EXIT, UiCtlBtn, 0, u"BtnExit"),
                      TextEncodeId(kCuTextExit));
        // The inventory is made last, so the detail and the button already exist if it reports a
        // selection during its creation. Both setup and pointer are locals, so the addresses
        // handed over are good only until OnCreate returns.
        const VnInventorySetup setup{0x400, VnCustomizeFilter, 0, VnCustomizeItem};
        const VnInventorySetup* pointer = &setup;
        FrCreate(frameId, 0, VN_CUST_INVENTORY, VnPlayerInventory,
                 reinterpret_cast<FrWord>(pointer), u"PlayerInventory");
        FrSetForm(frameId, u"VnCustomize");
    }

    void Select(uint32_t item) {
        const FrameId detail = Child(VN_CUST_DETAIL);
        if (!detail) return;  // the inventory selects while the pane is being made
        selected = item;
        if (item) {
            FrSendMsg(detail, VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(&item), 0);
            FrSendMsg(detail, VN_CUST_ITEM_SET_PRICE, price, 0);
            FrShow(detail, 1);
            // The detail notifies only when its answer changes. Going from one possible item to
            // another raises no notice, so the button is set here directly.
            FollowDetail();
        } else {
            FrSendMsg(detail, VN_ITEM_FORGET, 0, 0);
            FrShow(detail, 0);
            FrEnable(Child(VN_CUST_BTN_CUSTOMIZE), 0);
        }
    }

    // The button follows whether the detail's item can be customised now.
    void FollowDetail() {
        const bool possible =
            selected && FrSendMsg(Child(VN_CUST_DETAIL), VN_CUST_ITEM_GET_POSSIBLE, 0, 0) != 0;
        FrEnable(Child(VN_CUST_BTN_CUSTOMIZE), possible && !waiting ? 1 : 0);
    }

    // An item with a nonzero ItCliItemGetWord17 must be confirmed first, and the transaction then
    // starts from the confirmation's notice; others are sent straight away.
    void Press() {
        ASSERTMSG(selected, "VnCustomize: nothing to customise");
        if (ItCliItemGetWord17(selected)) {
            // The child id is reused, so an earlier confirmation has to go before a new one is
            // made.
            if (const FrameId old = Child(VN_CUST_CONFIRM)) FrDestroy(old);
            const uint32_t create[2] = {selected, GM_ITEM_CONFIRM_CUSTOMIZE};
            FrCreate(frameId, 0, VN_CUST_CONFIRM, MarpConfirmRemoval,
                     reinterpret_cast<FrWord>(create), nullptr);
            return;
        }
        Customize();
    }

    void Customize() {
        const uint32_t item = selected;
        VnGetTransactProc()(VN_KIND_CUSTOMIZE, price, 1, &item, nullptr, 0, 0, nullptr, nullptr);
        // Switched off at once so that the same item is not sent again by a second press while the
        // answer is pending.
        FrEnable(Child(VN_CUST_BTN_CUSTOMIZE), 0);
        waiting = true;
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_CUST_BTN_EXIT:
                if (n->code == kCuClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_CUST_BTN_CUSTOMIZE:
                if (n->code == kCuClicked) Press();
                return;
            case VN_CUST_DETAIL:
                if (n->code == kCuNotifyPossible)
                    FrEnable(Child(VN_CUST_BTN_CUSTOMIZE), n->word1 && !waiting ? 1 : 0);
                return;
            case VN_CUST_INVENTORY:
                // The two notices use word 1 differently: a selection carries a pointer to the
                // item id (null for none), an action carries the id itself.
                if (n->code == VN_INV_NOTIFY_SELECTED)
                    Select(n->word1 ? *reinterpret_cast<const uint32_t*>(n->word1) : 0);
                else if (n->code == VN_INV_NOTIFY_ACTION && selected &&
                         static_cast<uint32_t>(n->word1) == selected)
                    CtlSend64(Child(VN_CUST_BTN_CUSTOMIZE));
                return;
            case VN_CUST_CONFIRM:
                // The confirmation counts only for the item still selected: if it was opened for
                // item 7 and item 9 has been picked since, the notice is dropped.
                if (n->code == 6 && selected && static_cast<uint32_t>(n->word1) == selected)
                    Customize();
                return;
            default:
                return;
        }
    }
};

}  // namespace

// The data flag decides first, so an item without it is hidden even if customised. Customised
// items are let through before ItCliItemCanCustomize is asked, which keeps them listed whatever it
// would answer.
uint32_t VnCustomizeFilter(uint32_t itemId, uint32_t) {
    if (!pCuKnown(itemId)) return 1;
    const ItCliItemData* data = ItCliItemGetData(itemId);
    if (!data || !(data->flags & kCuFlagCustomizable)) return 1;
    if (ItCliItemIsCustomized(itemId)) return 0;
    return ItCliItemCanCustomize(itemId) ? 0 : 1;
}

uint32_t VnCustomizeItem(FrameMsg* msg, FrWord w, FrWord l) {
    return VnItemProc<CVnCustomizeItem>(msg, w, l);
}

uint32_t VnCustomize(FrameMsg* msg, FrWord w, FrWord l) {
    // Members are read only through an existing instance; without one, creation included, the
    // message goes to UiCtlInstanceProc.
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnCustomize>(msg);
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_CUST_IS_WAITING:
                return self->waiting ? 1 : 0;
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                // After the answer the button follows the item again (a failure leaves
                // everything as it was).
                if (VnPaneAnswer(msg->frameId, msg->msgId, r, VN_KIND_CUSTOMIZE, &self->waiting,
                                 VN_CUST_MSG_BOX, kCuSound))
                    self->FollowDetail();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnCustomize>(msg, w, l);
}
