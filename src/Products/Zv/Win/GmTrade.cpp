// The player trade window: the prompt, both offers and the window's one
// outstanding request to the trade client.
#include "Products/Zv/Win/GmTrade.h"
#include "Products/Zv/Win/GmTradeCart.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlMsgDlg.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrNonclient.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Gm/GmSplitDlg.h"
#include "Products/Zv/Ui/Controls/UiCtlGroup.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiStart.h"
#include "client/game/CharCliNames.h"
#include "client/game/CommCli.h"
#include "client/game/ItCli.h"
#include "client/game/ItemName.h"
#include "client/game/TrdCli.h"
#include "client/game/ConstText.h"

namespace {

constexpr uint32_t kChatChannel = 10;
constexpr uint32_t kTextCaption = 1099, kTextReceived = 1100, kTextGiven = 1101;
constexpr uint32_t kTextWithdraw = 1102, kTextNotice = 1103, kTextPartnerOffer = 1104;
constexpr uint32_t kTextPartnerWithdrew = 1105, kTextPlayerOffer = 1106, kTextSubmit = 1107;
constexpr uint32_t kTextPrompt = 1108, kTextView = 1109, kTextConfirmFlagged = 1110;
constexpr uint32_t kTextCancelled = 1113, kTextDecline = 19, kTextAccept = 35;
constexpr uint32_t kTextPartnerModifying = 73528, kTextWarnModified = 40466;
constexpr uint32_t kTextConfirmCustomized = 77619, kTextConfirmEnd = 77620;
constexpr uint32_t kTextBreak = 2, kTextListSep = 9;
constexpr uint32_t kTextNone = 100267;
constexpr uint32_t kSoundComplete = 0x010211fc, kSoundCancelled = 0x010211fa;
constexpr uint32_t kColourWarn = 0xFFFC423B;
// Bits of CGmTrade::flags. The withdrew bit stays set once the partner has withdrawn an offer,
// while the final bit follows the current offer. A first final offer gives 0x2, its withdrawal
// gives 0x1 and the next final offer gives 0x3, the one combination that brings up the warning
// over the partner's cart.
constexpr uint32_t kFlagPartnerWithdrew = 0x1, kFlagPartnerFinal = 0x2;
constexpr uint32_t kNameFlags = 1, kNameFlagsQuantity = 1027;
// Codes this window sends to its own parent: the first just before a trade view goes away, the
// second when the prompt has turned into the trade view.
constexpr uint32_t kNotifyClosed = 6, kNotifyViewOpened = 7;

// The window's requests to the trade client.
enum : uint32_t {
    // The value of CGmTrade::transaction while no request is outstanding. The client's success and
    // failure events do not say which request they answer, so Result goes by the value stored
    // there. That is why no second request may start before the first is answered.
    kTxNone = 0,
    kTxCancel = 1,
    kTxAccept = 2,
    kTxWithdrawAccept = 3,
    kTxAddItem = 4,
    kTxRemoveItem = 5,
    kTxSubmit = 6,
    kTxWithdrawOffer = 7,
};

// Turns the file id into a name and plays it. It uses nothing of the window, so the closing paths
// can call it after the frame has been destroyed.
void pPlaySound(uint32_t fileId) {
    char16_t name[4] = {};
    FileMakeName(fileId, name);
    UiSoundPlay(name, 0);
}

// The label is set by a message after creation, which lets RefreshControls change the main
// button's text later in the same way.
FrameId pButton(FrameId parent, uint32_t id, const char16_t* name, uint32_t text) {
    const FrameId b = FrCreate(parent, 0x8300, id, UiCtlBtn, 0, name);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// A record of an offer the window may show: a known item and a sane quantity.
bool pRecordValid(const TrdCliOfferRecord& r) {
    // The order matters: id 0 is ruled out before the item lookup. A quantity passes from 1 up to
    // one below the limit. Callers read ItCliItemGetData(...)->flags without a null check of their
    // own, so each record has to come through here first.
    if (r.itemId == 0 || !ItCliItemExists(r.itemId) || r.quantity == 0 ||
        r.quantity >= GM_TRADE_QUANTITY_LIMIT) {
        LogPrintfA(kLogError, "GmTrade: offer record of item %u x %u ignored", r.itemId,
                   r.quantity);
        return false;
    }
    return true;
}

// Appends a piece to a list of texts, the separator between pieces.
EncodedText pJoin(EncodedText list, EncodedText piece, uint32_t separator) {
    // A null on either side adds no separator, so a list has none at its start or end. Joining A
    // to null gives A, joining B to that gives A, separator, B, and joining null again changes
    // nothing.
    if (!piece) return list;
    if (!list) return piece;
    return TextConcat(TextAppendId(list, separator), piece);
}

// What an offer holds, named for the chat: its items, then its gold.
EncodedText pOfferList(uint32_t gold, uint32_t count, const TrdCliOfferRecord* records) {
    // Stays null when there is no valid item and no gold, which Complete takes as nothing to
    // report. Two valid items and 50 gold give three pieces with two separators; a bad record
    // drops out without leaving a gap.
    EncodedText list = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const TrdCliOfferRecord& r = records[i];
        if (!pRecordValid(r)) continue;
        // Stackable items are named with their quantity, others without it, so a single sword is
        // not listed with a count.
        const bool withQuantity =
            (ItCliItemGetData(r.itemId)->flags & ITEM_DATA_FLAG_STACKABLE) != 0;
        list = pJoin(list,
                     withQuantity ? ItCliItemGetName(r.itemId, kNameFlagsQuantity, r.quantity)
                                  : ItCliItemGetName(r.itemId, kNameFlags, 0),
                     kTextListSep);
    }
    if (gold) list = pJoin(list, ItemNameFormatMoney(gold, 0), kTextListSep);
    return list;
}

// One trade as a state machine. An invitation starts at GM_TRADE_INVITED and the View button moves
// it to COMPOSING; a trade that was not an invitation starts there. Submitting leads to SUBMITTED,
// accepting to ACCEPTED, and withdrawing either one goes back to COMPOSING. LOCKED comes from a
// client event and CLOSING from a successful cancel. User actions go out through Run, answers come
// back through OnTradeEvent to Result, and Result may start the next request from the removal
// queue. Several of these calls can destroy the window, so code after them must check the frame
// before touching a member.
class CGmTrade final : public UiCtlInstance {
public:
    void OnCreate(FrWord arg) override {
        // The argument points to a word that in turn holds the pointer to the trade record, hence
        // the two steps.
        const auto* p = reinterpret_cast<const GmTradeParam*>(*reinterpret_cast<FrWord*>(arg));
        ASSERTMSG(p != nullptr, "GmTrade: no trade record");
        // Set before the caption and the prompt are built, because Name() looks the player up by
        // this id.
        partner = p->partner;
        // An event needs an entry here, a case in GmTrade that forwards it and a case in
        // OnTradeEvent that handles it; with one of the three missing it has no effect.
        static const uint32_t kEvents[] = {
            TRD_EVENT_ENDED,          TRD_EVENT_PARTNER_FINAL,    TRD_EVENT_COMPLETE,
            TRD_EVENT_NOTICE,         TRD_EVENT_PARTNER_WITHDREW, TRD_EVENT_LOCKED,
            TRD_EVENT_PARTNER_STATUS, TRD_EVENT_FAILED,           TRD_EVENT_SUCCEEDED,
        };
        for (uint32_t e : kEvents) FrSubscribe(frameId, e);
        FrSetCaption(frameId,
                     TextEncodeFmt(kTextCaption, TEXT_PARAM_TEXT1, Name(), TEXT_PARAM_END));
        if (p->invited) {
            state = GM_TRADE_INVITED;
            FrCreate(frameId, 0x10300, GM_TRADE_TXT_PROMPT, CtlTextProc,
                     reinterpret_cast<FrWord>(
                         TextEncodeFmt(kTextPrompt, TEXT_PARAM_TEXT1, Name(), TEXT_PARAM_END)),
                     u"TxtPrompt");
            pButton(frameId, GM_TRADE_BTN_VIEW, u"BtnView", kTextView);
            pButton(frameId, GM_TRADE_BTN_DECLINE, u"BtnDecline", kTextDecline);
        } else {
            state = GM_TRADE_COMPOSING;
            CreateTradeChildren();
        }
    }

