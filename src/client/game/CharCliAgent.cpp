/*
 * Keeps a table of per-agent facts in one lazily made state: a character key, single words such as
 * tint and morale, composite appearance, counters and a sorted minion list. Setters check ranges
 * where one applies, and an unacceptable value is logged and leaves the stored one alone. Getters
 * look up without inserting, so an unknown agent reads as a default. A key leads on to a record,
 * either a row held here or a player row from the character client, and that record also filters
 * the composite's geometry. Counter, morale and profession mask changes are broadcast; the other
 * words change silently.
 */
#include "client/game/CharCliAgent.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/game/ChCliApi.h"
#include "client/game/ChCliObserver.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliMove.h"
#include "client/game/CharCliNames.h"
#include "client/game/CharCliWorld.h"

namespace {

struct NpcRow {
    uint32_t words[CHAR_NPC_ROW_WORDS];
};

struct AgentWords {
    // 0 means no key; a valid key carries its kind in the top four bits, so even row 0 has a
    // non-zero key.
    uint32_t key = 0;
    uint32_t tint = CHAR_TINT_DEFAULT;
    uint32_t allegiance = 0;
    uint32_t weapons[2] = {};
    // Starts at the neutral value, so a first report of 100 counts as no change and posts no
    // event.
    uint32_t morale = 100;
    uint32_t secondaryBits = 0;
    uint32_t level = 0;
};

struct State {
    // Map nodes stay put when others are inserted, so record pointers handed out hold until their
    // entry is erased or the state is deleted. A repeated set overwrites the same node in place,
    // and holders of the pointer see the new words.
    std::map<uint32_t, NpcRow> npcRows;
    std::map<uint32_t, AgentWords> agents;
    std::map<uint32_t, CharCliComposite> composites;
    std::map<uint32_t, uint32_t> counters;  // the {agent, value} pairs
    std::vector<uint32_t> minions;          // sorted
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}

// Makes the state on first use, getters included, so no init call is needed and use after a
// shutdown starts from empty tables.
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Lookup for getters: it does not insert, unlike pAgent, which creates a default entry for an
// agent not yet known.
const AgentWords* pFind(uint32_t agentId) {
    auto it = pS().agents.find(agentId);
    return it == pS().agents.end() ? nullptr : &it->second;
}

AgentWords& pAgent(uint32_t agentId) { return pS().agents[agentId]; }

const CharCliComposite* pComposite(uint32_t agentId) {
    auto it = pS().composites.find(agentId);
    return it == pS().composites.end() ? nullptr : &it->second;
}

// Agent events carry the address of a record whose first word is the agent.
void pAgentEvent(uint32_t code, uint32_t agentId) {
    // The record lives on this stack frame, so its address is good only until this function
    // returns; a receiver that needs the agent later must copy it.
    const uint32_t record[1] = {agentId};
    CharCliBroadcast(code, reinterpret_cast<uintptr_t>(record), 0);
}

}  // namespace

void CharCliNpcRowSet(uint32_t index, const uint32_t words[CHAR_NPC_ROW_WORDS]) {
    if (index >= CHAR_NPC_ROWS_MAX) {
        LogPrintfA(kLogError, "CharCli: character row %u out of range", index);
        return;
    }
    MemCopy(pS().npcRows[index].words, words, sizeof(NpcRow::words));
}

void CharCliAgentSetKey(uint32_t agentId, uint32_t key) {
    // The top four bits choose the table and the low 28 are the index: 0x20000005 is type row 5,
    // 0x30000005 is player 5.
    const uint32_t kind = key & 0xF0000000u;
    if (key != 0 && kind != CHAR_KEY_TYPE && kind != CHAR_KEY_PLAYER) {
        LogPrintfA(kLogError, "CharCli: character key %#x of agent %u ignored", key, agentId);
        return;
    }
    // Key 0 clears only the key; the agent's tint, morale and other words stay.
    pAgent(agentId).key = key;
}

const uint32_t* CharCliCharacterGetRecord(uint32_t key) {
    const uint32_t kind = key & 0xF0000000u, index = key & 0x0FFFFFFFu;
    // Key 0 fails this assert too, so callers test for a missing key first.
    ASSERTMSG(kind == CHAR_KEY_TYPE || kind == CHAR_KEY_PLAYER, "CharCli: not a character key");
    if (kind == CHAR_KEY_PLAYER) {
        CharCliPlayerRow* row = CharCliPlayerGetRow(index);
        return row ? row->words : nullptr;
    }
    // A type index at or above CHAR_NPC_ROWS_MAX simply finds nothing, since CharCliNpcRowSet
    // stores no such row.
    auto it = pS().npcRows.find(index);
    return it == pS().npcRows.end() ? nullptr : it->second.words;
}

const uint32_t* CharCliGetAgentModelRecord(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    return a && a->key ? CharCliCharacterGetRecord(a->key) : nullptr;
}

