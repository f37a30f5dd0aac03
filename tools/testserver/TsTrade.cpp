/*
 * Runs the server's side of a trade with one scripted partner and packs its messages. OnRequest
 * opens the trade, lets pRequest check a step and change the state, answers it, and then ends the
 * trade, lets the partner accept or carries out the exchange. OnTick makes the partner's offer
 * after its delay. Submission and partner's offer can come in either order, so both paths call
 * pPartnerMayAccept. The player's items and gold stay where they are until pExecute; before that
 * an offer is only a list of ids and quantities.
 */
#include "TsTrade.h"

#include "TsAuthPeer.h"

namespace {

using F = TsField;
TsFieldDef V() { return {F::Value}; }

constexpr uint32_t kOfferMax = 32;    // records of one offer on the wire
constexpr uint32_t kCartItems = 7;    // what one side may offer
constexpr uint32_t kNoTrade = 0x100;  // the item flag of items kept out of trades
constexpr uint32_t kGoldCarriedMax = 100000;

enum : uint32_t {
    kCancel = 1,
    kAdd = 2,
    kSubmit = 3,
    kWithdrawAccept = 4,
    kRemove = 5,
    kWithdrawOffer = 6,
    kAccept = 7,
};

}  // namespace

const TsProtocol& TsTradeProtocol() {
    static const TsProtocol s = {
        {
            {0x294, {V(), V()}},
            {0x295, {V()}},
            {0x296, {V(), {F::Count, kOfferMax, 3}, {F::Bytes}}},
            {0x297, {V()}},
            {0x298, {V()}},
            {0x299, {V()}},
        },
        {
            {0x292, {V()}},
            {0x293, {V(), V(), V()}},
        },
    };
    return s;
}

TsPack TsTradeStartMsg(uint32_t invited, uint32_t partner) {
    TsPack m(0x294);
    m.Value(invited).Value(partner);
    return m;
}

TsPack TsTradeAnswerMsg(uint32_t success) {
    TsPack m(0x295);
    m.Value(success);
    return m;
}

TsPack TsTradeOfferMsg(uint32_t gold, const std::vector<TsTradeRecord>& records) {
    TsPack m(0x296);
    m.Value(gold).Value(uint32_t(records.size()));
    // The block is always 256 bytes, 32 records of 8, with zeros after the last record. Record k
    // starts at byte 8 * k with the item, then the quantity, both low byte first, so record 1
    // fills bytes 8 to 15.
    std::vector<uint8_t> block(8 * kOfferMax, 0);
    for (size_t k = 0; k < records.size() && k < kOfferMax; ++k)
        for (uint32_t b = 0; b < 4; ++b) {
            block[8 * k + b] = uint8_t(records[k].item >> (8 * b));
            block[8 * k + 4 + b] = uint8_t(records[k].quantity >> (8 * b));
        }
    m.Fixed(block.data(), uint32_t(block.size()));
    return m;
}

TsPack TsTradeWithdrawnMsg(uint32_t clearAccept) {
    TsPack m(0x297);
    m.Value(clearAccept);
    return m;
}

TsPack TsTradeStatusMsg(uint32_t value) {
    TsPack m(0x298);
    m.Value(value);
    return m;
}

TsPack TsTradeEventMsg(uint32_t what) {
    TsPack m(0x299);
    m.Value(what);
    return m;
}