    void OnCloseQuery(FrWord veto) override {
        // The window goes only when the trade client says the trade is over.
        if (veto) *reinterpret_cast<uint32_t*>(veto) = 1;
        // With a request outstanding the close is refused and nothing is sent. The user has to
        // close again after the answer.
        if (TrdCliIsBusy() || transaction != kTxNone) return;
        // Copied to a local because the answer to the cancel may arrive inside Run and destroy the
        // window, after which the member can no longer be read.
        const FrameId self = frameId;
        if (!Run(kTxCancel, [] { return TrdCliCancel(); })) return;
        // No trade was open: nothing was sent, so nothing will answer.
        if (FrIsValid(self) && transaction == kTxCancel && !TrdCliIsBusy()) Result(true);
    }

    // Actions of the child controls, told apart by child id and then by notification code.
    // Handlers that send a request first make sure that the client is idle and no request of the
    // window is outstanding.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        switch (n->childId) {
            case GM_TRADE_BTN_MODIFY:
                if (n->code == FR_NOTIFY_ACTIVATED) MainButton();
                return;
            // Cancel in the trade view and Decline at the prompt share one path: both ask for a
            // close, which OnCloseQuery turns into a cancel request.
            case GM_TRADE_BTN_CANCEL:
            case GM_TRADE_BTN_DECLINE:
                if (n->code == FR_NOTIFY_ACTIVATED) FrClose(frameId);
                return;
            case GM_TRADE_BTN_ACCEPT:
                if (n->code == FR_NOTIFY_ACTIVATED && !TrdCliIsBusy()) Accept();
                return;
            case GM_TRADE_CART_PLAYER:
                if (n->code == GM_TRADE_CART_NOTIFY_ADD)
                    AddItem(uint32_t(n->word1), uint32_t(n->word2));
                if (n->code == GM_TRADE_CART_NOTIFY_REMOVE) QueueRemoval(uint32_t(n->word1));
                return;
            case GM_TRADE_GOLD_EDIT:
                if (n->code == GM_GOLD_EDIT_NOTIFY_AMOUNT) GoldChanged(uint32_t(n->word1));
                return;
            case GM_TRADE_CONFIRM:
                if (n->code == DLGMSG_NOTIFY_BTN6 && transaction == kTxNone && !TrdCliIsBusy())
                    Run(kTxAccept, [] { return TrdCliAccept(); });
                return;
            case GM_TRADE_BTN_VIEW:
                if (n->code == FR_NOTIFY_ACTIVATED) OpenTradeView();
                return;
            default:
                return;
        }
    }

    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        // Layout and measuring run the same Pieces code, so a child added there is counted in
        // both. A null extent means place.
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        Pieces(&r, nullptr);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        FrameRect r{0, 0, m->maxWidth, m->maxHeight};
        FrSize extent{0, 0};
        Pieces(&r, &extent);
        m->size[0] = extent.width;
        m->size[1] = extent.height;
    }

    // ---- Events of the trade client ------------------------------------------------------------

    void OnTradeEvent(uint32_t event, FrWord w) {
        switch (event) {
            case TRD_EVENT_ENDED:
                CloseCancelled(state != GM_TRADE_INVITED);
                return;
            case TRD_EVENT_PARTNER_FINAL:
                flags |= kFlagPartnerFinal;
                if (state != GM_TRADE_INVITED) {
                    RefreshAccept();
                    RefreshPartnerOffer();
                }
                return;
            case TRD_EVENT_COMPLETE:
                Complete();
                return;
            case TRD_EVENT_NOTICE:
                CommCliPostMessage(kChatChannel, TextEncodeFmt(kTextNotice, TEXT_PARAM_TEXT1,
                                                               Name(), TEXT_PARAM_END));
                return;
            case TRD_EVENT_PARTNER_WITHDREW:
                // The final bit is cleared so that the partner's side hides again and Accept is
                // disabled. The withdrew bit stays for the rest of the trade.
                flags = (flags & ~kFlagPartnerFinal) | kFlagPartnerWithdrew;
                if (state != GM_TRADE_INVITED) {
                    // An acceptance applied to the offer that has just gone, so it falls back to
                    // submitted; the own offer stands. The main button needs no update, since it
                    // reads the same in both states.
                    if (state == GM_TRADE_ACCEPTED) state = GM_TRADE_SUBMITTED;
                    RefreshPartnerOffer();
                    RefreshAccept();
                }
                return;
            case TRD_EVENT_LOCKED:
                state = GM_TRADE_LOCKED;
                // Unlike the lock that Run sets and RefreshControls lifts, the freeze is not
                // undone anywhere in this class. Cancel is left as it is.
                Send(GM_TRADE_CART_PLAYER, GM_TRADE_CART_FREEZE, 1);
                Send(GM_TRADE_GOLD_EDIT, GM_GOLD_EDIT_MSG_FOLLOW, 0);
                // Nothing of the trade can change any more.
                Enable(GM_TRADE_BTN_MODIFY, false);
                Enable(GM_TRADE_BTN_ACCEPT, false);
                Enable(GM_TRADE_GOLD_EDIT, false);
                return;
            case TRD_EVENT_PARTNER_STATUS:
                // Kept even at the prompt, as the status text prints the latest number when the
                // trade view is created.
                partnerStatus = uint32_t(w);
                if (state != GM_TRADE_INVITED && !(flags & kFlagPartnerFinal)) RefreshStatusText();
                return;
            case TRD_EVENT_FAILED:
                Result(false);
                return;
            case TRD_EVENT_SUCCEEDED:
                Result(true);
                return;
            default:
                return;
        }
    }

    // True from the moment the trade view is open, whether or not an offer has been submitted.
    uint32_t IsTrading() const { return state != GM_TRADE_INVITED ? 1u : 0u; }
    // Acts as a click on the View button, so it takes the same route through OnChildNotify. Once
    // the view is open the button is gone and the call does nothing.
    void ActivateView() {
        if (FrGetChild(frameId, GM_TRADE_BTN_VIEW))
            FrNotifyParent(FrGetChild(frameId, GM_TRADE_BTN_VIEW), FR_NOTIFY_ACTIVATED, 0, 0);
    }

    uint32_t flags = 0, partnerStatus = 0, partner = 0;
    // The front entry stays in place while its removal is outstanding and is dropped when the
    // answer or a refusal comes. A marker stands for lowered gold: it forces the withdrawal but
    // asks for no item removal.
    std::vector<uint32_t> queue;  // items to take out of the own offer; 0 = a marker
    uint32_t state = GM_TRADE_INVITED, transaction = kTxNone;

