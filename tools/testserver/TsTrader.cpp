/*
 * Runs a materials trader's window: it builds the trader's messages, answers price checks, quotes
 * and deals, and places the trader and a storage keeper on the map. OnRequest is the way in and
 * hands the work to Open, Quote and Deal. Open must have run before Quote or Deal accepts a
 * request. Quote keeps one item and price per page, and Deal accepts just that pair and then
 * clears it. Gold and items are held by CTsItems, and a refusal leaves both as they were.
 */
#include "TsTrader.h"

#include <cmath>

#include "TsAuthPeer.h"

namespace {

using F = TsField;
TsFieldDef V() { return {F::Value}; }

constexpr uint32_t kPricesMax = 128;  // {item, price} pairs of one price list
constexpr uint32_t kStackable = 0x80000, kNoTrade = 0x100;
constexpr uint32_t kMaterial = 11;  // the item type of crafting materials
constexpr uint32_t kGoldCarriedMax = 100000;
// kNotOffered answers a buy quote that does not name exactly one known good; the other refusals
// here use kRefused.
constexpr uint32_t kRefused = 1, kNotOffered = 10;  // the refusals' results

std::u16string pLiteral(const std::u16string& chars) {
    return std::u16string(u"\x108\x107") + chars + u"\x1";
}

}  // namespace

// Each row must list its fields in the order in which the builder functions below append them, so
// a change to one needs the same change in the other.
std::vector<TsMessageDef> TsTraderToClient() {
    return {
        {0x29a, {V(), V(), V(), V(), V()}},
        {0x29b, {V(), {F::Count, kPricesMax, 3}, {F::Bytes}}},
        {0x29c, {V(), V(), V()}},
    };
}

TsPack TsTraderOpenMsg(uint32_t kind, uint32_t agent, uint32_t open, uint32_t category,
                       uint32_t unit) {
    TsPack m(0x29a);
    m.Value(kind).Value(agent).Value(open).Value(category).Value(unit);
    return m;
}

TsPack TsTraderPricesMsg(uint32_t type, const std::vector<TsTraderPrice>& prices) {
    TsPack m(0x29b);
    m.Value(type).Value(uint32_t(prices.size()));
    // The block has its full 1024 bytes however few prices there are; unused pairs stay zero and
    // the count sent before it tells how many are meant.
    std::vector<uint8_t> block(8 * kPricesMax, 0);
    for (size_t k = 0; k < prices.size() && k < kPricesMax; ++k)
        for (uint32_t b = 0; b < 4; ++b) {
            // Both words go low byte first: item 0x4b01 becomes 01 4b 00 00, and a price of 40
            // becomes 28 00 00 00.
            block[8 * k + b] = uint8_t(prices[k].item >> (8 * b));
            block[8 * k + 4 + b] = uint8_t(prices[k].price >> (8 * b));
        }
    m.Fixed(block.data(), uint32_t(block.size()));
    return m;
}

TsPack TsTraderQuoteMsg(uint32_t type, uint32_t item, uint32_t price) {
    TsPack m(0x29c);
    m.Value(type).Value(item).Value(price);
    return m;
}

// The items service must not be null, since Quote and Deal use it unchecked. The dialogue service
// may be null; then no dialogue answer opens the window.
CTsTrader::CTsTrader(CTsItems* items, const CTsNpc* npc) : m_items(items), m_npc(npc) {
    auto good = [](uint32_t id, uint32_t file, uint32_t value, const char16_t* name) {
        TsItemsItem i;
        i.id = id;
        i.fileId = file;
        i.type = i.typeWord = kMaterial;
        i.value = value;
        i.flags = kStackable;
        i.name = name;
        i.description = u"Crafting material";
        i.modifiers = {{606, int32_t(value)}};
        return i;
    };
    // The content set's material models.
    goods = {good(0x4b01, 0x3489, 2, u"Iron Ingot"), good(0x4b02, 0x348b, 1, u"Wood Plank"),
             good(0x4b03, 0x348c, 3, u"Bolt of Cloth")};
}