const uint32_t* CharCliAgentGetNpcRow(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    // The kind is tested before the lookup, so an agent with a player key ends in the assert below
    // instead of returning its player row.
    const uint32_t* row =
        a && (a->key & 0xF0000000u) == CHAR_KEY_TYPE ? CharCliCharacterGetRecord(a->key) : nullptr;
    ASSERTMSG(row != nullptr, "CharCli: the agent has no non-player row");
    return row;
}

// ---- Composite appearance ---------------------------------------------------------

void CharCliAgentSetComposite(uint32_t agentId, const CharCliComposite* composite) {
    if (!composite) {
        pS().composites.erase(agentId);
        return;
    }
    // The count bounds the walk over the fixed geometry array in
    // CharCliCharacterEnumCompositeData, so it must be checked before the copy is stored.
    if (composite->geometryCount > CHAR_COMPOSITE_GEOMETRY_MAX) {
        LogPrintfA(kLogError, "CharCli: composite of agent %u with %u parts ignored", agentId,
                   composite->geometryCount);
        return;
    }
    pS().composites[agentId] = *composite;
}

const CharCliComposite* CharCliAgentGetComposite(uint32_t agentId) { return pComposite(agentId); }

const CharCliComposite* CharCliGetAgentComposite(uint32_t agentId) { return pComposite(agentId); }

uint32_t CharCliAgentGetEquipItem(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < CHAR_COMPOSITE_SLOTS, "CharCli: appearance slot out of range");
    const CharCliComposite* c = pComposite(agentId);
    return c ? c->itemWords[slot] : 0;
}

uint32_t CharCliAgentGetEquipSlot(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < CHAR_COMPOSITE_SLOTS, "CharCli: appearance slot out of range");
    const CharCliComposite* c = pComposite(agentId);
    // The item word decides whether the slot is occupied: with itemWords[2] at 0 the result is 0,
    // whatever equipSlots[2] holds.
    return c && c->itemWords[slot] ? c->equipSlots[slot] : 0;
}

uint32_t CharCliAgentGetComponent(uint32_t agentId, uint32_t component) {
    return CharCliAgentGetEquipItem(agentId, component);
}

uint32_t CharCliAgentGetComponentColor(uint32_t agentId, uint32_t component) {
    ASSERTMSG(component < CHAR_COMPOSITE_SLOTS, "CharCli: appearance slot out of range");
    const CharCliComposite* c = pComposite(agentId);
    return c && c->itemWords[component] ? c->colorWords[component] : 0;
}

uint32_t CharCliAgentGetAppearance(uint32_t agentId) {
    // Without this, agent 0 would match a player row whose agent id is 0.
    if (agentId == 0) return 0;
    uint32_t cursor = 0, id = 0;
    // Rows are keyed by player id, so finding one by agent takes a linear walk.
    while (const CharCliPlayerRow* row = CharCliPlayerNextRow(&cursor, &id))
        if (row->agentId == agentId) return row->words[CHAR_RECORD_APPEARANCE];
    return 0;
}

uint32_t CharCliCharacterEnumCompositeData(uint32_t agentId, uint32_t* cursor, uint32_t* fileId) {
    *fileId = 0;
    const CharCliComposite* c = pComposite(agentId);
    if (!c) return 0;
    const uint32_t* record = CharCliGetAgentModelRecord(agentId);
    // With no model record nothing is hidden, and every part with a file is listed.
    const uint32_t hidden = record ? record[CHAR_RECORD_HIDDEN_PARTS] : 0;
    while (*cursor < c->geometryCount) {
        // The cursor moves past a part before it is judged, so skipped parts are not seen again on
        // the next call.
        const CharCliCompositePart& p = c->geometry[(*cursor)++];
        // With hidden at 0x5, parts 0 and 2 are skipped. A part number of 32 or more cannot be
        // hidden, and the test keeps the shift within the word's width.
        if (p.fileId == 0 || (p.part < 32 && (hidden >> p.part) & 1)) continue;
        *fileId = p.fileId;
        return p.fileId;
    }
    return 0;
}

// ---- Per-agent words --------------------------------------------------------------

void CharCliAgentSetTint(uint32_t agentId, uint32_t tint) { pAgent(agentId).tint = tint; }
uint32_t CharCliGetAgentTint(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    return a ? a->tint : CHAR_TINT_DEFAULT;
}

void CharCliAgentSetAllegiance(uint32_t agentId, uint32_t allegiance) {
    if (allegiance > 0xFF) {
        LogPrintfA(kLogError, "CharCli: allegiance %u of agent %u ignored", allegiance, agentId);
        return;
    }
    pAgent(agentId).allegiance = allegiance;
}
uint32_t CharCliAgentGetAllegiance(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    return a ? a->allegiance : 0;
}