bool CTsTrade::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    if (code == 0x292) {
        const uint32_t agent = TsWord(m, 4);
        world.Log("game: <- 0x292 trade with agent " + std::to_string(agent));
        // A refused request still returns true: the code belongs to this service even when no
        // trade comes of it.
        if (agent != m_partner.agent || !world.Find(agent)) {
            world.Log("game:    refused: no one to trade with there");
            return true;
        }
        if (m_open) {
            // Asked again while trading: the partner is busy with this trade.
            world.Send(TsTradeEventMsg(kTsTradeNotice), "0x299 trade notice: partner busy");
            return true;
        }
        m_open = true;
        m_partnerOffered = m_partnerAccepted = m_submitted = m_accepted = false;
        m_gold = 0;
        m_offer.clear();
        // OnTick measures the partner's delay from here.
        m_startedAt = world.Clock();
        world.Send(TsTradeStartMsg(0, m_partner.player),
                   "0x294 trade with player " + std::to_string(m_partner.player) + " starts");
        world.Send(TsTradeStatusMsg(kTsTradePreparing), "0x298 partner prepares an offer");
        return true;
    }
    if (code != 0x293) return false;
    const uint32_t request = TsWord(m, 4), w0 = TsWord(m, 8), w1 = TsWord(m, 12);
    world.Log("game: <- 0x293 trade request " + std::to_string(request) + " (" +
              std::to_string(w0) + ", " + std::to_string(w1) + ")");
    // With no trade open pRequest is not called, so a late request changes nothing and is answered
    // with 0.
    const bool ok = m_open && pRequest(world, request, w0, w1);
    if (!ok) world.Log("game:    refused: the trade does not allow it now");
    // The answer goes out before the events that follow from the step, so the client learns that
    // its request was taken before the trade ends or completes.
    world.Send(TsTradeAnswerMsg(ok ? 1 : 0), ok ? "0x295 trade request done" : "0x295 refused");
    if (!ok) return true;
    if (request == kCancel) {
        pEnd(world);
        world.Send(TsTradeEventMsg(kTsTradeEnded), "0x299 trade ended");
    } else if (request == kSubmit) {
        pPartnerMayAccept(world);
    } else if (request == kAccept && m_partnerAccepted) {
        pExecute(world);
    }
    return true;
}

bool CTsTrade::pRequest(CTsWorld& world, uint32_t request, uint32_t w0, uint32_t w1) {
    // Gives the item's index in the offer, or -1; index 0 is a valid hit, so callers compare with
    // 0 instead of testing for truth.
    auto offered = [&](uint32_t item) {
        for (size_t i = 0; i < m_offer.size(); ++i)
            if (m_offer[i].item == item) return int(i);
        return -1;
    };
    switch (request) {
        case kCancel:
            return true;
        case kAdd: {
            // An unknown id gives null, which is tested before the item's fields are read. From a
            // stack of 5, quantities 1 to 5 pass while 0 and 6 are refused. An item has at most
            // one record, so changing its quantity takes a remove and a new add.
            const TsItemsItem* item = m_items->Item(w0);
            // A bag in use lies in no slot: only items in the slots of bags 0-3 go.
            if (m_submitted || !item || item->bag >= 4 || item->equipSlot < 9 ||
                (item->flags & kNoTrade) || offered(w0) >= 0 || w1 == 0 || w1 > item->quantity ||
                m_offer.size() >= kCartItems)
                return false;
            m_offer.push_back({w0, w1});
            return true;
        }
        case kRemove: {
            const int at = offered(w0);
            // The quantity in w1 is not looked at: the whole record goes.
            if (m_submitted || at < 0) return false;
            m_offer.erase(m_offer.begin() + at);
            return true;
        }
        case kSubmit:
            // An offer without items, or with 0 gold, can be submitted too.
            if (m_submitted || w0 > m_items->Inventory().goldCarried) return false;
            m_submitted = true;
            m_gold = w0;
            return true;
        case kWithdrawOffer:
            if (!m_submitted || m_accepted) return false;
            // The item list is kept, so the player can change it and submit again; that submit
            // lets the partner accept anew.
            m_submitted = false;
            m_partnerAccepted = false;
            return true;
        case kAccept: {
            if (!m_submitted || !m_partnerOffered || m_accepted) return false;
            // What was offered must still be there (it may have been sold or moved since);
            // an item given whole frees its slot for what comes.
            const uint32_t carried = m_items->Inventory().goldCarried;
            // Counts slots that empty when a whole stack is given: 5 of 5 frees one, 3 of 5 frees
            // none. With full bags at least one whole stack must go to make room for the partner's
            // item.
            uint32_t freed = 0;
            for (const TsTradeRecord& r : m_offer) {
                const TsItemsItem* item = m_items->Item(r.item);
                if (!item || item->bag >= 4 || item->equipSlot < 9 || item->quantity < r.quantity)
                    return false;
                freed += item->quantity == r.quantity ? 1 : 0;
            }
            // The first test keeps the subtraction from wrapping, and the 64-bit sum cannot
            // overflow. With 99980 carried and 75 coming, giving 50 leaves 100005 and is refused;
            // giving 55 leaves exactly 100000 and passes.
            if (m_gold > carried || uint64_t(carried) - m_gold + m_partner.gold > kGoldCarriedMax ||
                m_items->FreeBagSlots() + freed < 1)
                return false;
            m_accepted = true;
            return true;
        }
        case kWithdrawAccept:
            if (!m_accepted) return false;
            m_accepted = m_submitted = false;
            m_partnerAccepted = false;
            return true;
        default:
            (void)world;
            return false;
    }
}

