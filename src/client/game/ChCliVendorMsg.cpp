/*
 * Receives the game server's vendor and trader messages and hands their contents to the
 * ChCliVendor calls, which broadcast them. Each handler reads its fields through the definition
 * its message is registered with, tests that the message was long enough and the values it
 * restricts are in range, and only then passes the data on. ChCliVendorMsgRegister installs the
 * table that ties definitions to handlers. Nothing is kept here: lists are gathered in local
 * vectors, and the called functions copy them.
 */
#include "client/game/ChCliVendorMsg.h"

#include <iterator>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/ChCliApi.h"
#include "client/game/GameMsgCodes.h"

namespace IChCliVendorMsg {

// Kinds run from 0 to 16. The done and failed messages hold their transaction type to the same
// bound.
constexpr uint32_t kKinds = 17;  // vendor kinds a window has a page for (below)

constexpr MsgFieldDesc U32 = MsgField(MSG_FIELD_U32, 4);

constexpr MsgDef kOpen[] = {GAME_MSG_VENDOR_OPEN, U32, U32, U32, U32};
constexpr MsgDef kItems[] = {GAME_MSG_VENDOR_ITEMS, U32,
                             MsgField(MSG_FIELD_COUNT, CH_VENDOR_LIST_MAX, 2),
                             MsgField(MSG_FIELD_VARBLOCK, 0)};
constexpr MsgDef kDone[] = {GAME_MSG_VENDOR_DONE, U32};
constexpr MsgDef kFailed[] = {GAME_MSG_VENDOR_FAILED, U32, U32};

// A trader's pages, the prices of its goods or of the player's items, a quote.
constexpr uint32_t kTraderBuy = 12, kTraderSell = 13, kPricesMax = 128;
constexpr MsgDef kTraderOpen[] = {GAME_MSG_TRADER_OPEN, U32, U32, U32, U32, U32};
// The count is of id and price pairs, so 128 entries are 256 words to read.
constexpr MsgDef kTraderPrices[] = {GAME_MSG_TRADER_PRICES, U32,
                                    MsgField(MSG_FIELD_COUNT, kPricesMax, 3),
                                    MsgField(MSG_FIELD_VARBLOCK, 0)};
constexpr MsgDef kTraderQuote[] = {GAME_MSG_TRADER_QUOTE, U32, U32, U32};

// Returns 0, whereas pIgnored returns 1 for a message of full length with an unacceptable value.
uint32_t pShort(uint32_t code) {
    LogPrintfA(kLogError, "ChCli: message 0x%x shorter than its fields", code);
    return 0;
}

uint32_t pIgnored(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "ChCli: message 0x%x ignored: %s (%u)", code, what, value);
    return 1;
}

uint32_t pOnOpen(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kOpen);
    // Only words has a default initialiser, so the four header fields must be set here; words
    // stays zero for these vendors.
    VnOpenRecord record;
    record.kind = r.U32();
    record.agentId = r.U32();
    record.word = r.U32();
    record.open = r.U32();
    // Length comes before the value checks, so a truncated message is reported as short and not as
    // a bad value.
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_OPEN);
    if (record.kind >= kKinds) return pIgnored(GAME_MSG_VENDOR_OPEN, "kind", record.kind);
    if (record.open > 1) return pIgnored(GAME_MSG_VENDOR_OPEN, "open flag", record.open);
    if (record.agentId == 0) return pIgnored(GAME_MSG_VENDOR_OPEN, "agent", 0);
    ChCliVendorOpen(&record);
    return 1;
}

uint32_t pOnItems(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kItems);
    const uint32_t kind = r.U32(), count = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_ITEMS);
    if (kind >= kKinds) return pIgnored(GAME_MSG_VENDOR_ITEMS, "kind", kind);
    // The count comes from the message, so it is bounded before it sizes the vector.
    if (count > CH_VENDOR_LIST_MAX) return pIgnored(GAME_MSG_VENDOR_ITEMS, "count", count);
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids) id = r.U32();
    // The first Ok() covers only the kind and count; this one catches a message that ends within
    // its ids.
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_ITEMS);
    ChCliVendorItems(kind, count, ids.data());
    return 1;
}

