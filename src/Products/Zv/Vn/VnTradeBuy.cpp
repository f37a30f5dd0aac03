// The trader buy pane and its goods entry.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiStart.h"
#include "Products/Zv/Vn/VnBuy.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnItem.h"
#include "Products/Zv/Vn/VnProfessionButton.h"
#include "Products/Zv/Vn/VnRules.h"
#include "Products/Zv/Vn/VnTrade.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCli.h"
#include "client/game/ItCli.h"

namespace {

// Runs the pane where the player buys goods from a trader at a price the server quotes. The price
// event fills the list; a selected good can be quoted, the quote event fills the detail, and the
// buy button hands the purchase to the transaction procedure. One state variable orders these
// steps and Reset leads back to browsing; quote, done and failure events that do not fit the state
// are dropped. quotedItem and quotedPrice are cleared by Reset, so handlers must use them before
// calling it. The goods entry serves both as list row and as detail.
constexpr uint32_t kTbTextBuy = 964, kTbTextExit = 967, kTbTextQuote = 1050;
constexpr uint32_t kTbTextGold = 1043, kTbTextHelp = 1051, kTbTextHelp14 = 99907;
constexpr uint32_t kTbTextHelpQuote = 1052, kTbTextPriceLabel = 1053, kTbTextUnknown = 1054;
constexpr uint32_t kTbSound = 144759, kTbClicked = 6, kTbResultGone = 10;
constexpr uint32_t kTbColourGold = 0xFFFFEAB8, kTbColourGrey = 0xFFA0A0A0;

FrameId pTbButton(FrameId parent, uint32_t id, uint32_t style, const char16_t* name,
                  uint32_t text) {
    const FrameId b = FrCreate(parent, style, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

FrameId pTbText(FrameId parent, uint32_t id, uint32_t style, const char16_t* name, uint32_t text,
                const uint32_t* colour) {
    const FrameId t = FrCreate(parent, style, id, CtlTextProc,
                               reinterpret_cast<FrWord>(TextEncodeId(text)), name);
    // The colour goes by address; null leaves the control's own colour.
    if (colour) FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(colour), 0);
    return t;
}

// The sound is known by number: FileMakeName writes its name into the zeroed buffer of four
// characters, and UiSoundPlay is given that name. Done calls this once a purchase has gone
// through.
void pTbPlaySound() {
    char16_t name[4] = {};
    FileMakeName(kTbSound, name);
    UiSoundPlay(name, 0);
}

// A trader's good: its price once the server named it, "unknown" before.
class CVnTradeBuyItem final : public CVnItem {
public:
    // 0 stands for a price not known yet, here as in the messages that set and read it.
    uint32_t price = 0;

    const char16_t* Form() const override { return u"VnTradeBuy-Item-Detail"; }

    // Makes the children that SetPrice later switches between. A list row starts with the gold
    // hidden and the unknown text shown, which matches the starting price of 0. The detail gets
    // the gold display alone, as the pane shows it only once a quote has brought a price.
    void CreateChildren() override {
        const FrameId gold = FrCreate(frameId, Detail() ? uint32_t(GM_GOLD_RED_CHARACTER) : 0u,
                                      VN_TRADE_ITEM_GOLD, GmGold, 0, u"Gold");
        if (Detail()) return;
        FrShow(gold, 0);
        pTbText(frameId, VN_TRADE_ITEM_TXT_LABEL, 0x2000, u"TxtGoldLabel", kTbTextPriceLabel,
                &kTbColourGrey);
        pTbText(frameId, VN_TRADE_ITEM_TXT_UNKNOWN, 0x2000, u"TxtGoldUnknown", kTbTextUnknown,
                nullptr);
    }

    // Gives a third of the width to the label and two thirds to the price: with x 10 and width 300
    // the label takes 10 to 110, and the gold and the unknown text both take 110 to 310. These two
    // can share the place because SetPrice shows one and hides the other. Children the detail does
    // not have are passed over.
    void LayoutExtras(float x, float width, float height) override {
        for (uint32_t c : {VN_TRADE_ITEM_TXT_LABEL, VN_TRADE_ITEM_GOLD, VN_TRADE_ITEM_TXT_UNKNOWN})
            if (const FrameId f = FrGetChild(frameId, c))
                FrSetPosition(
                    f, FrPoint{c == VN_TRADE_ITEM_TXT_LABEL ? x : x + width / 3, 0},
                    FrSize{c == VN_TRADE_ITEM_TXT_LABEL ? width / 3 : width * 2 / 3, height});
    }

    // In a list row a price of 0 swaps the gold for the unknown text, and a later price other than
    // 0 swaps them back. The detail must return before the second lookup: it has no unknown text,
    // so the assertion would fail there.
    void SetPrice(uint32_t p) {
        price = p;
        const FrameId gold = FrGetChild(frameId, VN_TRADE_ITEM_GOLD);
        ASSERTMSG(gold, "VnTradeBuyItem: no gold display");
        FrSendMsg(gold, GM_GOLD_MSG_SET, p, 0);
        if (Detail()) return;
        const FrameId unknown = FrGetChild(frameId, VN_TRADE_ITEM_TXT_UNKNOWN);
        ASSERTMSG(unknown, "VnTradeBuyItem: no unknown-price text");
        FrShow(gold, p ? 1 : 0);
        FrShow(unknown, p ? 0 : 1);
    }

    // Takes the two price messages and leaves other ids to CVnItem. A caller that passes no result
    // pointer gets no price, but the message still counts as handled.
    bool Message(uint32_t msgId, FrWord w, uint32_t* result) override {
        if (msgId == VN_TRADE_ITEM_SET_PRICE) {
            SetPrice(static_cast<uint32_t>(w));
            return true;
        }
        if (msgId == VN_TRADE_ITEM_GET_PRICE) {
            if (result) *result = price;
            return true;
        }
        return CVnItem::Message(msgId, w, result);
    }
};

// The state runs from created to browsing, then asked, quoted and waiting. The quote button
// belongs to browsing with a good selected, the buy button to an open quote that the carried gold
// can pay.
class CVnTradeBuy final : public UiCtlInstance {
public:
    // Set when the quote is asked, not when it arrives, so that Quote can match the answer to the
    // question. It stays set while the purchase waits.
    uint32_t quotedItem = 0;
    uint32_t quotedPrice = 0;
    bool professionButtons = false;
    // Pieces in one purchase, taken from the open record; rows and detail both receive it as their
    // quantity.
    uint32_t tradeUnit = 1;
    uint32_t state = VN_TRADE_CREATED;

    // The pane's child is a view around the list. The goods are children of the frame answered
    // here, with the item id as child id, so a lookup by item has to go through List and not
    // through the view.
    FrameId List() const { return CtlQuery7FFFFFFC(FrGetChild(frameId, VN_TRADE_BUY_LIST)); }
    FrameId Detail() const { return FrGetChild(frameId, VN_TRADE_BUY_DETAIL); }
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }

    // Answers the selected item's id, or 0 without a selection. SetGoods refuses id 0, so the two
    // cases cannot be confused.
    uint32_t Selection() const {
        CtlFrameListSelection s{};
        FrSendMsg(List(), CTLFRAMELIST_GETSELECTION, 0, reinterpret_cast<FrWord>(&s));
        return s.hasSelection ? s.childId : 0;
    }

    // arg is the address of a pointer to the open record, hence the double indirection. The
    // record's first word is the category, which decides on the profession buttons and the help
    // text; the second is the trade unit.
    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_TRADE_BUY, "VnTradeBuy: not a trader offer");
        const uint32_t category = static_cast<uint32_t>(record->words[0]);
        tradeUnit = static_cast<uint32_t>(record->words[1]);
        professionButtons = category == VN_TRADE_CATEGORY_PROFESSIONS;
        const FrameId back =
            FrCreate(frameId, 0, VN_TRADE_BUY_BACKGROUND, UiCtlFrameSkin, 0, u"QuoteBackground");
        FrSetHandlerFlags(back, UiCtlFrameSkin, 2, 0);
        FrSetZOrder(back, -1);
        pTbButton(frameId, VN_TRADE_BUY_BTN_BUY, 0x8000, u"BtnBuy", kTbTextBuy);
        pTbButton(frameId, VN_TRADE_BUY_BTN_EXIT, 0x8000, u"BtnExit", kTbTextExit);
        pTbButton(frameId, VN_TRADE_BUY_BTN_QUOTE, 0x8000, u"BtnRequestQuote", kTbTextQuote);
        FrCreate(frameId, GM_GOLD_CHARACTER | GM_GOLD_NO_DRAG, VN_TRADE_BUY_GOLD_INV, GmGold, 0,
                 u"GoldInv");
        const FrameId detail = FrCreate(frameId, VN_ITEM_STYLE_DETAIL | VN_ITEM_STYLE_FORM,
                                        VN_TRADE_BUY_DETAIL, VnTradeBuyItem, 0, u"ItemDetail");
        FrShow(detail, 0);
        // Static because its address is handed to the view: a local would be gone once OnCreate
        // returns.
        static const CtlViewContent kTbRows{0x6000, CtlFrameListSelectProc, 0};
        const FrameId view = FrCreate(frameId, 0x8000, VN_TRADE_BUY_LIST, UiCtlViewSkin,
                                      reinterpret_cast<FrWord>(&kTbRows), u"ListItems");
        FrPushHandler(view, UiCtlFrameSkin, 0);
        pTbText(frameId, VN_TRADE_BUY_TXT_GOLD, 0xA000, u"TxtGoldLabel", kTbTextGold,
                &kTbColourGold);
        pTbText(frameId, VN_TRADE_BUY_TXT_HELP, 0, u"TxtHelp",
                category == 14 ? kTbTextHelp14 : kTbTextHelp, nullptr);
        pTbText(frameId, VN_TRADE_BUY_TXT_HELP_QUOTE, 0, u"TxtHelpQuote", kTbTextHelpQuote,
                nullptr);
        if (professionButtons) {
            // From profBtn10 down to profBtn0: one radio group, its head created first.
            static const char16_t* const kTbNames[VN_TRADE_PROF_BUTTONS] = {
                u"profBtn0", u"profBtn1", u"profBtn2", u"profBtn3", u"profBtn4", u"profBtn5",
                u"profBtn6", u"profBtn7", u"profBtn8", u"profBtn9", u"profBtn10"};
            for (uint32_t i = VN_TRADE_PROF_BUTTONS; i-- > 0;) {
                const FrameId b =
                    FrCreate(frameId, i == VN_TRADE_PROF_BUTTONS - 1 ? 0x30100 : 0x10100,
                             VN_TRADE_BUY_PROF_FIRST + i, VnProfessionButton, 0, kTbNames[i]);
                // The button keeps its profession, and OnChildNotify reads it back with
                // VN_PROF_GET when the button is checked.
                FrSendMsg(b, VN_PROF_SET, VnTradeButtonProfession(i), 0);
            }
        }
        FrSetForm(frameId, u"VnTradeBuy");
        // Reset works on the buttons, texts and detail, so it can run only after they are made.
        // Coming from the created state it sends no cancel. The events are subscribed to last, so
        // their handlers meet a complete pane in the browsing state.
        Reset();
        FrSubscribe(frameId, CH_EVENT_VENDOR_FAILED);
        FrSubscribe(frameId, CH_EVENT_VENDOR_PRICES);
        FrSubscribe(frameId, CH_EVENT_VENDOR_DONE);
        FrSubscribe(frameId, CH_EVENT_VENDOR_QUOTE);
        FrSubscribe(frameId, ITEM_EVENT_GOLD_CARRIED);
    }

    // Cancels only a quote that is asked or open. A purchase already sent is not cancelled, and
    // the other states have nothing to withdraw.
    void Withdraw() {
        if (state == VN_TRADE_QUOTED || state == VN_TRADE_BUY_ASKED)
            CharCliTransactCancel(VN_KIND_TRADE_BUY);
    }

    // Withdraw reads the old state, so it has to come before the assignment. The controls are set
    // even when the pane is already browsing, which brings the quote button in line with the
    // selection. A reset while a purchase waits forgets the quoted item; a Done or Failed that
    // arrives afterwards finds another state and is ignored.
    void Reset() {
        if (state != VN_TRADE_BROWSING) {
            Withdraw();
            state = VN_TRADE_BROWSING;
            quotedItem = quotedPrice = 0;
        }
        FrEnable(Child(VN_TRADE_BUY_BTN_BUY), 0);
        FrEnable(Child(VN_TRADE_BUY_BTN_QUOTE), Selection() ? 1 : 0);
        FrShow(Child(VN_TRADE_BUY_BTN_QUOTE), 1);
        FrSendMsg(Detail(), VN_ITEM_FORGET, 0, 0);
        FrShow(Detail(), 0);
        FrShow(Child(VN_TRADE_BUY_TXT_HELP_QUOTE), 1);
    }

    // The goods and their prices; server data, so unknown and repeated ids are
    // logged and skipped.
    void SetGoods(uint32_t count, const uint32_t* ids, const uint32_t* prices) {
        // Withdraws an open quote before its row goes away with the old list.
        Reset();
        FrSendMsg(List(), CTLFRAMELIST_CLEAR, 0, 0);
        if (count > CH_VENDOR_LIST_MAX) {
            LogPrintfA(kLogError, "VnTradeBuy: %u goods cut to %u", count, CH_VENDOR_LIST_MAX);
            count = CH_VENDOR_LIST_MAX;
        }
        // The arrays are tested in the loop condition, so a null one leaves the list empty.
        for (uint32_t i = 0; i < count && ids && prices; ++i) {
            const uint32_t id = ids[i];
            if (!id || !ItCliItemExists(id)) {
                LogPrintfA(kLogError, "VnTradeBuy: unknown item %u skipped", id);
                continue;
            }
            if (FrGetChild(List(), id)) {
                LogPrintfA(kLogError, "VnTradeBuy: item %u listed twice", id);
                continue;
            }
            // The item id becomes the child id, which the test for repeated items above and the
            // later lookups by item rely on.
            const FrameId entry =
                CtlQuery65Args4(List(), 0, id, VnTradeBuyItem, reinterpret_cast<FrWord>(&id));
            FrSendMsg(entry, VN_ITEM_SET_QUANTITY, tradeUnit, 0);
            FrSendMsg(entry, VN_TRADE_ITEM_SET_PRICE, prices[i], 0);
        }
        if (!professionButtons) return;
        // A new list opens on the character's own profession; profession 0 matches the last
        // button. Filter is called directly, so the rows do not depend on the button sending a
        // notification when it is checked from code.
        const uint32_t p = CharCliAgentGetPrimaryProfession(CharCliGetControlledAgentId());
        for (uint32_t i = 0; i < VN_TRADE_PROF_BUTTONS; ++i)
            if (VnTradeButtonProfession(i) == p)
                FrSendMsg(Child(VN_TRADE_BUY_PROF_FIRST + i), CTLBTN_SETCHECK, 1, 0);
        Filter(p);
    }

    // Rows are hidden rather than removed, so they keep their prices and another profession can be
    // chosen without a new list from the server.
    void Filter(uint32_t p) {
        const FrameId list = List();
        for (FrameId e = FrGetRelative(list, FR_REL_FIRST_CREATED, 0); e;
             e = FrGetRelative(list, FR_REL_NEXT_CREATED, e)) {
            const uint32_t id = FrGetChildId(e);
            const CtlFrameListShow show{id, VnTradeProfessionShows(p, ItCliItemGetProfession(id))};
            FrSendMsg(list, CTLFRAMELIST_SHOWITEM, reinterpret_cast<FrWord>(&show), 0);
        }
    }

    // The item goes in the last two arguments, the count and ids of what the player receives; the
    // sell pane fills an earlier pair for what the player gives. Disabling the button keeps a
    // second click from reaching the assertion, which accepts the browsing state only.
    void RequestQuote() {
        const uint32_t item = Selection();
        ASSERTMSG(state == VN_TRADE_BROWSING && item, "VnTradeBuy: a quote outside browsing");
        CharCliQuoteRequest(VN_KIND_TRADE_BUY, nullptr, 0, 0, nullptr, 0, 1, &item);
        FrEnable(Child(VN_TRADE_BUY_BTN_QUOTE), 0);
        state = VN_TRADE_BUY_ASKED;
        quotedItem = item;
    }

    // The exact price is enough: for a quote of 500 the button is on with 500 gold and off with
    // 499. It runs when the quote arrives and again when the carried gold changes, but only in the
    // quoted state; otherwise a waiting purchase would get its button back.
    void CheckGold() {
        FrEnable(Child(VN_TRADE_BUY_BTN_BUY), ItCliGetGoldCharacter() >= quotedPrice ? 1 : 0);
    }

    // The quote event carries an item and a price but no vendor kind, so the state and the item
    // decide whether the answer belongs here. If item 9 was asked last, a late answer for item 7
    // is dropped.
    void Quote(uint32_t item, uint32_t price) {
        if (state != VN_TRADE_BUY_ASKED || item != quotedItem) return;
        if (!FrGetChild(List(), item)) {
            LogPrintfA(kLogError, "VnTradeBuy: a quote for item %u no longer listed", item);
            // The state is still asked at this point, so Reset also cancels the quote.
            Reset();
            return;
        }
        state = VN_TRADE_QUOTED;
        quotedPrice = price;
        FrSendMsg(Detail(), VN_ITEM_SET_ITEM, reinterpret_cast<FrWord>(&item), 0);
        FrSendMsg(Detail(), VN_ITEM_SET_QUANTITY, tradeUnit, 0);
        FrSendMsg(Detail(), VN_TRADE_ITEM_SET_PRICE, price, 0);
        FrShow(Child(VN_TRADE_BUY_BTN_QUOTE), 0);
        FrShow(Child(VN_TRADE_BUY_TXT_HELP_QUOTE), 0);
        FrShow(Detail(), 1);
        CheckGold();
    }

    // Passes the quoted price as the gold to give and the item as the one to receive. Leaving the
    // quoted state keeps changes of gold or selection from disturbing the pane until Done or
    // Failed arrives.
    void Buy() {
        ASSERTMSG(state == VN_TRADE_QUOTED && quotedItem, "VnTradeBuy: a purchase without a quote");
        const uint32_t item = quotedItem;
        VnGetTransactProc()(VN_KIND_TRADE_BUY, quotedPrice, 0, nullptr, nullptr, 0, 1, &item,
                            nullptr);
        state = VN_TRADE_BUY_WAITING;
        FrEnable(Child(VN_TRADE_BUY_BTN_BUY), 0);
    }

    // The price paid becomes the price shown in the row. This has to happen before Reset, which
    // clears both the item and the price.
    void Done() {
        if (state != VN_TRADE_BUY_WAITING) return;
        if (const FrameId entry = FrGetChild(List(), quotedItem))
            FrSendMsg(entry, VN_TRADE_ITEM_SET_PRICE, quotedPrice, 0);
        else
            LogPrintfA(kLogError, "VnTradeBuy: item %u bought but not listed", quotedItem);
        Reset();
        pTbPlaySound();
    }

    // Serves a refused quote and a refused purchase alike. The old box is destroyed first because
    // the new one takes the same child id. The row is removed before Reset, since the test needs
    // the state and the item that Reset clears.
    void Failed(uint32_t code) {
        if (state != VN_TRADE_BUY_WAITING && state != VN_TRADE_BUY_ASKED) return;
        if (const FrameId old = Child(VN_TRADE_BUY_MSG_BOX)) FrDestroy(old);
        // Code 10 says the good is gone: only an answer to a quote removes it; a
        // purchase that fails so keeps the list as it is.
        if (code == kTbResultGone && state == VN_TRADE_BUY_ASKED && FrGetChild(List(), quotedItem))
            FrSendMsg(List(), CTLFRAMELIST_REMOVEITEM, quotedItem, 0);
        UiErrorMsgBoxCreate(frameId, VN_TRADE_BUY_MSG_BOX,
                            TextEncodeId(VnItemResultText(VN_KIND_TRADE_BUY, code)), 0, 0);
        Reset();
    }

    // A row hidden by the profession filter counts as absent: the selection is cleared, just as
    // for item 0.
    void Select(uint32_t item) {
        if (item && FrGetChild(List(), item) && FrIsVisible(FrGetChild(List(), item)))
            FrSendMsg(List(), CTLFRAMELIST_SELECT, item, 0);
        else
            FrSendMsg(List(), CTLFRAMELIST_CLEARSELECTION, 0, 0);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        // Filter buttons are handled by range, before the switch. Losing the check needs no
        // action, since the button that gains it sets the new filter.
        if (n->childId >= VN_TRADE_BUY_PROF_FIRST &&
            n->childId < VN_TRADE_BUY_PROF_FIRST + VN_TRADE_PROF_BUTTONS) {
            if (n->code == CTLBTN_NOTIFY_CHECKED)
                Filter(FrSendMsg(Child(n->childId), VN_PROF_GET, 0, 0));
            return;
        }
        switch (n->childId) {
            case VN_TRADE_BUY_BTN_QUOTE:
                if (n->code == kTbClicked) RequestQuote();
                return;
            case VN_TRADE_BUY_BTN_BUY:
                if (n->code == kTbClicked) Buy();
                return;
            case VN_TRADE_BUY_BTN_EXIT:
                if (n->code == kTbClicked) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
                return;
            case VN_TRADE_BUY_LIST:
                if (n->code == CTLFRAMELIST_NOTIFY_DESELECTED) {
                    // While a purchase waits, a lost selection must not clear quotedItem, which
                    // Done needs to find the row.
                    if (state != VN_TRADE_BUY_WAITING) Reset();
                } else if (n->code == CTLFRAMELIST_NOTIFY_SELECTED) {
                    // Another good drops an open quote, as a cleared selection does.
                    if (state == VN_TRADE_QUOTED || state == VN_TRADE_BUY_ASKED) Reset();
                    // Not reached in effect while a purchase waits; the Reset that follows the
                    // answer reads the selection and enables the button then.
                    if (state == VN_TRADE_BROWSING) FrEnable(Child(VN_TRADE_BUY_BTN_QUOTE), 1);
                }
                return;
            default:
                return;
        }
    }

    void OnDestroy() override {
        // Closing the pane gives up a quote, while a purchase already sent is left to finish.
        if (state != VN_TRADE_BROWSING) Withdraw();
    }
};

}  // namespace

