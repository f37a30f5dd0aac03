/*
 * Checks five crafting messages and passes on only those whose fields hold up. Each handler
 * unpacks with the same definition array it is registered with, asks the reader once whether all
 * fields were there, tests the values, and acts last, so a refused message changes nothing.
 * Results leave as a call to the item client, as a vendor record for the character client, or as a
 * broadcast. Broadcasts and vendor records point into static buffers that the next accepted
 * message of that kind overwrites.
 */
#include "client/game/ItCliCraftMsg.h"

#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Net/Msg/Msg.h"
#include "client/game/ChCliApi.h"
#include "client/game/GameMsgCodes.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kCmKindCollector = 2, kCmKindCrafter = 3;
// Inclusive: 255 units are accepted, 256 are not.
constexpr uint32_t kCmUnitsMax = 0xFF;

constexpr MsgFieldDesc kCmU32 = MsgField(MSG_FIELD_U32, 4);

constexpr MsgDef kCmR2a0[] = {GAME_MSG_ITEM_CRAFT, kCmU32, kCmU32, kCmU32};
// ItCliOnListOpen reads in exactly this order, so a field changed here needs the matching read
// changed there.
constexpr MsgDef kCmR2a1[] = {GAME_MSG_LIST_OPEN,
                              kCmU32,
                              kCmU32,
                              kCmU32,
                              kCmU32,
                              kCmU32,
                              MsgField(MSG_FIELD_COUNT, ITEM_MSG_LIST_MAX, 2),
                              MsgField(MSG_FIELD_VARBLOCK, 0),
                              MsgField(MSG_FIELD_STRING, ITEM_MSG_WORDS_CHARS, 1)};
constexpr MsgDef kCmR2a2[] = {GAME_MSG_SALVAGE_OFFER, kCmU32, kCmU32, kCmU32, kCmU32};
constexpr MsgDef kCmR2a3[] = {GAME_MSG_UPGRADE_STEP, kCmU32, kCmU32};
constexpr MsgDef kCmR2a4[] = {GAME_MSG_UPGRADE_OPEN, kCmU32};

// The length comes from the array itself, so d must be a real array; std::size rejects a pointer.
#define IT_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kCmRecv[] = {
    IT_RECV(kCmR2a0, ItCliOnItemCraft), IT_RECV(kCmR2a1, ItCliOnListOpen),
    IT_RECV(kCmR2a2, ItCliOnSalvageOffer), IT_RECV(kCmR2a3, ItCliOnUpgradeStep),
    IT_RECV(kCmR2a4, ItCliOnUpgradeOpen)};
#undef IT_RECV

uint32_t pCmShort(uint32_t code) {
    LogPrintfA(kLogError, "ItCli: message 0x%x shorter than its fields", code);
    return 0;
}

// Returns 1, the same as success, so a bad value costs only this message. The 0 of pCmShort is
// reserved for a reader that ran out.
uint32_t pCmIgnored(uint32_t code, const char* what, uint32_t value) {
    LogPrintfA(kLogError, "ItCli: message 0x%x ignored: %s (%u)", code, what, value);
    return 1;
}

// The pointer travels as an integer, so the type system no longer guards its lifetime; callers
// pass static arrays.
void pCmBroadcast(uint32_t event, const uint32_t* record) {
    GameBroadcast(event, reinterpret_cast<uintptr_t>(record), 0);
}

}  // namespace

void ItCliCraftMsgRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kCmRecv, uint32_t(std::size(kCmRecv)));
}

uint32_t ItCliOnItemCraft(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kCmR2a0);
    const uint32_t item = r.U32(), row = r.U32(), units = r.U32();
    if (!r.Ok()) return pCmShort(GAME_MSG_ITEM_CRAFT);
    if (!ItCliItemExists(item)) return pCmIgnored(GAME_MSG_ITEM_CRAFT, "unknown item", item);
    // ITEM_CONST_NONE itself passes: it is the value ItCliOnItemRecord also writes for an item
    // without a row.
    if (row > ITEM_CONST_NONE) return pCmIgnored(GAME_MSG_ITEM_CRAFT, "constant row", row);
    if (units > kCmUnitsMax) return pCmIgnored(GAME_MSG_ITEM_CRAFT, "craft units", units);
    ItCliItemSetCraft(item, row, units);
    return 1;
}

