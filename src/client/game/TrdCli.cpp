/*
 * Keeps the state of a single trade and moves it along by requests and answers. A request function
 * checks the state, sets any early mark and hands over to pRequest, which stores the request
 * number with its two words and then sends them. TrdCliOnAnswer later uses the stored words to
 * change the player's own offer, because an answer carries only success or failure. The other
 * TrdCliOn* calls reset the state, replace the partner's offer or just broadcast an event. The
 * state lives in one property slot reached through pS().
 */
#include "client/game/TrdCli.h"

#include "client/game/TrdCliMsg.h"

#include <cstddef>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"

namespace {

struct Offer {
    uint32_t gold = 0;
    std::vector<TrdCliOfferRecord> records;
};

struct State {
    bool open = false;
    uint32_t partner = 0;
    uint32_t pending = 0;  // request number waiting for its answer, 0 none
    // Item id and quantity for an add or remove, the gold for a submission; meaningful only while
    // pending is not 0.
    uint32_t pendingWords[2] = {};
    // accepted and submitted are set when the request is made, not when it is answered; a refusal
    // takes them back.
    bool accepted = false;
    bool submitted = false;
    Offer own;
    Offer partnerOffer;
};

State& pS() { return PropSlotValue<State, PROP_SLOT_TRADE>(); }

void pBroadcast(uint32_t code, uintptr_t w0 = 0, uintptr_t w1 = 0) { GameBroadcast(code, w0, w1); }

void pRequest(uint32_t request, uint32_t w0 = 0, uint32_t w1 = 0) {
    State& s = pS();
    // The request must be stored before it is sent. A failed send calls TrdCliOnAnswer(0) before
    // TrdCliMsgSendRequest returns; stored afterwards, the request would stay pending with its
    // answer already used up.
    s.pending = request;
    s.pendingWords[0] = w0;
    s.pendingWords[1] = w1;
    TrdCliMsgSendRequest(request, w0, w1);
}

int32_t pFindOwn(uint32_t itemId) {
    const auto& r = pS().own.records;
    for (size_t i = 0; i < r.size(); ++i)
        if (r[i].itemId == itemId) return int32_t(i);
    return -1;
}

// Each out pointer may be null. The records pointer refers to the offer's own vector, so it holds
// only until that offer next changes; an empty offer gives a null pointer and count 0.
void pGet(const Offer& o, uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records) {
    if (gold) *gold = o.gold;
    if (count) *count = uint32_t(o.records.size());
    if (records) *records = o.records.empty() ? nullptr : o.records.data();
}

}  // namespace

void TrdCliShutdown() { PropSlotDelete<State, PROP_SLOT_TRADE>(); }

// ---- Requests ---------------------------------------------------------------------------------

bool TrdCliAccept() {
    State& s = pS();
    if (s.pending) return false;
    // Marked before sending, so that a send that fails at once can clear the mark again through
    // TrdCliOnAnswer(0).
    s.accepted = true;
    pRequest(TRD_REQ_ACCEPT);
    return true;
}

bool TrdCliCancel() {
    State& s = pS();
    if (s.pending) return false;
    // With no trade open there is nothing to cancel: true is returned, but no request goes out and
    // no answer follows.
    if (!s.open) return true;
    pRequest(TRD_REQ_CANCEL);
    return true;
}

bool TrdCliOfferAddItem(uint32_t itemId, uint32_t quantity) {
    State& s = pS();
    if (s.pending) return false;
    pRequest(TRD_REQ_ADD_ITEM, itemId, quantity);
    return true;
}

bool TrdCliOfferRemoveItem(uint32_t itemId) {
    State& s = pS();
    const int32_t at = pFindOwn(itemId);
    // An item that is not in the own offer gives -1 and is refused here, before the index is used
    // to fetch the recorded quantity.
    if (s.pending || at < 0) return false;
    pRequest(TRD_REQ_REMOVE_ITEM, itemId, s.own.records[at].quantity);
    return true;
}

bool TrdCliSubmitOffer(uint32_t gold) {
    State& s = pS();
    if (s.pending || s.submitted) return false;
    // Blocks a second submission until this one is refused or withdrawn. The gold enters the own
    // offer only when the server confirms it.
    s.submitted = true;
    pRequest(TRD_REQ_SUBMIT, gold);
    return true;
}

bool TrdCliWithdrawAcceptance() {
    State& s = pS();
    if (s.pending || !s.accepted) return false;
    // The mark stays set while the request waits; only a successful answer clears it, so a refusal
    // changes nothing.
    pRequest(TRD_REQ_WITHDRAW_ACCEPT);
    return true;
}

bool TrdCliWithdrawOffer() {
    State& s = pS();
    if (s.pending || !s.submitted) return false;
    pRequest(TRD_REQ_WITHDRAW_OFFER);
    return true;
}

// ---- State ------------------------------------------------------------------------------------

bool TrdCliIsOpen() { return pS().open; }
bool TrdCliIsBusy() { return pS().pending != 0; }
bool TrdCliIsAccepted() { return pS().accepted; }
bool TrdCliIsSubmitted() { return pS().submitted; }
uint32_t TrdCliGetPartner() { return pS().partner; }
void TrdCliGetOwnOffer(uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records) {
    pGet(pS().own, gold, count, records);
}
void TrdCliGetPartnerOffer(uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records) {
    pGet(pS().partnerOffer, gold, count, records);
}
void TrdCliGetOffer(uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records) {
    TrdCliGetOwnOffer(gold, count, records);
}

