// The trader sell pane and its sale entry.
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmTipItem.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnInventory.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnRules.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"

namespace {

// Runs the pane where the player sells items to a trader at prices the server names. The inventory
// child reports the listed items, whose prices are asked in batches, and the selected one; quote
// request, quote and sale then follow, ordered by one state variable that Reset returns to
// browsing. A waiting sale ends with the done event, with the item leaving or with its stack
// falling below the trade unit, and whichever comes first resets the pane so that the others find
// nothing to do. VnTradeSellFilter decides by category what is listed.
constexpr uint32_t kTsTextExit = 967, kTsTextQuote = 1057, kTsTextSell = 1045;
constexpr uint32_t kTsTextHelp = 1058, kTsTextHelpQuote = 1059, kTsTextLabel = 1062;
constexpr uint32_t kTsTextUnknown = 1063, kTsTextQuantity = 1044;
constexpr uint32_t kTsSound = 144759, kTsClicked = 6;
constexpr uint32_t kTsColourGrey = 0xFFA0A0A0, kTsColourEnough = 0xFFFFEAB8;
constexpr uint32_t kTsColourShort = 0xFFFC423B;

FrameId pTsButton(FrameId parent, uint32_t id, const char16_t* name, uint32_t text) {
    const FrameId b = FrCreate(parent, 0x8000, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// Text id 0 makes a control without text, to be filled later, as Refresh does with the quantity.
FrameId pTsText(FrameId parent, uint32_t id, uint32_t style, const char16_t* name, uint32_t text) {
    return FrCreate(parent, style, id, CtlTextProc,
                    reinterpret_cast<FrWord>(text ? TextEncodeId(text) : nullptr), name);
}

void pTsPlaySound() {
    char16_t name[4] = {};
    FileMakeName(kTsSound, name);
    UiSoundPlay(name, 0);
}

// Answers 0 for no item and for one that no longer exists, so a vanished item fails the comparison
// with the trade unit like an empty stack.
uint32_t pTsQuantity(uint32_t item) {
    return item && ItCliItemExists(item) ? ItCliItemGetQuantity(item) : 0;
}

// One of the player's items with the price the trader pays for one unit.
class CVnTradeSellItem final : public CVnItem {
public:
    // Never 0, because the message that sets it turns 0 into 1. The detail keeps the 1, as Quote
    // sends it a quantity but no unit.
    uint32_t tradeUnit = 1;
    uint32_t price = 0;

    // The form of a row depends on its item. Without an item, or without data for it, the row
    // takes the form for items that do not stack.
    const char16_t* Form() const override {
        if (Detail()) return u"VnTradeSell-Item-Detail";
        const ItCliItemData* data =
            itemId && ItCliItemExists(itemId) ? ItCliItemGetData(itemId) : nullptr;
        return data && (data->flags & ITEM_DATA_FLAG_STACKABLE) ? u"VnTradeSell-Item"
                                                                : u"VnTradeSell-Item-NonStackable";
    }

    // The detail gets the gold display alone. A row starts with the gold hidden behind the unknown
    // text, as no price has come yet, and with an empty quantity text for Refresh to fill.
    void CreateChildren() override {
        const FrameId gold = FrCreate(frameId, 0, VN_TRADE_ITEM_GOLD, GmGold, 0, u"Gold");
        if (Detail()) return;
        FrShow(gold, 0);
        const FrameId label =
            pTsText(frameId, VN_TRADE_ITEM_TXT_LABEL, 0x2000, u"TxtGoldLabel", kTsTextLabel);
        FrSendMsg(label, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kTsColourGrey), 0);
        pTsText(frameId, VN_TRADE_ITEM_TXT_UNKNOWN, 0x2000, u"TxtGoldUnknown", kTsTextUnknown);
        const FrameId q = pTsText(frameId, VN_TRADE_ITEM_TXT_QUANTITY, 0x8000, u"TxtQuantity", 0);
        FrSendMsg(q, CTLTEXT_SETSTYLE, 16, 0);
    }

    // Three equal columns: with x 0 and width 300 the quantity starts at 0, the label at 100, and
    // the gold and the unknown text both at 200. The last two share a column because SetPrice
    // shows one of them at a time.
    void LayoutExtras(float x, float width, float height) override {
        const float third = width / 3;
        for (uint32_t c : {VN_TRADE_ITEM_TXT_QUANTITY, VN_TRADE_ITEM_TXT_LABEL})
            if (const FrameId f = FrGetChild(frameId, c))
                FrSetPosition(f, FrPoint{c == VN_TRADE_ITEM_TXT_QUANTITY ? x : x + third, 0},
                              FrSize{third, height});
        for (uint32_t c : {VN_TRADE_ITEM_GOLD, VN_TRADE_ITEM_TXT_UNKNOWN})
            if (const FrameId f = FrGetChild(frameId, c))
                FrSetPosition(f, FrPoint{x + 2 * third, 0}, FrSize{third, height});
    }

    // The quantity counts whole trade units: 25 pieces at a unit of 10 give 2, while 7 pieces give
    // 0 and take the colour for too few. At a unit of 1 the text is hidden for a single piece and
    // shown for a stack of 5. On a change the form is chosen again, since the new item may stack
    // where the old one did not. The detail has no quantity text and leaves early.
    void Refresh(bool changed) override {
        CVnItem::Refresh(changed);
        if (changed && FrTestStyle(frameId, VN_ITEM_STYLE_FORM)) FrSetForm(frameId, Form());
        const FrameId text = FrGetChild(frameId, VN_TRADE_ITEM_TXT_QUANTITY);
        if (!text) return;
        const uint32_t q = pTsQuantity(itemId);
        const uint32_t n = tradeUnit ? q / tradeUnit : 0;
        FrShow(text, tradeUnit > 1 || n > 1 ? 1 : 0);
        CtlTextSetText(text, TextEncodeFmt(kTsTextQuantity, TEXT_PARAM_NUM1, n, TEXT_PARAM_END));
        const uint32_t colour = q >= tradeUnit ? kTsColourEnough : kTsColourShort;
        FrSendMsg(text, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
    }

    // Sold in units of more than one: the tip names the unit.
    void SetTip() override {
        if (tradeUnit < 2) {
            CVnItem::SetTip();
            return;
        }
        const GmTipItemUnitsRecord record{itemId, tradeUnit, 255};
        FrSetTip(frameId, 0, GmTipItemUnits, &record, sizeof record);
    }

    // A price of 0 means not known, and a row then shows the unknown text in place of the gold.
    // The detail returns before that lookup, as it lacks the text and the assertion would fail.
    void SetPrice(uint32_t p) {
        price = p;
        const FrameId gold = FrGetChild(frameId, VN_TRADE_ITEM_GOLD);
        ASSERTMSG(gold, "VnTradeSellItem: no gold display");
        FrSendMsg(gold, GM_GOLD_MSG_SET, p, 0);
        if (Detail()) return;
        const FrameId unknown = FrGetChild(frameId, VN_TRADE_ITEM_TXT_UNKNOWN);
        ASSERTMSG(unknown, "VnTradeSellItem: no unknown-price text");
        FrShow(gold, p ? 1 : 0);
        FrShow(unknown, p ? 0 : 1);
    }

    bool Message(uint32_t msgId, FrWord w, uint32_t* result) override {
        switch (msgId) {
            case VN_TRADE_ITEM_SET_PRICE:
                SetPrice(static_cast<uint32_t>(w));
                return true;
            case VN_TRADE_ITEM_SET_UNIT:
                // The tip and the number of units both depend on the trade unit, so both are made
                // anew. Refresh gets false because the item is the same and its form can stay.
                tradeUnit = static_cast<uint32_t>(w) ? static_cast<uint32_t>(w) : 1;
                if (!Detail()) SetTip();
                Refresh(false);
                return true;
            case VN_TRADE_ITEM_GET_PRICE:
                if (result) *result = price;
                return true;
            default:
                return CVnItem::Message(msgId, w, result);
        }
    }
};

// The selection is kept here from the inventory's notifications, where the buy pane asks its list.
// The created state lasts until the end of OnCreate and has a purpose of its own: price requests
// are collected during it instead of being sent one by one.
class CVnTradeSell final : public UiCtlInstance {
public:
    // Set with the request and kept while the sale waits, so that answers and item events can be
    // matched to it. Reset returns it to 0.
    uint32_t quotedItem = 0;
    uint32_t quotedPrice = 0;
    std::vector<uint32_t> waiting;  // items whose price is still to be asked
    uint32_t selected = 0;
    uint32_t tradeUnit = 1;
    uint32_t state = VN_TRADE_CREATED;

    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    FrameId Inventory() const { return Child(VN_TRADE_SELL_INVENTORY); }

    // The inventory writes the entry through the pointer; without an answer it stays 0, which
    // callers take as not listed. The inventory itself is tested because notifications may come
    // before the child can be found.
    FrameId Entry(uint32_t item) const {
        FrameId entry = 0;
        if (item && Inventory())
            FrSendMsg(Inventory(), VN_INV_GET_ENTRY, item, reinterpret_cast<FrWord>(&entry));
        return entry;
    }

    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_TRADE_SELL, "VnTradeSell: not a trader offer");
        const uint32_t category = static_cast<uint32_t>(record->words[0]);
        tradeUnit = static_cast<uint32_t>(record->words[1]);
        // A unit of 0 would let QuoteAllowed accept an empty stack, since 0 pieces are not fewer
        // than 0.
        if (!tradeUnit) {
            LogPrintfA(kLogError, "VnTradeSell: a trade unit of 0 taken as 1");
            tradeUnit = 1;
        }
        waiting.reserve(32);
        const FrameId back =
            FrCreate(frameId, 0, VN_TRADE_SELL_BACKGROUND, UiCtlFrameSkin, 0, u"QuoteBackground");
        FrSetHandlerFlags(back, UiCtlFrameSkin, 2, 0);
        FrSetZOrder(back, -1);
        pTsButton(frameId, VN_TRADE_SELL_BTN_EXIT, u"BtnExit", kTsTextExit);
        pTsButton(frameId, VN_TRADE_SELL_BTN_QUOTE, u"BtnRequestQuote", kTsTextQuote);
        pTsButton(frameId, VN_TRADE_SELL_BTN_SELL, u"BtnSell", kTsTextSell);
        const FrameId detail = FrCreate(frameId, VN_ITEM_STYLE_DETAIL | VN_ITEM_STYLE_FORM,
                                        VN_TRADE_SELL_DETAIL, VnTradeSellItem, 0, u"ItemDetail");
        FrShow(detail, 0);
        // Gives the inventory the filter, the category to test under and the procedure for its
        // entries. The record is a local, so its address is good only until OnCreate returns.
        const VnInventorySetup setup{0, VnTradeSellFilter, category, VnTradeSellItem};
        const VnInventorySetup* pointer = &setup;
        FrCreate(frameId, 0, VN_TRADE_SELL_INVENTORY, VnPlayerInventory,
                 reinterpret_cast<FrWord>(pointer), u"PlayerInventory");
        pTsText(frameId, VN_TRADE_SELL_TXT_HELP, 0, u"TxtHelp", kTsTextHelp);
        pTsText(frameId, VN_TRADE_SELL_TXT_HELP_QUOTE, 0, u"TxtHelpQuote", kTsTextHelpQuote);
        FrSetForm(frameId, u"VnTradeSell");
        for (uint32_t e : {uint32_t(CH_EVENT_VENDOR_FAILED), uint32_t(CH_EVENT_VENDOR_PRICES),
                           uint32_t(CH_EVENT_VENDOR_DONE), uint32_t(CH_EVENT_VENDOR_QUOTE),
                           uint32_t(ITEM_EVENT_ITEM_LEFT), uint32_t(ITEM_EVENT_ITEM_CHANGED)})
            FrSubscribe(frameId, e);
        // The prices held back while the children were made are asked now.
        SendPriceChecks();
        // Leaves the created state; from here on Added sends its price check at once.
        Reset();
    }

    // Price checks of at most 16 ids each, taken from the end of the array.
    void SendPriceChecks() {
        // This argument sets a price check apart from a quote request, which passes null in its
        // place. The pane's state is not touched, so checks can go out beside an open quote.
        static const uint32_t kTsPriceCheck = 1;
        while (!waiting.empty()) {
            // With 35 ids waiting the requests carry 16, 16 and 3: positions 19 to 34, then 3 to
            // 18, then 0 to 2. Working from the end means the remaining ids never have to move.
            const size_t n =
                waiting.size() < VN_TRADE_PRICE_BATCH ? waiting.size() : VN_TRADE_PRICE_BATCH;
            const uint32_t* batch = waiting.data() + waiting.size() - n;
            CharCliQuoteRequest(VN_KIND_TRADE_SELL, &kTsPriceCheck, 0, static_cast<uint32_t>(n),
                                batch, 0, 0, nullptr);
            // Shortened only after the request, because batch points into the vector's own
            // storage.
            waiting.resize(waiting.size() - n);
        }
    }

    // The unit is set on the entry even if the item is not shown, but only a shown item has its
    // price asked. While the pane is being created the ids just pile up, so that OnCreate can send
    // them together.
    void Added(uint32_t item) {
        const FrameId entry = Entry(item);
        if (entry) {
            FrSendMsg(entry, VN_ITEM_SET_QUANTITY, tradeUnit, 0);
            FrSendMsg(entry, VN_TRADE_ITEM_SET_UNIT, tradeUnit, 0);
        }
        uint32_t shown = 0;
        FrSendMsg(Inventory(), VN_INV_IS_SHOWN, item, reinterpret_cast<FrWord>(&shown));
        if (!shown) return;
        for (uint32_t w : waiting)
            if (w == item) return;  // asked once is enough
        waiting.push_back(item);
        if (state != VN_TRADE_CREATED) SendPriceChecks();
    }

    // Applies to a quote that is asked or open. A sale already sent is past cancelling here and
    // ends through its answer or an item event.
    void Withdraw() {
        if (state == VN_TRADE_QUOTED || state == VN_TRADE_SELL_ASKED)
            CharCliTransactCancel(VN_KIND_TRADE_SELL);
    }

    // A sale takes one full unit: at a unit of 10 a stack of 9 cannot be quoted and a stack of 10
    // can.
    bool QuoteAllowed() const { return selected && pTsQuantity(selected) >= tradeUnit; }

    // Withdraw has to see the old state, so it runs before the assignment. The controls are set
    // again even in the browsing state, which is how a new selection reaches the quote button.
    // After a reset during a waiting sale, late answers no longer match the state and are ignored.
    void Reset() {
        if (state != VN_TRADE_BROWSING) {
            Withdraw();
            state = VN_TRADE_BROWSING;
            quotedItem = quotedPrice = 0;
        }
        FrEnable(Child(VN_TRADE_SELL_BTN_QUOTE), QuoteAllowed() ? 1 : 0);
        FrEnable(Child(VN_TRADE_SELL_BTN_SELL), 0);
        FrShow(Child(VN_TRADE_SELL_BTN_QUOTE), 1);
        FrSendMsg(Child(VN_TRADE_SELL_DETAIL), VN_ITEM_FORGET, 0, 0);
        FrShow(Child(VN_TRADE_SELL_DETAIL), 0);
        FrShow(Child(VN_TRADE_SELL_TXT_HELP_QUOTE), 1);
    }

    // Works in any state and leaves an open quote as it is. Items that have left the inventory
    // since the request have no entry and are passed over; null arrays leave all prices unchanged.
    void Prices(uint32_t count, const uint32_t* ids, const uint32_t* prices) {
        if (count > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnTradeSell: %u prices cut to %u", count, CH_VENDOR_LIST_MAX);
            count = CH_VENDOR_LIST_MAX;
        }
        for (uint32_t i = 0; i < count && ids && prices; ++i)
            if (const FrameId entry = Entry(ids[i]))
                FrSendMsg(entry, VN_TRADE_ITEM_SET_PRICE, prices[i], 0);
    }

    // The item goes into the count and ids of what the player gives. The button is disabled at
    // once, because a second click would meet the assertion in the asked state.
    void RequestQuote() {
        ASSERTMSG(state == VN_TRADE_BROWSING && selected, "VnTradeSell: a quote outside browsing");
        const uint32_t item = selected;
        CharCliQuoteRequest(VN_KIND_TRADE_SELL, nullptr, 0, 1, &item, 0, 0, nullptr);
        FrEnable(Child(VN_TRADE_SELL_BTN_QUOTE), 0);
        state = VN_TRADE_SELL_ASKED;
        quotedItem = item;
    }

    // The event names no vendor kind, so only the item asked for last, in the asked state, is
    // accepted. If its entry has gone meanwhile, Reset cancels the quote. The sell button needs no
    // further test here, as the player pays nothing.
    void Quote(uint32_t item, uint32_t price) {
        if (state != VN_TRADE_SELL_ASKED || item != quotedItem) return;
        if (!Entry(item)) {
            LogPrintfA(kLogError, "VnTradeSell: a quote for item %u no longer listed", item);
            Reset();
            return;
        }
        quotedPrice = price;
        state = VN_TRADE_QUOTED;
        const FrameId detail = Child(VN_TRADE_SELL_DETAIL);
        FrSendMsg(detail, VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        FrSendMsg(detail, VN_ITEM_SET_QUANTITY, tradeUnit, 0);
        FrSendMsg(detail, VN_TRADE_ITEM_SET_PRICE, price, 0);
        FrShow(Child(VN_TRADE_SELL_BTN_QUOTE), 0);
        FrShow(Child(VN_TRADE_SELL_TXT_HELP_QUOTE), 0);
        FrShow(detail, 1);
        FrEnable(Child(VN_TRADE_SELL_BTN_SELL), 1);
    }

    // The item stands on the giving side and the quoted price as the gold to receive, the reverse
    // of a purchase. The new state makes selection changes leave the pane alone until the sale is
    // settled.
    void Sell() {
        ASSERTMSG(state == VN_TRADE_QUOTED && quotedItem, "VnTradeSell: a sale without a quote");
        const uint32_t item = quotedItem;
        VnGetTransactProc()(VN_KIND_TRADE_SELL, 0, 1, &item, nullptr, quotedPrice, 0, nullptr,
                            nullptr);
        state = VN_TRADE_SELL_WAITING;
        FrEnable(Child(VN_TRADE_SELL_BTN_SELL), 0);
    }

    // Does nothing if an item event has already ended the wait, so the sound is not played twice.
    // The price is written to the entry, if the item still has one, before Reset clears it.
    void Done() {
        if (state != VN_TRADE_SELL_WAITING) return;
        if (const FrameId entry = Entry(quotedItem))
            FrSendMsg(entry, VN_TRADE_ITEM_SET_PRICE, quotedPrice, 0);
        Reset();
        pTsPlaySound();
    }

    // Covers a refused quote and a refused sale. The earlier box goes first, since both use the
    // same child id. After a refused quote the state is still asked, so Reset sends the cancel as
    // well.
    void Failed(uint32_t code) {
        if (state != VN_TRADE_SELL_ASKED && state != VN_TRADE_SELL_WAITING) return;
        if (const FrameId old = Child(VN_TRADE_SELL_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(frameId, VN_TRADE_SELL_MSG_BOX,
                            TextEncodeId(VnItemResultText(VN_KIND_TRADE_SELL, code)), 0, 0);
        Reset();
    }

    void ItemLeft(uint32_t item) {
        for (size_t i = 0; i < waiting.size(); ++i)
            if (waiting[i] == item) {
                // The last id takes the place of the removed one, as order does not matter: 7, 8,
                // 9 without 7 becomes 9, 8. One removal is enough because Added refuses
                // duplicates.
                waiting[i] = waiting.back();
                waiting.pop_back();
                break;
            }
        // Reset sets quotedItem to 0, so this also stops events that come after the sale has been
        // settled.
        if (!item || item != quotedItem) return;
        if (state == VN_TRADE_SELL_WAITING) {
            Reset();
            pTsPlaySound();  // the sale took the item
        } else if (state == VN_TRADE_QUOTED || state == VN_TRADE_SELL_ASKED) {
            Reset();
        }
    }

    // While browsing, a growing or shrinking stack only switches the quote button. Otherwise the
    // quoted item matters once it falls below one unit: at a unit of 10, a waiting sale that takes
    // a stack from 15 to 5 ends here, while one from 25 to 15 is left for Done.
    void ItemChanged(uint32_t item) {
        if (state == VN_TRADE_BROWSING) {
            if (item == selected) FrEnable(Child(VN_TRADE_SELL_BTN_QUOTE), QuoteAllowed() ? 1 : 0);
            return;
        }
        if (item != quotedItem || pTsQuantity(item) >= tradeUnit) return;
        if (state == VN_TRADE_SELL_WAITING) {
            Reset();
            pTsPlaySound();
        } else if (state == VN_TRADE_QUOTED || state == VN_TRADE_SELL_ASKED) {
            Reset();
        }
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        switch (n->childId) {
            case VN_TRADE_SELL_INVENTORY:
                // The two notifications use word1 differently: an added item comes as the id
                // itself, a selected one as the address of its id, with null for no selection.
                if (n->code == VN_INV_NOTIFY_ADDED) {
                    Added(static_cast<uint32_t>(n->word1));
                } else if (n->code == VN_INV_NOTIFY_SELECTED) {
                    selected = n->word1 ? *reinterpret_cast<const uint32_t*>(n->word1) : 0;
                    // The selection is noted in all states, but Reset is held back in two. During
                    // a waiting sale it would forget the item; during creation it would work on
                    // children not yet made and end the collecting of price checks.
                    if (state != VN_TRADE_SELL_WAITING && state != VN_TRADE_CREATED) Reset();
                }
                return;
            case VN_TRADE_SELL_BTN_QUOTE:
                if (n->code == kTsClicked) RequestQuote();
                return;
            case VN_TRADE_SELL_BTN_SELL:
                if (n->code == kTsClicked) Sell();
                return;
            case VN_TRADE_SELL_BTN_EXIT:
                if (n->code == kTsClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            default:
                return;
        }
    }

    void OnDestroy() override {
        // Closing the pane gives up an asked or open quote; a sale already sent is left alone.
        if (state != VN_TRADE_BROWSING) Withdraw();
    }
};

}  // namespace

// An item that does not exist or has no data is not listed. The answer is inverted at the end,
// because 0 means listed.
uint32_t VnTradeSellFilter(uint32_t itemId, uint32_t category) {
    if (!itemId || !ItCliItemExists(itemId)) return 1;
    const ItCliItemData* data = ItCliItemGetData(itemId);
    if (!data) return 1;
    const uint32_t f = data->flags, t = data->type;
    bool shown = false;
    switch (category) {
        case 10: {
            // A negative dye answer is listed, and so is any other value except 0, 1 and 14: -1
            // and 5 pass, 14 does not.
            uint32_t colours[4] = {};
            const int32_t dye = ItCliItemGetDyeColors(itemId, colours);
            shown = !(f & 0x100) && t == 10 && (dye < 0 || (dye != 0 && dye != 1 && dye != 14));
            break;
        }
        // Categories 11 and 258 divide type 11 by flag 0x20: it must be set here and clear there,
        // so no item is listed in both.
        case 11:
            shown = !(f & 0x100) && t == 11 && (f & 0x20);
            break;
        case 14:
        // For these two the category number is itself the item type to match.
        case 31:
            shown = t == category;
            break;
        case 257:
            shown = t == 8 && ItCliItemGetModifier603(itemId) == 0 && !(f & 0x800000);
            break;
        case 258:
            // The mask 0x120 joins 0x100 and 0x20, so both flags must be clear, and 0x20000 as
            // well.
            shown = !(f & 0x120) && t == 11 && !(f & 0x20000);
            break;
        default:
            shown = false;
    }
    return shown ? 0 : 1;
}

uint32_t VnTradeSellItem(FrameMsg* msg, FrWord w, FrWord l) {
    return VnItemProc<CVnTradeSellItem>(msg, w, l);
}

// Messages that arrive before the instance exists go to UiCtlInstanceProc. Vendor records are read
// as pointer-sized words through r, which is valid only in the event cases, since w need not be an
// address elsewhere.
uint32_t VnTradeSell(FrameMsg* msg, FrWord w, FrWord l) {
    CVnTradeSell* self =
        msg->instance && *msg->instance ? UiCtlInstanceGet<CVnTradeSell>(msg) : nullptr;
    if (self) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_TRADE_RESET:
                self->Reset();
                return 0;
            case VN_TRADE_GET_STATE:
                return self->state;
            case VN_TRADE_GET_QUOTE:
                return self->quotedPrice;
            case VN_TRADE_GET_QUOTED_ITEM:
                return self->quotedItem;
            case CH_EVENT_VENDOR_PRICES:
                // Prices, done and failed name their vendor kind in the first word, and the buy
                // pane hears them too. The quote event has no kind and is sorted out by Quote.
                if (r && r[0] == VN_KIND_TRADE_SELL)
                    self->Prices(static_cast<uint32_t>(r[1]),
                                 reinterpret_cast<const uint32_t*>(r[2]),
                                 reinterpret_cast<const uint32_t*>(r[3]));
                return 0;
            case CH_EVENT_VENDOR_QUOTE:
                if (r) self->Quote(static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]));
                return 0;
            case CH_EVENT_VENDOR_DONE:
                if (r && r[0] == VN_KIND_TRADE_SELL) self->Done();
                return 0;
            case CH_EVENT_VENDOR_FAILED:
                if (r && r[0] == VN_KIND_TRADE_SELL) self->Failed(static_cast<uint32_t>(r[1]));
                return 0;
            case ITEM_EVENT_ITEM_LEFT: {
                // Item events are made of 32-bit words, unlike the vendor records, so r would read
                // them at the wrong width on a 64-bit platform. The item id is the second word
                // here and the first in the changed event.
                const auto* record = reinterpret_cast<const uint32_t*>(w);
                if (record) self->ItemLeft(record[1]);
                return 0;
            }
            case ITEM_EVENT_ITEM_CHANGED:
                if (w) self->ItemChanged(*reinterpret_cast<const uint32_t*>(w));
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnTradeSell>(msg, w, l);
}