private:
    FrameId Child(uint32_t id) const { return FrGetChild(frameId, id); }
    // Messages to a child that does not exist are dropped, so callers need not ask which set of
    // controls the current state has. Enable and Show work the same way.
    void Send(uint32_t id, uint32_t msg, FrWord w) {
        if (const FrameId f = Child(id)) FrSendMsg(f, msg, w, 0);
    }
    void Enable(uint32_t id, bool on) {
        if (const FrameId f = Child(id)) FrEnable(f, on ? 1 : 0);
    }
    void Show(uint32_t id, bool on) {
        if (const FrameId f = Child(id)) FrShow(f, on ? 1 : 0);
    }
    // An absent child counts as hidden, which lets Pieces name children that may not have been
    // created.
    bool Shown(uint32_t id) const {
        const FrameId f = Child(id);
        return f && !(FrGetState(f) & FRAME_STATE_HIDDEN);
    }
    // The partner's name; a player the client does not know is named by nothing.
    EncodedText Name() const {
        const char16_t* name = CharCliPlayerGetName(partner);
        if (!name) {
            LogPrintfA(kLogError, "GmTrade: no name of trade partner %u", partner);
            return TextEncodeId(kTextNone);
        }
        return name;
    }

    // Builds the trade view. The state must already have left GM_TRADE_INVITED, because
    // RefreshPartnerOffer asserts it, and that call comes last as it addresses the children made
    // here.
    void CreateTradeChildren() {
        pButton(frameId, GM_TRADE_BTN_MODIFY, u"BtnModify", kTextSubmit);
        pButton(frameId, GM_TRADE_BTN_CANCEL, u"BtnCancel", TEXT_CANCEL);
        pButton(frameId, GM_TRADE_BTN_ACCEPT, u"BtnAccept", kTextAccept);
        FrCreate(frameId, 0x8300, GM_TRADE_TXT_PARTNER_OFFER, CtlTextProc,
                 reinterpret_cast<FrWord>(
                     TextEncodeFmt(kTextPartnerOffer, TEXT_PARAM_TEXT1, Name(), TEXT_PARAM_END)),
                 u"TxtPartnerOffer");
        FrCreate(frameId, 0x20300, GM_TRADE_GOLD_PARTNER, GmGold, 0, u"GoldPartner");
        // Created without text; RefreshStatusText fills it in, at the end of this method or with
        // the next status event.
        const FrameId modifying = FrCreate(frameId, 0x9300, GM_TRADE_TXT_PARTNER_MODIFYING,
                                           CtlTextProc, 0, u"TxtPartnerModifying");
        FrPushHandler(modifying, UiCtlTip, 0);
        const FrameId warn =
            FrCreate(frameId, 0x9300, GM_TRADE_TXT_WARN_MODIFIED, UiCtlTextShy,
                     reinterpret_cast<FrWord>(TextEncodeId(kTextWarnModified)), u"TxtWarnModified");
        const uint32_t colour = kColourWarn;
        // The message carries the address of a local, which is valid for the length of this call.
        FrSendMsg(warn, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&colour), 0);
        FrSendMsg(warn, CTLTEXT_SETSTYLE, 8, 0);
        FrPushHandler(warn, UiCtlTip, 0);
        // Pieces lays the warning over the partner's cart, so it needs a place of its own in the
        // stacking order.
        FrSetZOrder(warn, 1);
        // Names the cart by child id, as the cart itself is created further down.
        FrSendMsg(warn, UI_SHY_WATCH, GM_TRADE_CART_PARTNER, 0);
        FrCreate(frameId, 0x8300, GM_TRADE_TXT_PLAYER_OFFER, CtlTextProc,
                 reinterpret_cast<FrWord>(TextEncodeId(kTextPlayerOffer)), u"TxtPlayerOffer");
        const FrameId gold =
            FrCreate(frameId, 0x1300, GM_TRADE_GOLD_EDIT, GmGoldEdit, 0, u"GoldEditPlayer");
        FrSendMsg(gold, GM_GOLD_EDIT_MSG_FOLLOW, 1, 0);
        FrCreate(frameId, 0x700, GM_TRADE_CART_PARTNER, GmTradeCart, 0, u"CartPartner");
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, GM_TRADE_CART_PLAYER, GmTradeCart, 0,
                 u"CartPlayer");
        // No offer has been submitted yet; RefreshAccept enables the button when both sides are
        // ready.
        Enable(GM_TRADE_BTN_ACCEPT, false);
        RefreshPartnerOffer();
        if (!(flags & kFlagPartnerFinal)) RefreshStatusText();
    }

    // Runs one request of the window: its controls wait for the answer. The
    // answer may come back before the request returns, and may close the window.
    template <class Call>
    bool Run(uint32_t tx, Call call) {
        ASSERTMSG(transaction == kTxNone, "GmTrade: a request while another is outstanding");
        // Set before the call, since an answer that arrives inside it goes to Result, which
        // ignores answers while this is kTxNone.
        transaction = tx;
        // Each state has its own set of controls to hold back. They come back through
        // RefreshControls, after a refusal or after the last answer of a chain.
        if (state == GM_TRADE_INVITED) {
            Enable(GM_TRADE_BTN_VIEW, false);
            Enable(GM_TRADE_BTN_DECLINE, false);
        } else {
            Send(GM_TRADE_CART_PLAYER, GM_TRADE_CART_LOCK, 1);
            for (uint32_t id : {GM_TRADE_GOLD_EDIT, GM_TRADE_BTN_ACCEPT, GM_TRADE_BTN_CANCEL,
                                GM_TRADE_BTN_MODIFY})
                Enable(id, false);
        }
        const FrameId self = frameId;
        const bool taken = call();
        // False means either refused or window gone, so a caller that goes on after false must not
        // assume that its members still exist.
        if (!FrIsValid(self)) return false;
        if (!taken) {
            // The client refused what the window thought it could take.
            LogPrintfA(kLogError, "GmTrade: request %u refused by the trade client", tx);
            // A refused request gets no answer event, so the window undoes it here: the cart is
            // told to take the item back, or the refused removal leaves the queue so that it does
            // not block the entries behind it.
            transaction = kTxNone;
            if (tx == kTxAddItem) Send(GM_TRADE_CART_PLAYER, GM_TRADE_CART_TAKE_BACK, 0);
            if (tx == kTxRemoveItem && !queue.empty()) queue.erase(queue.begin());
            RefreshControls();
        }
        return taken;
    }

    void MainButton() {
        if (TrdCliIsBusy() || transaction != kTxNone) return;
        switch (state) {
            case GM_TRADE_COMPOSING: {
                // Items went to the client one by one as they were added, but gold is sent here
                // for the first time. It stays 0 if the edit control does not exist.
                uint32_t gold = 0;
                Send(GM_TRADE_GOLD_EDIT, GM_GOLD_EDIT_MSG_GET, reinterpret_cast<FrWord>(&gold));
                Run(kTxSubmit, [gold] { return TrdCliSubmitOffer(gold); });
                return;
            }
            default:
                // The button is disabled in the states without a step back.
                if (!StepBack())
                    LogPrintfA(kLogError, "GmTrade: main button in state %u ignored", state);
                return;
        }
    }

    // A submitted offer or an acceptance is withdrawn; false in other states.
    bool StepBack() {
        if (state == GM_TRADE_SUBMITTED) {
            Run(kTxWithdrawOffer, [] { return TrdCliWithdrawOffer(); });
            return true;
        }
        if (state == GM_TRADE_ACCEPTED) {
            Run(kTxWithdrawAccept, [] { return TrdCliWithdrawAcceptance(); });
            return true;
        }
        return false;
    }

    void Accept() {
        // The partner's offer is searched for items that deserve a second look. With none the
        // acceptance goes out at once, otherwise a dialog lists them and its Yes button sends it
        // from OnChildNotify.
        if (transaction != kTxNone) return;
        uint32_t gold = 0, count = 0;
        const TrdCliOfferRecord* records = nullptr;
        TrdCliGetPartnerOffer(&gold, &count, &records);
        EncodedText flagged = nullptr, customized = nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            if (!pRecordValid(records[i])) continue;
            const uint32_t item = records[i].itemId;
            // The flag is tested first, so an item that is both flagged and customized is listed
            // once, under the flagged text.
            if (ItCliItemGetData(item)->flags & ITEM_DATA_FLAG_CONFIRM)
                flagged = pJoin(flagged, ItCliItemGetName(item, kNameFlags, 0), kTextBreak);
            else if (ItCliItemIsCustomized(item))
                customized = pJoin(customized, ItCliItemGetName(item, kNameFlags, 0), kTextBreak);
        }
        if (!flagged && !customized) {
            Run(kTxAccept, [] { return TrdCliAccept(); });
            return;
        }
        // Each group present adds its paragraph and two breaks, and the closing question comes
        // last. With both groups the order is flagged, customized, question.
        EncodedText text = nullptr;
        if (flagged)
            text = TextAppendId(TextAppendId(TextEncodeFmt(kTextConfirmFlagged, TEXT_PARAM_TEXT1,
                                                           flagged, TEXT_PARAM_END),
                                             kTextBreak),
                                kTextBreak);
        if (customized) {
            const EncodedText part =
                TextAppendId(TextAppendId(TextEncodeFmt(kTextConfirmCustomized, TEXT_PARAM_TEXT1,
                                                        customized, TEXT_PARAM_END),
                                          kTextBreak),
                             kTextBreak);
            text = text ? TextConcat(text, part) : part;
        }
        text = TextAppendId(text, kTextConfirmEnd);
        // A dialog left from an earlier press is replaced, so that the child id belongs to one
        // dialog and the list matches the present offer.
        if (const FrameId old = Child(GM_TRADE_CONFIRM)) FrDestroy(old);
        const FrameId d = FrCreate(frameId, 0xA5030, GM_TRADE_CONFIRM, DlgMsgProc, 0, nullptr);
        FrPushHandler(d, UiCtlDlg, 0);
        FrSendMsg(d, DLGMSG_SETTEXT, reinterpret_cast<FrWord>(text), 0);
        FrSendMsg(d, DLGMSG_SETBUTTON6, reinterpret_cast<FrWord>(TextEncodeId(TEXT_YES)), 0);
        FrSendMsg(d, DLGMSG_SETBUTTON4, reinterpret_cast<FrWord>(TextEncodeId(TEXT_NO)), 0);
    }

    void AddItem(uint32_t item, uint32_t quantity) {
        // The cart already waits for a verdict on the item, so even an addition that cannot be
        // sent is answered, with a take-back.
        if (TrdCliIsBusy() || transaction != kTxNone || state != GM_TRADE_COMPOSING) {
            Send(GM_TRADE_CART_PLAYER, GM_TRADE_CART_TAKE_BACK, 0);
            return;
        }
        Run(kTxAddItem, [item, quantity] { return TrdCliOfferAddItem(item, quantity); });
    }

    void QueueRemoval(uint32_t item) {
        // Removals are accepted in other states and while a request is running; they wait in the
        // queue and Result picks them up.
        if (state == GM_TRADE_LOCKED) return;
        queue.push_back(item);
        ProcessQueue();
    }

    void GoldChanged(uint32_t gold) {
        // While composing, gold is read at submission, so an edit needs no action. A queue that is
        // not empty already leads back to composing, so another marker would add nothing.
        if (state == GM_TRADE_COMPOSING || state == GM_TRADE_LOCKED || !queue.empty()) return;
        uint32_t offered = 0;
        TrdCliGetOwnOffer(&offered, nullptr, nullptr);
        // With 500 offered, an edit to 300 withdraws the submitted offer, while an edit to 700
        // leaves it standing.
        if (gold < offered) {
            queue.push_back(0);
            ProcessQueue();
        }
    }

    // Takes the next step towards emptying the removal queue: an item comes
    // out only while composing, so a submitted offer or an acceptance is
    // withdrawn first. Invited, locked and closing trades leave the queue be.
    void ProcessQueue() {
        // Called again from Result after each answer, so it sends one request at a time. Removing
        // item 42 from a submitted offer runs as: queue {42}, withdraw the offer, answer, state
        // composing, remove 42, answer, queue empty, controls refreshed.
        if (queue.empty() || TrdCliIsBusy() || transaction != kTxNone) return;
        switch (state) {
            case GM_TRADE_COMPOSING: {
                while (!queue.empty() && queue.front() == 0) queue.erase(queue.begin());
                if (queue.empty()) return;
                // Copied out of the queue, because an answer inside Run may erase the front entry
                // before the call returns.
                const uint32_t item = queue.front();
                Run(kTxRemoveItem, [item] { return TrdCliOfferRemoveItem(item); });
                return;
            }
            default:
                StepBack();
                return;
        }
    }

    // Applies the client's answer to the one outstanding request. On failure the state stays as it
    // was. An answer that comes while the window has no request out is ignored.
    void Result(bool success) {
        if (transaction == kTxNone) return;
        // Remembered because a successful cancel overwrites the state, and CloseCancelled has to
        // know whether the trade view was open.
        const uint32_t before = state;
        switch (transaction) {
            case kTxCancel:
                if (success) state = GM_TRADE_CLOSING;
                break;
            case kTxAccept:
                if (success) state = GM_TRADE_ACCEPTED;
                break;
            case kTxWithdrawAccept:
            case kTxWithdrawOffer:
                // Withdrawing an acceptance also goes all the way back to composing, not to
                // submitted, so one step back is enough for the removal queue to continue.
                if (success) state = GM_TRADE_COMPOSING;
                break;
            case kTxAddItem:
                Send(GM_TRADE_CART_PLAYER, success ? GM_TRADE_CART_KEEP : GM_TRADE_CART_TAKE_BACK,
                     0);
                break;
            case kTxRemoveItem:
                ASSERTMSG(!queue.empty(), "GmTrade: a removal answered with an empty queue");
                // Dropped on failure as well as on success, so a removal the client turned down is
                // not sent again.
                queue.erase(queue.begin());
                break;
            case kTxSubmit:
                if (success) state = GM_TRADE_SUBMITTED;
                break;
            default:
                ASSERTMSG(false, "No valid case for switch variable 'm_tradeTransaction'");
        }
        // Cleared before the next steps: ProcessQueue would do nothing and RefreshAccept would
        // keep Accept disabled while it is set.
        transaction = kTxNone;
        if (state == GM_TRADE_CLOSING) {
            CloseCancelled(before != GM_TRADE_INVITED);
            return;
        }
        const FrameId self = frameId;
        ProcessQueue();
        if (!FrIsValid(self)) return;
        // If the queue has started another request, the controls stay disabled until its answer,
        // which avoids a moment in which they could be used between two steps.
        if (queue.empty() && transaction == kTxNone) RefreshControls();
    }

    // The controls after an answer, by the state the trade is in.
    void RefreshControls() {
        if (state == GM_TRADE_INVITED) {
            Enable(GM_TRADE_BTN_VIEW, true);
            Enable(GM_TRADE_BTN_DECLINE, true);
            return;
        }
        const uint32_t text = state == GM_TRADE_COMPOSING ? kTextSubmit
                              : state == GM_TRADE_SUBMITTED || state == GM_TRADE_ACCEPTED
                                  ? kTextWithdraw
                                  : kTextNone;
        if (const FrameId b = Child(GM_TRADE_BTN_MODIFY)) CtlBtnSetText(b, TextEncodeId(text));
        // Only composing, submitted and accepted trades have a step to take.
        Enable(GM_TRADE_BTN_MODIFY, state >= GM_TRADE_COMPOSING && state <= GM_TRADE_ACCEPTED);
        // The cart and the gold edit open up while composing and are held in the other states.
        // Cancel is enabled in all of them.
        Send(GM_TRADE_CART_PLAYER, GM_TRADE_CART_LOCK, state == GM_TRADE_COMPOSING ? 0 : 1);
        Enable(GM_TRADE_GOLD_EDIT, state == GM_TRADE_COMPOSING);
        Enable(GM_TRADE_BTN_CANCEL, true);
        RefreshAccept();
    }

    void RefreshAccept() {
        // Needs an own submitted offer, a final offer of the partner and no request under way. A
        // change to any of the three calls for this method again.
        Enable(GM_TRADE_BTN_ACCEPT, state == GM_TRADE_SUBMITTED && (flags & kFlagPartnerFinal) &&
                                        transaction == kTxNone);
    }

    void RefreshStatusText() {
        const uint32_t text =
            (flags & kFlagPartnerWithdrew) ? kTextPartnerWithdrew : kTextPartnerModifying;
        if (const FrameId t = Child(GM_TRADE_TXT_PARTNER_MODIFYING))
            CtlTextSetText(t, TextEncodeFmt(text, TEXT_PARAM_TEXT1, Name(), TEXT_PARAM_NUM1,
                                            partnerStatus, TEXT_PARAM_END));
    }

    void RefreshPartnerOffer() {
        ASSERTMSG(state != GM_TRADE_INVITED, "GmTrade: the partner's offer shown at the prompt");
        // The partner's side shows either the status text or the offer with its gold and cart,
        // never both. Pieces relies on this, as it skips hidden children.
        const bool final = (flags & kFlagPartnerFinal) != 0;
        Show(GM_TRADE_TXT_PARTNER_MODIFYING, !final);
        Show(GM_TRADE_TXT_PARTNER_OFFER, final);
        Show(GM_TRADE_GOLD_PARTNER, final);
        Show(GM_TRADE_CART_PARTNER, final);
        Show(GM_TRADE_TXT_WARN_MODIFIED, final && (flags & kFlagPartnerWithdrew));
        uint32_t gold = 0, count = 0;
        const TrdCliOfferRecord* records = nullptr;
        TrdCliGetPartnerOffer(&gold, &count, &records);
        Send(GM_TRADE_GOLD_PARTNER, GM_GOLD_MSG_SET, gold);
        // The cart is rebuilt from the client's records each time. Without the clear, a second
        // final offer would be added to the first.
        Send(GM_TRADE_CART_PARTNER, GM_TRADE_CART_CLEAR, 0);
        ASSERTMSG(count == 0 || records != nullptr, "GmTrade: an offer count without items");
        for (uint32_t i = 0; i < count; ++i)
            if (pRecordValid(records[i]))
                Send(GM_TRADE_CART_PARTNER, GM_TRADE_CART_ADD,
                     reinterpret_cast<FrWord>(&records[i]));
    }

    void OpenTradeView() {
        if (state != GM_TRADE_INVITED) {
            LogPrintfA(kLogError, "GmTrade: the trade view is open already");
            return;
        }
        // Changed before the children are built, since building them asserts that the prompt is
        // over.
        state = GM_TRADE_COMPOSING;
        for (uint32_t id : {GM_TRADE_TXT_PROMPT, GM_TRADE_BTN_DECLINE, GM_TRADE_BTN_VIEW})
            if (const FrameId f = Child(id)) FrDestroy(f);
        CreateTradeChildren();
        FrNotifyParent(frameId, kNotifyViewOpened, 0, 0);
    }

    // Both offers are read and reported before the window is destroyed. The same three variables
    // serve both, so the partner's text has to be built and posted before the own offer overwrites
    // them.
    void Complete() {
        uint32_t gold = 0, count = 0;
        const TrdCliOfferRecord* records = nullptr;
        TrdCliGetPartnerOffer(&gold, &count, &records);
        if (const EncodedText got = pOfferList(gold, count, records))
            CommCliPostMessage(kChatChannel, TextEncodeFmt(kTextReceived, TEXT_PARAM_TEXT1, Name(),
                                                           TEXT_PARAM_TEXT2, got, TEXT_PARAM_END));
        TrdCliGetOwnOffer(&gold, &count, &records);
        if (const EncodedText gave = pOfferList(gold, count, records))
            CommCliPostMessage(kChatChannel, TextEncodeFmt(kTextGiven, TEXT_PARAM_TEXT1, Name(),
                                                           TEXT_PARAM_TEXT2, gave, TEXT_PARAM_END));
        // The parent hears of the closing while the frame still exists. After FrDestroy no member
        // may be used.
        FrNotifyParent(frameId, kNotifyClosed, 0, 0);
        FrDestroy(frameId);
        pPlaySound(kSoundComplete);
    }

    // The parent is told when a trade view was open; a trade that ends at the prompt closes
    // without that notification. The chat line and the sound come in both cases.
    void CloseCancelled(bool notify) {
        if (notify) FrNotifyParent(frameId, kNotifyClosed, 0, 0);
        CommCliPostMessage(kChatChannel, TextEncodeId(kTextCancelled));
        FrDestroy(frameId);
        pPlaySound(kSoundCancelled);
    }

    // Places (or, with an extent, measures) the window's pieces from the top down.
    void Place(uint32_t id, uint32_t flagsPlace, FrameRect* r, FrSize* extent,
               MarginsConstraint* c = nullptr) {
        // Hidden or absent children take no space, so the pieces below move up.
        if (!Shown(id)) return;
        if (extent)
            MarginsMeasure(Child(id), flagsPlace, r, extent, c);
        else
            MarginsPlace(Child(id), flagsPlace, r, c);
    }
    void Gap(FrameRect* r, FrSize* extent, float gap) {
        if (extent)
            MarginsInsetAccumulate(16, r, gap, extent);
        else
            MarginsInset(16, r, gap);
    }
    void Pieces(FrameRect* r, FrSize* extent) {
        // Spacing follows the font: a font height of 16 gives gaps of 8.
        const float gap = FrGetFontHeight(frameId) * 0.5f;
        MarginsConstraint button{MARGINS_MIN_WIDTH, 100.0f, 0, 0, 0, 0, 0};
        if (state == GM_TRADE_INVITED) {
            Place(GM_TRADE_TXT_PROMPT, 304, r, extent);
            Gap(r, extent, gap);
            Place(GM_TRADE_BTN_DECLINE, 152, r, extent, &button);
            Place(GM_TRADE_BTN_VIEW, 152, r, extent, &button);
            return;
        }
        if (Shown(GM_TRADE_TXT_PARTNER_OFFER) && Shown(GM_TRADE_GOLD_PARTNER)) {
            MarginsConstraint goldHeight{MARGINS_FIXED_HEIGHT, 0, 14.0f, 0, 0, 0, 0};
            Place(GM_TRADE_TXT_PARTNER_OFFER, 20, r, extent);
            Place(GM_TRADE_GOLD_PARTNER, 280, r, extent, &goldHeight);
            Gap(r, extent, gap);
        }
        Place(GM_TRADE_TXT_PARTNER_MODIFYING, 304, r, extent);
        // Filled in with the cart's final position and size when it is placed; the warning is then
        // given the same rectangle.
        MarginsConstraint cart{0, 0, 0, 0, 0, 0, 0};
        Place(GM_TRADE_CART_PARTNER, 276, r, extent, &cart);
        if (!extent && Shown(GM_TRADE_TXT_WARN_MODIFIED) && Shown(GM_TRADE_CART_PARTNER))
            // The warning lies over the partner's cart.
            FrSetPosition(Child(GM_TRADE_TXT_WARN_MODIFIED), FrPoint{cart.x, cart.y},
                          FrSize{cart.outWidth, cart.outHeight});
        Gap(r, extent, gap);
        // The label and the gold edit each get a copy of the remaining space, so both start at the
        // same height and share a row instead of stacking.
        FrameRect row = *r;
        Place(GM_TRADE_TXT_PLAYER_OFFER, 20, &row, extent);
        FrameRect rowGold = *r;
        Place(GM_TRADE_GOLD_EDIT, 24, &rowGold, extent);
        // Tops fall as space is used up, so the difference is the height each piece took. From a
        // top of 300, a label ending at 280 and an edit ending at 276 give 24, and with a gap of 8
        // the next piece starts 32 lower.
        const float taller = std::max(r->top - row.top, r->top - rowGold.top);
        Gap(r, extent, taller + gap);
        Place(GM_TRADE_CART_PLAYER, 276, r, extent);
        Place(GM_TRADE_BTN_CANCEL, 152, r, extent, &button);
        Place(GM_TRADE_BTN_MODIFY, 152, r, extent, &button);
        Place(GM_TRADE_BTN_ACCEPT, 408, r, extent, &button);
    }
};

}  // namespace