// ---- From the server ---------------------------------------------------------------------------

void TrdCliOnStart(uint32_t invited, uint32_t partnerId) {
    State& s = pS();
    s.open = true;
    s.partner = partnerId;
    // Drops a request left over from an earlier trade, so its answer can't be applied to the new
    // offers.
    s.pending = 0;
    s.accepted = s.submitted = false;
    s.own = Offer{};
    s.partnerOffer = Offer{};
    pBroadcast(TRD_EVENT_STARTED, invited ? 1u : 0u, partnerId);
}

void TrdCliOnAnswer(uint32_t success) {
    State& s = pS();
    const uint32_t request = s.pending;
    if (request == 0) {
        LogPrintfA(kLogError, "TrdCli: answer without a pending request ignored");
        return;
    }
    // Freed before any broadcast, so a request made in response to an event finds the slot empty.
    // The number and words are copied first because such a request would overwrite them.
    s.pending = 0;
    const uint32_t w0 = s.pendingWords[0], w1 = s.pendingWords[1];
    if (success) {
        switch (request) {
            case TRD_REQ_ADD_ITEM:
                // Example: adding item 7 with quantity 3 stored request 2 and the words {7, 3};
                // success appends {7, 3} and broadcasts item 7. A full offer or an item already
                // listed is left as it is, though the success event still follows.
                if (s.own.records.size() < TRD_OFFER_MAX && pFindOwn(w0) < 0) {
                    s.own.records.push_back({w0, w1});
                    pBroadcast(TRD_EVENT_ITEM_ADDED, w0);
                }
                break;
            case TRD_REQ_REMOVE_ITEM:
                if (const int32_t at = pFindOwn(w0); at >= 0) {
                    s.own.records.erase(s.own.records.begin() + at);
                    pBroadcast(TRD_EVENT_ITEM_REMOVED, w0);
                }
                break;
            case TRD_REQ_SUBMIT:
                s.own.gold = w0;
                break;
            case TRD_REQ_WITHDRAW_ACCEPT:
                // Withdrawing the acceptance also takes back the submission, so the offer can be
                // submitted again.
                s.accepted = s.submitted = false;
                break;
            case TRD_REQ_WITHDRAW_OFFER:
                s.submitted = false;
                break;
            default:
                break;
        }
        pBroadcast(TRD_EVENT_SUCCEEDED);
        return;
    }
    // A refused submission or acceptance leaves no mark behind.
    if (request == TRD_REQ_SUBMIT) s.submitted = false;
    if (request == TRD_REQ_ACCEPT) s.accepted = false;
    pBroadcast(TRD_EVENT_FAILED);
}

void TrdCliOnPartnerOffer(uint32_t gold, uint32_t count, const TrdCliOfferRecord* records) {
    bool valid = count <= TRD_OFFER_MAX && (count == 0 || records != nullptr);
    // Testing valid first ends the loop at the first bad record and keeps it from reading records
    // when the count or pointer was refused.
    for (uint32_t i = 0; valid && i < count; ++i)
        valid = records[i].itemId != 0 && records[i].quantity != 0;
    if (!valid) {
        LogPrintfA(kLogError, "TrdCli: partner offer of %u records ignored", count);
        return;
    }
    // Reached only after the whole offer has passed, so a bad one leaves the previous offer
    // untouched.
    Offer& o = pS().partnerOffer;
    o.gold = gold;
    o.records.assign(records, records + count);
    pBroadcast(TRD_EVENT_PARTNER_FINAL);
}

void TrdCliOnPartnerWithdrew(uint32_t clearAccept) {
    State& s = pS();
    s.partnerOffer = Offer{};
    if (clearAccept) s.accepted = false;
    pBroadcast(TRD_EVENT_PARTNER_WITHDREW);
}

void TrdCliOnPartnerStatus(uint32_t value) { pBroadcast(TRD_EVENT_PARTNER_STATUS, value); }
void TrdCliOnNotice() { pBroadcast(TRD_EVENT_NOTICE); }
void TrdCliOnLocked() { pBroadcast(TRD_EVENT_LOCKED); }

void TrdCliOnComplete() {
    State& s = pS();
    // Both offers and the accepted and submitted marks survive completion; TrdCliOnStart or
    // TrdCliOnEnd resets them.
    s.open = false;
    s.pending = 0;
    pBroadcast(TRD_EVENT_COMPLETE);
}

void TrdCliOnEnd() {
    State& s = pS();
    // A copy is walked because code reacting to the broadcasts could change the own offer and
    // invalidate its iterators. The state is reset only after the last item has been reported.
    const std::vector<TrdCliOfferRecord> offered = s.own.records;
    for (const TrdCliOfferRecord& r : offered) pBroadcast(TRD_EVENT_ITEM_REMOVED, r.itemId);
    s.own = Offer{};
    s.partnerOffer = Offer{};
    s.open = false;
    s.pending = 0;
    s.accepted = s.submitted = false;
    pBroadcast(TRD_EVENT_ENDED);
}
