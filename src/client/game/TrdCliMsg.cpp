/*
 * Translates between the trade messages of the game protocol and the calls of the trade client.
 * Each receive handler reads its fields with the definition it is registered with, checks that the
 * message was long enough, then the values, then whether the trade state expects it, and only then
 * calls a TrdCliOn* function. Handlers return 0 for a message that is too short and 1 otherwise,
 * including for one that was ignored. In the other direction, two functions pack words in the
 * order of kRequest and kWith.
 */
#include "client/game/TrdCliMsg.h"

#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/TrdCli.h"

namespace ITrdCliMsg {

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

// What the client sends.
constexpr MsgDef kWith[] = {GAME_MSG_TRADE_WITH, U32};
// The message code, then the request number and its two words; TrdCliMsgSendRequest must fill its
// array in this order.
constexpr MsgDef kRequest[] = {GAME_MSG_TRADE_REQUEST, U32, U32, U32};

// What the server sends.
constexpr MsgDef kStart[] = {GAME_MSG_TRADE_START, U32, U32};
constexpr MsgDef kAnswer[] = {GAME_MSG_TRADE_ANSWER, U32};
// Gold, the record count, then the records as a block of item id and quantity pairs, which
// pOnOffer reads one word at a time.
constexpr MsgDef kOffer[] = {GAME_MSG_TRADE_OFFER, U32, MsgField(MSG_FIELD_COUNT, TRD_OFFER_MAX, 3),
                             MsgField(MSG_FIELD_VARBLOCK, 0)};
constexpr MsgDef kWithdrawn[] = {GAME_MSG_TRADE_WITHDRAWN, U32};
constexpr MsgDef kStatus[] = {GAME_MSG_TRADE_STATUS, U32};
constexpr MsgDef kEvent[] = {GAME_MSG_TRADE_EVENT, U32};

// The values must stay contiguous with kEventEnded last: pOnEvent refuses anything above it and
// treats it as the default case.
enum : uint32_t { kEventNotice = 0, kEventLocked = 1, kEventComplete = 2, kEventEnded = 3 };

// Returns 0, unlike pIgnored, so the caller of the handler can tell a malformed message from one
// that was merely unwelcome.
uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "TrdCli: message 0x%x shorter than its fields", code);
    return 0;
}

uint32_t pIgnored(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "TrdCli: message 0x%x ignored: %s (%u)", code, what, value);
    return 1;
}

uint32_t pOnStart(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kStart);
    const uint32_t invited = r.U32(), partner = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_START);
    if (invited > 1) return pIgnored(GAME_MSG_TRADE_START, "invited flag", invited);
    if (partner == 0 || partner > CHAR_PLAYER_ID_MAX)
        return pIgnored(GAME_MSG_TRADE_START, "partner", partner);
    // No check for an open trade here: a start replaces whatever trade the client still held.
    TrdCliOnStart(invited, partner);
    return 1;
}

uint32_t pOnAnswer(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kAnswer);
    const uint32_t success = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_ANSWER);
    if (success > 1) return pIgnored(GAME_MSG_TRADE_ANSWER, "success", success);
    // Checked here so that a stray answer is logged with its message code; TrdCliOnAnswer repeats
    // the test because a failed send reaches it directly.
    if (!TrdCliIsBusy()) return pIgnored(GAME_MSG_TRADE_ANSWER, "no request pending", success);
    TrdCliOnAnswer(success);
    return 1;
}