uint32_t ItCliOnListOpen(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kCmR2a1);
    // Kept for the pane, which reads the list and the words as it opens.
    static uint32_t ids[ITEM_MSG_LIST_MAX];
    static char16_t words[ITEM_MSG_WORDS_CHARS];
    VnOpenRecord record;
    record.kind = r.U32();
    record.agentId = r.U32();
    record.word = r.U32();
    record.open = r.U32();
    const uint32_t wanted = r.U32(), count = r.U32();
    uint32_t read[ITEM_MSG_LIST_MAX] = {};
    // All 256 slots are read whatever count says, because the words begin after the full block.
    // With count 3, the other 253 are read and then ignored.
    for (uint32_t& id : read) id = r.U32();
    char16_t text[ITEM_MSG_WORDS_CHARS] = {};
    bool ended = false;
    for (char16_t& c : text) {
        c = char16_t(r.U16());
        ended = ended || c == 0;
    }
    if (!r.Ok()) return pCmShort(GAME_MSG_LIST_OPEN);
    const uint32_t code = GAME_MSG_LIST_OPEN;
    if (record.kind != kCmKindCollector && record.kind != kCmKindCrafter)
        return pCmIgnored(code, "kind", record.kind);
    if (record.agentId == 0) return pCmIgnored(code, "agent", 0);
    if (record.open > 1) return pCmIgnored(code, "open flag", record.open);
    // Has to precede the loop over the ids, which indexes read up to count.
    if (count > ITEM_MSG_LIST_MAX) return pCmIgnored(code, "count", count);
    if (!ended) return pCmIgnored(code, "words without their terminator", record.agentId);
    // Zero means no wanted item. Only a collector may name one, so a crafter's page with a wanted
    // id is dropped even if the item exists.
    if (wanted && (record.kind != kCmKindCollector || !ItCliItemExists(wanted)))
        return pCmIgnored(code, "wanted item", wanted);
    // One unknown id drops the whole page, not just that entry; an empty list passes.
    for (uint32_t i = 0; i < count; ++i)
        if (!ItCliItemExists(read[i])) return pCmIgnored(code, "unknown item", read[i]);
    // Copied only after the last check, so a dropped message leaves the previous page's list and
    // words intact. Slots of ids past count keep older values, so a reader has to stop at
    // words[0].
    std::copy(read, read + count, ids);
    std::copy(text, text + ITEM_MSG_WORDS_CHARS, words);
    record.words[0] = count;
    record.words[1] = reinterpret_cast<uintptr_t>(ids);
    record.words[2] = reinterpret_cast<uintptr_t>(words);
    record.words[3] = wanted;
    ChCliVendorOpen(&record);
    return 1;
}

uint32_t ItCliOnSalvageOffer(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kCmR2a2);
    static uint32_t record[5];
    const uint32_t item = r.U32(), c1 = r.U32(), c2 = r.U32(), c3 = r.U32();
    if (!r.Ok()) return pCmShort(GAME_MSG_SALVAGE_OFFER);
    if (!ItCliItemExists(item)) return pCmIgnored(GAME_MSG_SALVAGE_OFFER, "unknown item", item);
    // Zero marks an absent component and passes; a nonzero one must exist and differ from the item
    // being salvaged.
    for (uint32_t c : {c1, c2, c3})
        if (c && (c == item || !ItCliItemExists(c)))
            return pCmIgnored(GAME_MSG_SALVAGE_OFFER, "component", c);
    // A leading zero word puts the item at index 1, unlike the upgrade records, which start with
    // their target.
    record[0] = 0;
    record[1] = item;
    record[2] = c1;
    record[3] = c2;
    record[4] = c3;
    pCmBroadcast(ITEM_EVENT_SALVAGE_OFFER, record);
    return 1;
}

uint32_t ItCliOnUpgradeStep(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kCmR2a3);
    static uint32_t record[2];
    const uint32_t target = r.U32(), component = r.U32();
    if (!r.Ok()) return pCmShort(GAME_MSG_UPGRADE_STEP);
    if (!ItCliItemExists(target)) return pCmIgnored(GAME_MSG_UPGRADE_STEP, "unknown item", target);
    // Zero has no exemption here, unlike in the salvage offer: a step needs a component.
    if (component == target || !ItCliItemExists(component))
        return pCmIgnored(GAME_MSG_UPGRADE_STEP, "component", component);
    record[0] = target;
    record[1] = component;
    pCmBroadcast(ITEM_EVENT_UPGRADE_STEP, record);
    return 1;
}

uint32_t ItCliOnUpgradeOpen(const uint32_t* message, void*) {
    ByteReader r = MsgPackedGetReader(message, kCmR2a4);
    static uint32_t record[1];
    const uint32_t target = r.U32();
    if (!r.Ok()) return pCmShort(GAME_MSG_UPGRADE_OPEN);
    if (!ItCliItemExists(target)) return pCmIgnored(GAME_MSG_UPGRADE_OPEN, "unknown item", target);
    record[0] = target;
    pCmBroadcast(ITEM_EVENT_UPGRADE_OPEN, record);
    return 1;
}