// The pointer leads into `goods`, which is public, so it holds only until that vector is changed.
const TsItemsItem* CTsTrader::Good(uint32_t id) const {
    for (const TsItemsItem& g : goods)
        if (g.id == id) return &g;
    return nullptr;
}

// Accepts null and answers false, so callers can pass the result of a lookup directly and read the
// item's quantity after this test. It does not look at the quantity itself.
bool CTsTrader::Buys(const TsItemsItem* item) const {
    return item && item->type == kMaterial && item->bag < 4 && item->equipSlot >= 9 &&
           !(item->flags & kNoTrade);
}

// False when either agent is not on the map. The distance is measured in x and y alone and the
// limit itself counts as near. A trader 350 and 150 units from the map's start is about 381 units
// away, so with a reach of 300 a player there must walk closer before dealing.
bool CTsTrader::Near(CTsWorld& world) const {
    const TsWorldAgent* own = world.Find(world.Controlled());
    const TsWorldAgent* trader = world.Find(agent);
    return own && trader && std::hypot(own->x - trader->x, own->y - trader->y) <= reach;
}

// The reason goes to the log alone; the client gets the type and the result number.
void CTsTrader::Refuse(CTsWorld& world, uint32_t type, uint32_t result, const std::string& why) {
    world.Log("game:    refused: " + why);
    world.Send(TsItemsVendorFailedMsg(type, result),
               "0x28f trader refuses (" + std::to_string(result) + ")");
}

void CTsTrader::Open(CTsWorld& world) {
    world.Send(TsTraderOpenMsg(kTsTraderBuy, agent, 1, category, unit),
               "0x29a trader " + std::to_string(agent) + " opens: buy");
    world.Send(TsTraderOpenMsg(kTsTraderSell, agent, 0, category, unit), "0x29a page: sell");
    std::vector<TsTraderPrice> prices;
    // Each good's record goes out before the price list, so the ids in that list are already known
    // to the client.
    for (const TsItemsItem& g : goods) {
        world.Send(TsItemsRecordMsg(g), "0x283 good " + std::to_string(g.id));
        // Prices are for a whole unit: with a unit of 10, a good of value 2 costs 2 * 2 * 10 = 40.
        prices.push_back({g.id, BuyPrice(g)});
    }
    world.Send(TsTraderPricesMsg(kTsTraderBuy, prices),
               "0x29b " + std::to_string(prices.size()) + " prices");
    m_open = true;
    // Opening again drops both quotes, so a deal needs a quote asked since the latest opening.
    m_buyItem = m_sellItem = 0;
}

bool CTsTrader::OnRequest(CTsWorld& world, uint32_t code, const std::vector<uint8_t>& m) {
    // Word 0 is the first one after the message code, hence the 4 bytes skipped.
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    const uint32_t type = w(0);
    switch (code) {
        case 0x42:
            // The trader's answer while its dialogue is open; the dialogue service ends it.
            if (w(0) == answer && m_npc && m_npc->Speaker() == agent && m_npc->Page() != kTsNpcEnd)
                Open(world);
            return false;
        case 82:
            // Types other than the two trader pages are left to the next service, here and in the
            // cases below. Clearing the item id is enough to withdraw a quote, because Deal
            // refuses when it is 0; the old price may stay.
            if (type != kTsTraderBuy && type != kTsTraderSell) return false;
            world.Log("game: <- 82 withdraw the quote of type " + std::to_string(type));
            (type == kTsTraderBuy ? m_buyItem : m_sellItem) = 0;
            return true;
        case 83:
            if (type != kTsTraderBuy && type != kTsTraderSell) return false;
            Quote(world, m);
            return true;
        case 81:
            if (type != kTsTraderBuy && type != kTsTraderSell) return false;
            Deal(world, m);
            return true;
        case 84:
            if (type != kTsTraderBuy && type != kTsTraderSell) return false;
            Refuse(world, type, kRefused, "a trader deals in whole units, without quantity lists");
            return true;
        default:
            return false;
    }
}

