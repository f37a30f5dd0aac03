#pragma once
// The game server's trader (messages 0x29a-0x29c of docs/game-protocol.md,
// written here apart from the client): a materials trader whose dialogue
// answer opens its window, the buy page (0x29a kind 12) and the sell page
// (kind 13), both of trader category 258 and a trade unit of 10 pieces, the
// goods' records (0x283, in no bag) and their prices (0x29b type 12).
//
// The trader's rules: a unit of a good costs twice the good's value a piece,
// and the trader pays the value a piece for a unit of the player's material
// (an item of type 11 in bags 0-3, not kept out of trades, holding at least
// a unit). A price check (83, flag 1) answers the prices of the items it
// names that the trader buys (0x29b type 13). A quote (83, flag 0: one good
// received, or one item given) is answered with 0x29c and holds until it is
// withdrawn (82), another quote of that kind is asked or the deal is made;
// a quote for a good the trader does not sell is refused with result 10, any
// other with result 1 (0x28f). A purchase or sale (81 of type 12 or 13) must
// name the quoted good or item at the quoted price, with the player within
// reach: a purchase needs the gold and a free slot and brings a stack of one
// unit (0x283, 0x284); a sale keeps the carried gold within 100000 and takes
// one unit (0x287 or 0x283); then 0x288 and 0x28e. Anything else is refused
// with 0x28f and changes nothing.
//
//   CTsTrader trader(&items, &npc);
//   TsTraderAddNpcs(map, &others, &npc, &items);   // the trader and the storage keeper
//   world.AddService(&trader);                     // ahead of the dialogue service

#include <cstdint>
#include <vector>

#include "TsItems.h"
#include "TsMsgTable.h"
#include "TsNpc.h"
#include "TsWorld.h"

std::vector<TsMessageDef> TsTraderToClient();

TsPack TsTraderOpenMsg(uint32_t kind, uint32_t agent, uint32_t open, uint32_t category,
                       uint32_t unit);  // 0x29a
struct TsTraderPrice {
    uint32_t item, price;
};
TsPack TsTraderPricesMsg(uint32_t type, const std::vector<TsTraderPrice>& prices);  // 0x29b
TsPack TsTraderQuoteMsg(uint32_t type, uint32_t item, uint32_t price);              // 0x29c

// The outpost's trader and storage keeper, beside the merchant.
constexpr uint32_t kTsTraderAgent = 31, kTsTraderAnswer = 0x88;
constexpr uint32_t kTsKeeperAgent = 32, kTsKeeperAnswer = 0x89;
constexpr uint32_t kTsTraderBuy = 12, kTsTraderSell = 13;

class CTsTrader : public ITsWorldService {
public:
    CTsTrader(CTsItems* items, const CTsNpc* npc);
    bool OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& message) override;

    uint32_t agent = kTsTraderAgent, answer = kTsTraderAnswer;
    uint32_t category = 258, unit = 10;
    float reach = 300.0f;
    std::vector<TsItemsItem> goods;
    // Opens the window: both pages, the goods' records and their prices.
    void Open(CTsWorld& world);
    uint32_t BuyPrice(const TsItemsItem& good) const { return 2 * good.value * unit; }
    uint32_t SellPrice(const TsItemsItem& item) const { return item.value * unit; }

private:
    const TsItemsItem* Good(uint32_t id) const;
    bool Buys(const TsItemsItem* item) const;
    bool Near(CTsWorld& world) const;
    void Refuse(CTsWorld& world, uint32_t type, uint32_t result, const std::string& why);
    void Quote(CTsWorld& world, const std::vector<uint8_t>& m);
    void Deal(CTsWorld& world, const std::vector<uint8_t>& m);
    CTsItems* m_items;
    const CTsNpc* m_npc;
    bool m_open = false;
    // The quotes that hold: item and price, per page.
    uint32_t m_buyItem = 0, m_buyPrice = 0, m_sellItem = 0, m_sellPrice = 0;
    uint32_t m_nextId = 0x4d00;  // ids of the stacks bought
};

// Places the trader and the storage keeper in an outpost (none elsewhere):
// the merchant's figure (its character row), a dialogue each; the keeper's
// answer "Open my storage." opens the account storage (CTsItems keeper).
void TsTraderAddNpcs(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsNpc* npc,
                     CTsItems* items, uint32_t figureKey);