uint32_t pOnOffer(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kOffer);
    const uint32_t gold = r.U32(), count = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_OFFER);
    // Must come before the loop below: the array holds TRD_OFFER_MAX records, so a count of 33
    // would write past its end.
    if (count > TRD_OFFER_MAX) return pIgnored(GAME_MSG_TRADE_OFFER, "count", count);
    TrdCliOfferRecord records[TRD_OFFER_MAX];
    for (uint32_t i = 0; i < count; ++i) {
        records[i].itemId = r.U32();
        records[i].quantity = r.U32();
    }
    // One check covers all the reads of the loop. It precedes the value checks so that a truncated
    // message is reported as short and not as a bad item.
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_OFFER);
    for (uint32_t i = 0; i < count; ++i) {
        if (records[i].itemId == 0) return pIgnored(GAME_MSG_TRADE_OFFER, "item", 0);
        if (records[i].quantity == 0) return pIgnored(GAME_MSG_TRADE_OFFER, "quantity", 0);
    }
    if (!TrdCliIsOpen()) return pIgnored(GAME_MSG_TRADE_OFFER, "no trade open", count);
    TrdCliOnPartnerOffer(gold, count, records);
    return 1;
}

uint32_t pOnWithdrawn(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kWithdrawn);
    const uint32_t clear = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_WITHDRAWN);
    if (clear > 1) return pIgnored(GAME_MSG_TRADE_WITHDRAWN, "clear flag", clear);
    if (!TrdCliIsOpen()) return pIgnored(GAME_MSG_TRADE_WITHDRAWN, "no trade open", clear);
    TrdCliOnPartnerWithdrew(clear);
    return 1;
}

uint32_t pOnStatus(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kStatus);
    const uint32_t value = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_STATUS);
    if (!TrdCliIsOpen()) return pIgnored(GAME_MSG_TRADE_STATUS, "no trade open", value);
    TrdCliOnPartnerStatus(value);
    return 1;
}

uint32_t pOnEvent(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kEvent);
    const uint32_t what = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADE_EVENT);
    if (what > kEventEnded) return pIgnored(GAME_MSG_TRADE_EVENT, "event", what);
    if (!TrdCliIsOpen()) return pIgnored(GAME_MSG_TRADE_EVENT, "no trade open", what);
    switch (what) {
        case kEventNotice:
            TrdCliOnNotice();
            break;
        case kEventLocked:
            TrdCliOnLocked();
            break;
        case kEventComplete:
            TrdCliOnComplete();
            break;
        // Only kEventEnded can get here, since larger values were refused above.
        default:
            TrdCliOnEnd();
            break;
    }
    return 1;
}

// Pairs a definition with its number of entries, the message code included: kRequest counts 4 and
// kWith 2.
#define TRD_DEF(d) \
    { d, uint32_t(std::size(d)) }
const MsgSendEntry kSend[] = {TRD_DEF(kWith), TRD_DEF(kRequest)};
#undef TRD_DEF
#define TRD_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
// The handler beside a definition must read with that same definition, or its fields would not
// line up with the message.
const MsgRecvEntry kRecv[] = {TRD_RECV(kStart, pOnStart),   TRD_RECV(kAnswer, pOnAnswer),
                              TRD_RECV(kOffer, pOnOffer),   TRD_RECV(kWithdrawn, pOnWithdrawn),
                              TRD_RECV(kStatus, pOnStatus), TRD_RECV(kEvent, pOnEvent)};
#undef TRD_RECV

}  // namespace ITrdCliMsg

void TrdCliMsgRegister() {
    using ITrdCliMsg::kRecv;
    using ITrdCliMsg::kSend;
    MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), kRecv, uint32_t(std::size(kRecv)));
}

// Runs inside pRequest, which has already stored the request, so the immediate refusal below finds
// it pending and clears it. The count of 4 matches the entries of kRequest.
void TrdCliMsgSendRequest(uint32_t request, uint32_t word0, uint32_t word1) {
    const uintptr_t w[] = {GAME_MSG_TRADE_REQUEST, request, word0, word1};
    // A request that cannot go out is answered as refused: the trade window never waits forever.
    if (!CharMsgSend(w, 4)) TrdCliOnAnswer(0);
}

uint32_t TrdCliMsgSendTradeWith(uint32_t agentId) {
    // Agent 0 is refused without sending. This message does not use the pending slot, so a failure
    // shows only in the return value and no trade event follows.
    if (agentId == 0) return 0;
    const uintptr_t w[] = {GAME_MSG_TRADE_WITH, agentId};
    return CharMsgSend(w, 2);
}