void CTsTrader::Quote(CTsWorld& world, const std::vector<uint8_t>& m) {
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    // {type, price check, gold given, count, 16 ids, gold received, count, 16 ids}
    const uint32_t type = w(0), check = w(1), given = w(3), received = w(21);
    world.Log("game: <- 83 " + std::string(check ? "price check" : "quote") + " of type " +
              std::to_string(type) + ": " + std::to_string(given) + " given, " +
              std::to_string(received) + " received");
    // The limit of 16 keeps the price check's loop inside the given ids: the last one read is word
    // 4 + 15 = 19.
    if (!m_open || given > 16 || received > 16) {
        Refuse(world, type, kRefused, "no trader's window open, or a list past 16");
        return;
    }
    // A price check leaves the standing quotes alone. Items the trader does not buy are skipped,
    // so the answer can be shorter than the question, and for the buy page it is an empty list.
    if (check) {
        std::vector<TsTraderPrice> prices;
        for (uint32_t k = 0; type == kTsTraderSell && k < given; ++k) {
            const TsItemsItem* item = m_items->Item(w(4 + k));
            if (Buys(item)) prices.push_back({item->id, SellPrice(*item)});
        }
        world.Send(TsTraderPricesMsg(type, prices),
                   "0x29b " + std::to_string(prices.size()) + " prices");
        return;
    }
    if (type == kTsTraderBuy) {
        const TsItemsItem* good = received == 1 && given == 0 ? Good(w(22)) : nullptr;
        // Cleared before the test, so a refused request also ends the earlier quote of this page;
        // the sell page below does the same.
        m_buyItem = 0;
        if (!good) {
            Refuse(world, type, kNotOffered, "the trader does not sell that");
            return;
        }
        m_buyItem = good->id;
        m_buyPrice = BuyPrice(*good);
        world.Send(TsTraderQuoteMsg(type, m_buyItem, m_buyPrice),
                   "0x29c quote: good " + std::to_string(m_buyItem) + " for " +
                       std::to_string(m_buyPrice));
        return;
    }
    const TsItemsItem* item = given == 1 && received == 0 ? m_items->Item(w(4)) : nullptr;
    m_sellItem = 0;
    // Buys comes first because it catches the null item. A stack of 25 passes with a unit of 10,
    // but the price quoted is for 10 pieces only.
    if (!Buys(item) || item->quantity < unit) {
        Refuse(world, type, kRefused, "the trader does not buy that, or not a whole unit of it");
        return;
    }
    m_sellItem = item->id;
    m_sellPrice = SellPrice(*item);
    world.Send(
        TsTraderQuoteMsg(type, m_sellItem, m_sellPrice),
        "0x29c quote: item " + std::to_string(m_sellItem) + " for " + std::to_string(m_sellPrice));
}