uint32_t pOnDone(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kDone);
    const uint32_t type = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_DONE);
    if (type >= kKinds) return pIgnored(GAME_MSG_VENDOR_DONE, "type", type);
    ChCliVendorDone(type);
    return 1;
}

uint32_t pOnFailed(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kFailed);
    const uint32_t type = r.U32(), result = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_VENDOR_FAILED);
    if (type >= kKinds) return pIgnored(GAME_MSG_VENDOR_FAILED, "type", type);
    ChCliVendorFailed(type, result);
    return 1;
}

uint32_t pOnTraderOpen(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kTraderOpen);
    VnOpenRecord record;
    record.kind = r.U32();
    record.agentId = r.U32();
    // The trader message has no field for word, so it is set to 0 and not left uninitialised.
    record.word = 0;
    record.open = r.U32();
    const uint32_t category = r.U32(), unit = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADER_OPEN);
    if (record.kind != kTraderBuy && record.kind != kTraderSell)
        return pIgnored(GAME_MSG_TRADER_OPEN, "kind", record.kind);
    if (record.agentId == 0) return pIgnored(GAME_MSG_TRADER_OPEN, "agent", 0);
    if (record.open > 1) return pIgnored(GAME_MSG_TRADER_OPEN, "open flag", record.open);
    if (unit == 0) return pIgnored(GAME_MSG_TRADER_OPEN, "trade unit", 0);
    // The trader's pages read the category and the trade unit after the header.
    record.words[0] = category;
    record.words[1] = unit;
    ChCliVendorOpen(&record);
    return 1;
}

uint32_t pOnTraderPrices(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kTraderPrices);
    const uint32_t type = r.U32(), count = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADER_PRICES);
    if (type != kTraderBuy && type != kTraderSell)
        return pIgnored(GAME_MSG_TRADER_PRICES, "type", type);
    if (count > kPricesMax) return pIgnored(GAME_MSG_TRADER_PRICES, "count", count);
    std::vector<uint32_t> ids(count), prices(count);
    // Ids and prices alternate in the message and are split into two parallel lists: the words 7,
    // 100, 8, 250 give ids {7, 8} and prices {100, 250}.
    for (uint32_t i = 0; i < count; ++i) {
        ids[i] = r.U32();
        prices[i] = r.U32();
    }
    if (!r.Ok()) return pShort(GAME_MSG_TRADER_PRICES);
    // One zero id drops the whole message, so no partial list is published; a price of 0 is
    // accepted.
    for (uint32_t id : ids)
        if (id == 0) return pIgnored(GAME_MSG_TRADER_PRICES, "item", 0);
    ChCliVendorPrices(type, count, ids.data(), prices.data());
    return 1;
}

uint32_t pOnTraderQuote(const uint32_t* m, void*) {
    ByteReader r = MsgPackedGetReader(m, kTraderQuote);
    const uint32_t type = r.U32(), item = r.U32(), price = r.U32();
    if (!r.Ok()) return pShort(GAME_MSG_TRADER_QUOTE);
    // The type is only checked: the quote event carries the item and price without it.
    if (type != kTraderBuy && type != kTraderSell)
        return pIgnored(GAME_MSG_TRADER_QUOTE, "type", type);
    if (item == 0) return pIgnored(GAME_MSG_TRADER_QUOTE, "item", 0);
    ChCliVendorQuote(item, price);
    return 1;
}

// d must be the array itself and not a pointer, or std::size would not compile.
#define VN_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kRecv[] = {VN_RECV(kOpen, pOnOpen),
                              VN_RECV(kItems, pOnItems),
                              VN_RECV(kDone, pOnDone),
                              VN_RECV(kFailed, pOnFailed),
                              VN_RECV(kTraderOpen, pOnTraderOpen),
                              VN_RECV(kTraderPrices, pOnTraderPrices),
                              VN_RECV(kTraderQuote, pOnTraderQuote)};
#undef VN_RECV

}  // namespace IChCliVendorMsg

void ChCliVendorMsgRegister() {
    using IChCliVendorMsg::kRecv;
    MsgChannelRegister(0, 0, nullptr, 0, kRecv, uint32_t(std::size(kRecv)));
}
