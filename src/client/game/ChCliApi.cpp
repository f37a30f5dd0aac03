/*
 * Turns vendor answers and promotions into broadcast events. Each list is copied into module state
 * before its event goes out, because the event carries only an address and the caller's buffer may
 * be gone afterwards. The small record around the lists is a local array, whereas the vendor-open
 * and promotion records live in the state as well. Promotion messages arrive through the receive
 * table set up by ChCliApiRegister and end in ChCliPromotion. The state is made on first use and
 * lasts until ChCliApiShutdown.
 */
#include "client/game/ChCliApi.h"

#include <iterator>
#include <vector>

#include "Base/rtl/Log.h"
#include "client/game/CharCli.h"
#include "client/game/GameMsgCodes.h"
#include "Net/Msg/Msg.h"

namespace {

struct State {
    VnOpenRecord open = {};
    std::vector<uint32_t> heroes;
    std::vector<uint32_t> items;
    std::vector<uint32_t> priceIds, prices;
    std::vector<uint32_t> skillsA, skillsB;
    uint32_t promotion[4] = {};
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

bool pCountOk(uint32_t code, uint32_t count, uint32_t max) {
    if (count <= max) return true;
    LogPrintfA(kLogError, "ChCli: event %#x with %u entries ignored", code, count);
    return false;
}

// An empty list travels as a null address, since data() of an empty vector need not be null.
uintptr_t pAddr(const std::vector<uint32_t>& v) {
    return reinterpret_cast<uintptr_t>(v.empty() ? nullptr : v.data());
}

// The record is a local of the calling function, so its address is dead once that function
// returns; a receiver that needs the values later must copy them.
void pSend(uint32_t code, const uintptr_t* record) {
    CharCliBroadcast(code, reinterpret_cast<uintptr_t>(record), 0);
}

// Assigning may reallocate, which invalidates the address sent with the previous event of the same
// kind. The source must not lie inside the target vector.
void pCopy(std::vector<uint32_t>& to, const uint32_t* from, uint32_t count) {
    to.assign(from, from + count);
}

}  // namespace

void ChCliVendorOpen(const VnOpenRecord* record) {
    pS().open = *record;
    CharCliBroadcast(CH_EVENT_VENDOR_OPEN, reinterpret_cast<uintptr_t>(&pS().open), 0);
}

void ChCliVendorFailed(uint32_t type, uint32_t result) {
    const uintptr_t r[] = {type, result};
    pSend(CH_EVENT_VENDOR_FAILED, r);
}

void ChCliVendorHeroes(uint32_t kind, uint32_t count, const uint32_t* records) {
    if (!pCountOk(CH_EVENT_VENDOR_HEROES, count, CH_VENDOR_HEROES_MAX)) return;
    // The bound counts heroes but the copy counts words: 2 heroes are 60 words.
    pCopy(pS().heroes, records, count * CH_VENDOR_HERO_WORDS);
    const uintptr_t r[] = {kind, count, pAddr(pS().heroes)};
    pSend(CH_EVENT_VENDOR_HEROES, r);
}

void ChCliVendorItems(uint32_t kind, uint32_t count, const uint32_t* itemIds) {
    if (!pCountOk(CH_EVENT_VENDOR_ITEMS, count, CH_VENDOR_LIST_MAX)) return;
    pCopy(pS().items, itemIds, count);
    const uintptr_t r[] = {kind, count, pAddr(pS().items)};
    pSend(CH_EVENT_VENDOR_ITEMS, r);
}

void ChCliVendorPrices(uint32_t type, uint32_t count, const uint32_t* itemIds,
                       const uint32_t* prices) {
    if (!pCountOk(CH_EVENT_VENDOR_PRICES, count, CH_VENDOR_LIST_MAX)) return;
    pCopy(pS().priceIds, itemIds, count);
    pCopy(pS().prices, prices, count);
    const uintptr_t r[] = {type, count, pAddr(pS().priceIds), pAddr(pS().prices)};
    pSend(CH_EVENT_VENDOR_PRICES, r);
}

void ChCliVendorSkills(uint32_t kind, uint32_t countA, const uint32_t* skillsA, uint32_t countB,
                       const uint32_t* skillsB) {
    // Both counts are checked before either copy, so a refused answer leaves the two kept lists as
    // they were.
    if (!pCountOk(CH_EVENT_VENDOR_SKILLS, countA, CH_VENDOR_LIST_MAX) ||
        !pCountOk(CH_EVENT_VENDOR_SKILLS, countB, CH_VENDOR_LIST_MAX))
        return;
    pCopy(pS().skillsA, skillsA, countA);
    pCopy(pS().skillsB, skillsB, countB);
    const uintptr_t r[] = {kind, countA, pAddr(pS().skillsA), countB, pAddr(pS().skillsB)};
    pSend(CH_EVENT_VENDOR_SKILLS, r);
}

void ChCliVendorDone(uint32_t type) {
    const uintptr_t r[] = {type};
    pSend(CH_EVENT_VENDOR_DONE, r);
}

void ChCliVendorChanged(uint32_t kind, uint32_t oldItemId, uint32_t newItemId) {
    const uintptr_t r[] = {kind, oldItemId, newItemId};
    pSend(CH_EVENT_VENDOR_CHANGED, r);
}

void ChCliVendorQuote(uint32_t itemId, uint32_t price) {
    const uintptr_t r[] = {itemId, price};
    pSend(CH_EVENT_VENDOR_QUOTE, r);
}

void ChCliPromotion(uint32_t mode, uint32_t row, uint32_t remaining, uint32_t flag,
                    uint32_t endTime) {
    if (mode >= CH_PROMOTION_MODES || row >= CH_PROMOTION_ROWS) {
        LogPrintfA(kLogError, "ChCli: promotion of mode %u, row %u ignored", mode, row);
        return;
    }
    // One record serves all modes, so a promotion of mode 1 overwrites what the event of mode 0
    // pointed to.
    uint32_t* r = pS().promotion;
    r[0] = row;
    r[1] = remaining;
    r[2] = flag;
    r[3] = endTime;
    // The mode travels only in the event code: mode 2 goes out as 0x10000144.
    CharCliBroadcast(CH_EVENT_PROMOTION_FIRST + mode, reinterpret_cast<uintptr_t>(r), 0);
}

namespace {

constexpr MsgFieldDesc kPromoU32 = MsgField(MSG_FIELD_U32, 4);
constexpr MsgDef kR2e0[] = {GAME_MSG_PROMOTION, kPromoU32, kPromoU32,
                            kPromoU32,          kPromoU32, kPromoU32};
const MsgRecvEntry kPromoRecv[] = {{kR2e0, uint32_t(std::size(kR2e0)), ChCliOnPromotion}};

}  // namespace

void ChCliApiRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kPromoRecv, uint32_t(std::size(kPromoRecv)));
}

uint32_t ChCliOnPromotion(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2e0);
    const uint32_t mode = in.U32(), row = in.U32(), remaining = in.U32(), flag = in.U32();
    const uint32_t endTime = in.U32();
    if (!in.Ok()) {
        LogPrintfA(kLogError, "ChCli: message 0x%x ignored: shorter than its fields",
                   GAME_MSG_PROMOTION);
        return 1;
    }
    ChCliPromotion(mode, row, remaining, flag, endTime);
    return 1;
}

void ChCliApiShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