void CTsTrade::OnTick(CTsWorld& world, uint32_t ms) {
    (void)ms;
    // One offer per trade: with the default 1000 ms, a trade started at 5000 gets it on the first
    // tick at 6000 or later.
    if (!m_open || m_partnerOffered || world.Clock() - m_startedAt < m_partner.offerAfterMs) return;
    // The partner's offer: a fresh copy of its item, known to the client before the offer.
    TsItemsItem item = m_partner.item;
    // The counter is not reset between trades, so the first copy is 0x4c00 and the next 0x4c01.
    // The id is kept for pExecute, which must hand over the same item the client was shown.
    item.id = m_offeredItem = m_nextItem++;
    item.bag = 16;
    world.Send(TsItemsRecordMsg(item), "0x283 item " + std::to_string(item.id) + " offered");
    world.Send(TsTradeOfferMsg(m_partner.gold, {{item.id, item.quantity}}),
               "0x296 partner offers item " + std::to_string(item.id) + " and " +
                   std::to_string(m_partner.gold) + " gold");
    // Set before the call below, which does nothing until the partner has offered.
    m_partnerOffered = true;
    pPartnerMayAccept(world);
}

void CTsTrade::pPartnerMayAccept(CTsWorld& world) {
    if (!m_submitted || !m_partnerOffered || m_partnerAccepted) return;
    m_partnerAccepted = true;
    world.Log("game:    the partner accepts the trade");
    if (m_accepted) pExecute(world);
}

void CTsTrade::pExecute(CTsWorld& world) {
    world.Send(TsTradeEventMsg(kTsTradeLocked), "0x299 trade locked");
    // Complete goes first: the client's trade window names both offers from
    // the items as they are before the exchange moves them.
    world.Send(TsTradeEventMsg(kTsTradeComplete), "0x299 trade complete");
    // Giving comes before receiving, so a slot freed here is there for the partner's item, as the
    // accept check counted on.
    for (const TsTradeRecord& r : m_offer) m_items->Take(world, r.item, r.quantity);
    TsItemsItem item = m_partner.item;
    item.id = m_offeredItem;
    m_items->Receive(world, item);
    // The accept check has made sure that m_gold is covered: 500 carried, 200 given and 75
    // received leaves 375.
    m_items->SetGoldCarried(world, m_items->Inventory().goldCarried - m_gold + m_partner.gold);
    ++m_completed;
    // Only clears the state; the ended event is sent for a cancel, not after a completed trade.
    pEnd(world);
}

void CTsTrade::pEnd(CTsWorld& world) {
    (void)world;
    // The completed count and the item counter outlive the trade.
    m_open = m_partnerOffered = m_partnerAccepted = m_submitted = m_accepted = false;
    m_offer.clear();
    m_gold = 0;
}

TsTradePartner TsTradeSecondPlayer(uint32_t agent, uint32_t player) {
    TsTradePartner p;
    p.agent = agent;
    p.player = player;
    // Id and bag are not set here, since OnTick fills them in on the copy it offers.
    p.item.fileId = 0x3488;  // the content set's shield model
    p.item.type = p.item.typeWord = 12;
    p.item.value = 35;
    p.item.name = u"Oak Shield";
    p.item.modifiers = {{600, 10}, {606, 35}};
    p.gold = 75;
    return p;
}