void CharCliAgentSetWeaponItem(uint32_t agentId, uint32_t slot, uint32_t itemId) {
    if (slot >= 2) {
        LogPrintfA(kLogError, "CharCli: weapon slot %u out of range", slot);
        return;
    }
    pAgent(agentId).weapons[slot] = itemId;
}
uint32_t CharCliAgentGetWeaponItem(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < 2, "CharCli: weapon slot out of range");
    const AgentWords* a = pFind(agentId);
    return a ? a->weapons[slot] : 0;
}

void CharCliAgentSetCounter(uint32_t agentId, uint32_t value) {
    auto& pairs = pS().counters;
    auto it = pairs.find(agentId);
    const uint32_t old = it == pairs.end() ? 0 : it->second;
    // Also covers value 0 for an agent without a pair, so the erase below always has a valid
    // iterator.
    if (old == value) return;
    if (value)
        pairs[agentId] = value;
    else
        pairs.erase(it);
    pAgentEvent(CHAR_EVENT_COUNTER, agentId);
}
uint32_t CharCliAgentGetCounter(uint32_t agentId) {
    auto it = pS().counters.find(agentId);
    return it == pS().counters.end() ? 0 : it->second;
}

void CharCliAgentSetMorale(uint32_t agentId, uint32_t percent) {
    AgentWords& a = pAgent(agentId);
    if (a.morale == percent) return;
    a.morale = percent;
    pAgentEvent(CHAR_EVENT_MORALE, agentId);
}
uint32_t CharCliAgentGetMorale(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    return a ? a->morale : 100;
}

void CharCliAgentSetSecondaryBits(uint32_t agentId, uint32_t mask) {
    // Eleven bits, 0-10, are accepted; 0x800 is the first mask refused.
    if (mask > 0x7FF) {
        LogPrintfA(kLogError, "CharCli: profession mask %#x of agent %u ignored", mask, agentId);
        return;
    }
    AgentWords& a = pAgent(agentId);
    if (a.secondaryBits == mask) return;
    a.secondaryBits = mask;
    // Unlike the other agent events, this record has a second word with the new mask; it too lives
    // only until this function returns.
    const uint32_t record[2] = {agentId, mask};
    CharCliBroadcast(CHAR_EVENT_SECONDARY_BITS, reinterpret_cast<uintptr_t>(record), 0);
}
uint32_t CharCliAgentGetSecondaryBits(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    return a ? a->secondaryBits : 0;
}
uint32_t CharCliGetUnlockedProfessions(uint32_t agentId) {
    return CharCliAgentGetSecondaryBits(agentId);
}

void CharCliAgentSetLevel(uint32_t agentId, uint32_t level) { pAgent(agentId).level = level; }
uint32_t CharCliGetLevel(uint32_t agentId) {
    const AgentWords* a = pFind(agentId);
    return a ? a->level : 0;
}

void CharCliMinionsSet(uint32_t count, const uint32_t* agentIds) {
    if (count > CHAR_MINIONS_MAX) {
        LogPrintfA(kLogError, "CharCli: %u controlled characters ignored", count);
        return;
    }
    std::vector<uint32_t>& m = pS().minions;
    // Replaces the whole list; a count of 0 empties it.
    m.assign(agentIds, agentIds + count);
    // CharCliIsOwnMinion uses a binary search, which gives wrong answers on an unsorted list.
    std::sort(m.begin(), m.end());
}

uint32_t CharCliIsOwnMinion(uint32_t agentId) {
    const std::vector<uint32_t>& m = pS().minions;
    return std::binary_search(m.begin(), m.end(), agentId) ? 1 : 0;
}

void CharCliAgentShutdown() {
    State*& s = pSlot();
    delete s;
    // Clearing the slot lets pS build a new state instead of using the deleted one.
    s = nullptr;
}

void CharCliAgentFamilyShutdown() {
    CharCliAgentShutdown();
    CharCliMoveShutdown();
    CharCliMapShutdown();
    CharCliNamesShutdown();
    ChCliApiShutdown();
    ChCliObserverShutdown();
    CharCliWorldShutdown();
}

void CharCliAgentFamilyOnConnectionLost() {
    // Only movement and world are told; the agent tables here are kept until shutdown.
    CharCliMoveOnConnectionLost();
    CharCliWorldOnConnectionLost();
}

namespace {

const CharCliViewCalls*& pViewCalls() {
    // Held apart from State, so CharCliAgentShutdown does not clear the table pointer.
    static const CharCliViewCalls* calls = nullptr;
    return calls;
}

}  // namespace

// Only the pointer is kept, so the table must outlive its use here or be replaced with null first.
void CharCliSetViewCalls(const CharCliViewCalls* calls) { pViewCalls() = calls; }

const CharCliViewCalls* CharCliGetViewCalls() { return pViewCalls(); }
