#pragma once
// The trade client: one trade between the player and a partner, both offers
// as the client holds them, and the player's trade requests. The requests go
// to the game server as trade requests (TrdCliMsgSendRequest); one that cannot
// go out is answered as refused. The server's answers and notices come back
// through the TrdCliOn* calls, which broadcast the interface events. One
// request waits for its answer at a time: every request is refused (false)
// while one is pending.
//
//   GameSetBroadcast(proc);
//   TrdCliOnStart(0, partner);        // a new trade
//   TrdCliOfferAddItem(item, 1);      // request 2 ...
//   TrdCliOnAnswer(1);                // ... succeeded: the item is offered

#include <cstdint>

#include "client/game/GameBroadcast.h"

constexpr uint32_t TRD_OFFER_MAX = 32;  // records of one offer

enum : uint32_t {
    TRD_REQ_CANCEL = 1,
    TRD_REQ_ADD_ITEM = 2,
    TRD_REQ_SUBMIT = 3,
    TRD_REQ_WITHDRAW_ACCEPT = 4,
    TRD_REQ_REMOVE_ITEM = 5,
    TRD_REQ_WITHDRAW_OFFER = 6,
    TRD_REQ_ACCEPT = 7,
};

enum : uint32_t {
    TRD_EVENT_ITEM_ADDED = 0x10000101,    // {item id}
    TRD_EVENT_ITEM_REMOVED = 0x10000102,  // {item id}
    TRD_EVENT_ENDED = 0x1000015b,
    TRD_EVENT_PARTNER_FINAL = 0x1000015c,
    TRD_EVENT_COMPLETE = 0x1000015d,
    TRD_EVENT_STARTED = 0x1000015e,  // {invited flag, partner player id}
    TRD_EVENT_NOTICE = 0x1000015f,
    TRD_EVENT_PARTNER_WITHDREW = 0x10000160,
    TRD_EVENT_LOCKED = 0x10000161,
    TRD_EVENT_PARTNER_STATUS = 0x10000162,  // {value}
    TRD_EVENT_FAILED = 0x10000163,
    TRD_EVENT_SUCCEEDED = 0x10000164,
};

struct TrdCliOfferRecord {
    uint32_t itemId;
    uint32_t quantity;
};

void TrdCliShutdown();

// ---- Requests ---------------------------------------------------------------------------------

bool TrdCliAccept();
bool TrdCliCancel();
bool TrdCliOfferAddItem(uint32_t itemId, uint32_t quantity);
bool TrdCliOfferRemoveItem(uint32_t itemId);
bool TrdCliSubmitOffer(uint32_t gold);
bool TrdCliWithdrawAcceptance();
bool TrdCliWithdrawOffer();

// ---- State ------------------------------------------------------------------------------------

bool TrdCliIsOpen();
bool TrdCliIsBusy();
bool TrdCliIsAccepted();
bool TrdCliIsSubmitted();
uint32_t TrdCliGetPartner();
void TrdCliGetOwnOffer(uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records);
void TrdCliGetPartnerOffer(uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records);
void TrdCliGetOffer(uint32_t* gold, uint32_t* count, const TrdCliOfferRecord** records);

// ---- From the server ---------------------------------------------------------------------------

// A new trade (invited = 1 when the partner started it).
void TrdCliOnStart(uint32_t invited, uint32_t partnerId);
// The answer to the pending request: 1 success, 0 failure.
void TrdCliOnAnswer(uint32_t success);
// The partner's final offer; more than TRD_OFFER_MAX records, a zero item or
// quantity, is logged and the offer ignored.
void TrdCliOnPartnerOffer(uint32_t gold, uint32_t count, const TrdCliOfferRecord* records);
// The partner withdrew its offer; clearAccept also clears the player's acceptance.
void TrdCliOnPartnerWithdrew(uint32_t clearAccept);
void TrdCliOnPartnerStatus(uint32_t value);
void TrdCliOnNotice();
void TrdCliOnLocked();
void TrdCliOnComplete();
// The server ended the trade: every own offered item is reported removed,
// then both offers are emptied.
void TrdCliOnEnd();