// The window procedure. It answers the class query, the trade window's own messages and the client
// events itself and leaves the rest, creation and layout included, to the instance procedure,
// which calls the overrides of CGmTrade.
uint32_t GmTrade(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (w) *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return 0;
        case FR_MSG_ACTIVATE:
            return 0;
        case GM_TRADE_MSG_VIEW:
            UiCtlInstanceGet<CGmTrade>(msg)->ActivateView();
            return 0;
        case GM_TRADE_MSG_IS_TRADING: {
            // The answer is given both as the return value and through w, so a caller may pass a
            // null w. The partner and state queries below answer through w alone.
            const uint32_t trading = UiCtlInstanceGet<CGmTrade>(msg)->IsTrading();
            if (w) *reinterpret_cast<uint32_t*>(w) = trading;
            return trading;
        }
        case GM_TRADE_MSG_GET_PARTNER:
            if (w) *reinterpret_cast<uint32_t*>(w) = UiCtlInstanceGet<CGmTrade>(msg)->partner;
            return 0;
        case GM_TRADE_MSG_GET_STATE:
            if (w) *reinterpret_cast<uint32_t*>(w) = UiCtlInstanceGet<CGmTrade>(msg)->state;
            return 0;
        case TRD_EVENT_ENDED:
        case TRD_EVENT_PARTNER_FINAL:
        case TRD_EVENT_COMPLETE:
        case TRD_EVENT_NOTICE:
        case TRD_EVENT_PARTNER_WITHDREW:
        case TRD_EVENT_LOCKED:
        case TRD_EVENT_PARTNER_STATUS:
        case TRD_EVENT_FAILED:
        case TRD_EVENT_SUCCEEDED:
            // The message id doubles as the event number. The instance may be destroyed when this
            // returns, so it is not used again.
            UiCtlInstanceGet<CGmTrade>(msg)->OnTradeEvent(msg->msgId, w);
            return 0;
        default:
            break;
    }
    return UiCtlInstanceProc<CGmTrade>(msg, w, l);
}