void CTsTrader::Deal(CTsWorld& world, const std::vector<uint8_t>& m) {
    auto w = [&](size_t i) { return TsWord(m, 4 + 4 * i); };
    // {type, gold given, count, 16 ids, gold received, count, 16 ids}
    const uint32_t type = w(0), goldGiven = w(1), given = w(2), goldReceived = w(19),
                   received = w(20);
    world.Log("game: <- 81 trader deal of type " + std::to_string(type) + ": " +
              std::to_string(goldGiven) + " gold and " + std::to_string(given) + " items for " +
              std::to_string(goldReceived) + " gold and " + std::to_string(received) + " items");
    const uint32_t carried = m_items->Inventory().goldCarried;
    if (!m_open || !Near(world)) {
        Refuse(world, type, kRefused, "no trader's window open, or the trader is too far");
        return;
    }
    if (type == kTsTraderBuy) {
        const TsItemsItem* good = Good(w(21));
        // All conditions are tested before anything changes. The price must equal the one stored
        // with the quote, and the test against the carried gold keeps the subtraction below from
        // wrapping under zero.
        if (!good || !m_buyItem || given != 0 || received != 1 || w(21) != m_buyItem ||
            goldGiven != m_buyPrice || goldReceived != 0 || goldGiven > carried ||
            m_items->FreeBagSlots() < 1) {
            Refuse(world, type, kRefused, "not the quoted good at its price, the gold or a slot");
            return;
        }
        // The player gets a copy with an id of its own, so the good's id stays that of the offer.
        // Clearing the quote makes a repeated deal message fail until a new quote is asked.
        TsItemsItem stack = *good;
        stack.id = m_nextId++;
        stack.quantity = unit;
        m_buyItem = 0;
        m_items->Receive(world, stack);
        m_items->SetGoldCarried(world, carried - goldGiven);
    } else {
        const TsItemsItem* item = m_items->Item(w(3));
        // The item is tested again because it may have changed since the quote. The sum is taken
        // in 64 bits so that a huge amount cannot wrap past the limit: 99970 + 30 is accepted,
        // 99980 + 30 is refused.
        if (!m_sellItem || given != 1 || received != 0 || w(3) != m_sellItem || goldGiven != 0 ||
            goldReceived != m_sellPrice || !Buys(item) || item->quantity < unit ||
            uint64_t(carried) + goldReceived > kGoldCarriedMax) {
            Refuse(world, type, kRefused, "not the quoted item at its price, or past the gold");
            return;
        }
        m_sellItem = 0;
        m_items->Take(world, w(3), unit);
        m_items->SetGoldCarried(world, carried + goldReceived);
    }
    // Reached only by a completed purchase or sale, since each refusal above returns.
    world.Send(TsItemsVendorDoneMsg(type), "0x28e trader deal done");
}

void TsTraderAddNpcs(const TsWorldMap& map, std::vector<TsWorldAgent>* agents, CTsNpc* npc,
                     CTsItems* items, uint32_t figureKey) {
    if (map.instanceType != 0) return;  // they stand in the outpost
    constexpr uint32_t kAllegianceNpc = 6, kOptionPlain = 0, kOptionButton = 12;
    // Places are offsets from the map's start: with a start of (-1000, 0) the trader stands at
    // (-650, 150) and the keeper at (-1050, 250).
    auto person = [&](uint32_t id, float dx, float dy, const char16_t* name) {
        TsWorldAgent a;
        a.id = id;
        a.key = figureKey;
        a.allegiance = kAllegianceNpc;
        a.x = map.start[0] + dx;
        a.y = map.start[1] + dy;
        a.fx = 0.0f;
        a.fy = -1.0f;
        a.level = 10;
        a.name = name;
        agents->push_back(a);
    };
    person(kTsTraderAgent, 350.0f, 150.0f, u"Trader Voss");
    person(kTsKeeperAgent, -50.0f, 250.0f, u"Keeper Ansel");
    // The agent id and the answer here must equal CTsTrader's `agent` and `answer`, or choosing
    // the line would not open the window.
    npc->npcs.push_back(
        {kTsTraderAgent,
         {{pLiteral(u"Iron, wood and cloth, by the ten. My prices are fair, ask and see."),
           {{kOptionPlain, kTsTraderAnswer, kTsNpcEnd, pLiteral(u"Show me your materials.")},
            {kOptionButton, 0x8a, kTsNpcEnd, pLiteral(u"Farewell.")}}}}});
    npc->npcs.push_back(
        {kTsKeeperAgent,
         {{pLiteral(u"Your account's chest is safe with me."),
           {{kOptionPlain, kTsKeeperAnswer, kTsNpcEnd, pLiteral(u"Open my storage.")},
            {kOptionButton, 0x8b, kTsNpcEnd, pLiteral(u"Farewell.")}}}}});
    // The keeper has no service in this code; the items service is told which agent and answer are
    // the keeper's.
    items->keeperAgent = kTsKeeperAgent;
    items->keeperAnswer = kTsKeeperAnswer;
}
