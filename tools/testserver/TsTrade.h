#pragma once
// The game server's side of a trade between the player and a scripted second
// player (messages 0x292-0x299 of docs/game-protocol.md, written here apart
// from the client). The player asks for a trade with the partner's character
// (0x292 {agent}); the partner takes it at once (0x294, the player invited
// no one: flag 0) and prepares its offer (0x298 {1}). A moment later the partner offers its item
// and gold (the item's record 0x283, then 0x296); it accepts once the player's offer is submitted
// and both offers are known.
//
// The player's trade requests (0x293 {request, word, word}) are answered
// with 0x295 {success} by these rules:
//   1 cancel: always; then the trade ends (0x299 {3}).
//   2 add {item, quantity}: before the offer is submitted; an item of the
//     character in a slot of bags 0-3 (not worn, no bag in use), not kept out
//     of trades (flag 0x100), not offered yet, 1 to its quantity, at most 7.
//   5 remove {item, quantity}: before the offer is submitted, an offered item.
//   3 submit {gold}: once; at most the gold carried.
//   6 withdraw the offer: submitted and not accepted. The offer changes, so
//     the partner's acceptance is cleared.
//   7 accept: submitted and the partner's offer made; the bags hold what
//     comes and the carried gold stays within 100000 after the trade.
//   4 withdraw the acceptance: accepted; the offer is open again and the
//     partner's acceptance cleared.
// Once both have accepted the trade is locked (0x299 {1}), the items and
// gold move (0x287 or 0x283 for what the player gave, 0x283 and 0x284 for
// what came, 0x288) and the trade is complete (0x299 {2}).
//
//   CTsTrade trade(&items, {agent, player, item, gold});
//   world.AddService(&trade);

#include <cstdint>
#include <vector>

#include "TsItems.h"
#include "TsMsgTable.h"
#include "TsWorld.h"

// The trade messages both ways.
const TsProtocol& TsTradeProtocol();

TsPack TsTradeStartMsg(uint32_t invited, uint32_t partner);  // 0x294
TsPack TsTradeAnswerMsg(uint32_t success);                   // 0x295
struct TsTradeRecord {
    uint32_t item, quantity;
};
TsPack TsTradeOfferMsg(uint32_t gold, const std::vector<TsTradeRecord>& records);  // 0x296
TsPack TsTradeWithdrawnMsg(uint32_t clearAccept);                                  // 0x297
TsPack TsTradeStatusMsg(uint32_t value);                                           // 0x298
constexpr uint32_t kTsTradePreparing = 1;  // the partner's status while it makes its offer
constexpr uint32_t kTsTradeNotice = 0, kTsTradeLocked = 1, kTsTradeComplete = 2, kTsTradeEnded = 3;
TsPack TsTradeEventMsg(uint32_t what);  // 0x299

// The second player: its character and player id, the item it offers (a
// record in no bag; each trade offers a fresh copy) and its gold.
struct TsTradePartner {
    uint32_t agent = 0, player = 0;
    TsItemsItem item;
    uint32_t gold = 0;
    uint32_t offerAfterMs = 1000;
};

// The local world's second player: an oak shield (value 35) and 75 gold.
TsTradePartner TsTradeSecondPlayer(uint32_t agent, uint32_t player);

class CTsTrade : public ITsWorldService {
public:
    CTsTrade(CTsItems* items, TsTradePartner partner)
        : m_items(items), m_partner(std::move(partner)) {}
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;
    void OnTick(CTsWorld& world, uint32_t ms) override;

    bool Open() const { return m_open; }
    bool PartnerAccepted() const { return m_partnerAccepted; }
    uint32_t Completed() const { return m_completed; }

private:
    bool pRequest(CTsWorld& world, uint32_t request, uint32_t w0, uint32_t w1);
    void pPartnerMayAccept(CTsWorld& world);
    void pExecute(CTsWorld& world);
    void pEnd(CTsWorld& world);
    CTsItems* m_items;
    TsTradePartner m_partner;
    bool m_open = false, m_partnerOffered = false, m_partnerAccepted = false;
    bool m_submitted = false, m_accepted = false;
    uint32_t m_startedAt = 0, m_gold = 0, m_completed = 0;
    uint32_t m_nextItem = 0x4c00;  // the partner's fresh copies
    uint32_t m_offeredItem = 0;
    std::vector<TsTradeRecord> m_offer;  // the player's items
};