// The table follows the order of the buttons, not of the profession numbers: button 8 gives 10,
// button 9 gives 9 and button 10 gives 0. A number past the table gives 0 too.
uint32_t VnTradeButtonProfession(uint32_t button) {
    static const uint32_t kTbProfessions[VN_TRADE_PROF_BUTTONS] = {1, 2, 3,  4, 5, 6,
                                                                   7, 8, 10, 9, 0};
    return button < VN_TRADE_PROF_BUTTONS ? kTbProfessions[button] : 0;
}

// A chosen profession shows exact matches only, so goods without a profession are missing from it.
// Profession 0 shows just those goods, which carry either 0 or ITEM_PROFESSION_NONE.
bool VnTradeProfessionShows(uint32_t p, uint32_t itemProfession) {
    if (p) return itemProfession == p;
    return itemProfession == 0 || itemProfession == ITEM_PROFESSION_NONE;
}

uint32_t VnTradeBuyItem(FrameMsg* msg, FrWord w, FrWord l) {
    return VnItemProc<CVnTradeBuyItem>(msg, w, l);
}

// Without an instance the message goes straight to UiCtlInstanceProc. w is a plain number in some
// messages, such as the item to select, and the address of a record in the events, so r may be
// read only in the event cases.
uint32_t VnTradeBuy(FrameMsg* msg, FrWord w, FrWord l) {
    CVnTradeBuy* self =
        msg->instance && *msg->instance ? UiCtlInstanceGet<CVnTradeBuy>(msg) : nullptr;
    if (self) {
        const auto* r = reinterpret_cast<const uintptr_t*>(w);
        switch (msg->msgId) {
            case VN_TRADE_RESET:
                self->Reset();
                return 0;
            case VN_TRADE_GET_STATE:
                return self->state;
            case VN_TRADE_SELECT:
                self->Select(static_cast<uint32_t>(w));
                return 0;
            case VN_TRADE_GET_QUOTE:
                return self->quotedPrice;
            case VN_TRADE_GET_QUOTED_ITEM:
                return self->quotedItem;
            case CH_EVENT_VENDOR_PRICES:
                // The record holds the kind, the count, the ids and the prices. The sell pane
                // listens to the same event, so the kind is tested first.
                if (r && r[0] == VN_KIND_TRADE_BUY)
                    self->SetGoods(static_cast<uint32_t>(r[1]),
                                   reinterpret_cast<const uint32_t*>(r[2]),
                                   reinterpret_cast<const uint32_t*>(r[3]));
                return 0;
            case CH_EVENT_VENDOR_QUOTE:
                if (r) self->Quote(static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]));
                return 0;
            case CH_EVENT_VENDOR_DONE:
                if (r && r[0] == VN_KIND_TRADE_BUY) self->Done();
                return 0;
            case CH_EVENT_VENDOR_FAILED:
                if (r && r[0] == VN_KIND_TRADE_BUY) self->Failed(static_cast<uint32_t>(r[1]));
                return 0;
            case ITEM_EVENT_GOLD_CARRIED:
                if (self->state == VN_TRADE_QUOTED) self->CheckGold();
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnTradeBuy>(msg, w, l);
}
