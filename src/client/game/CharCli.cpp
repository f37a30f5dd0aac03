/*
 * Keeps the client's picture of the characters in one heap object, State, which the functions here
 * reach through pS(). Setters store what they are given, many after a range check, and several
 * then broadcast a CHAR_EVENT code so that listeners can read the new state. Getters look a record
 * up by id and answer null or a fallback value when there is none. Requests pack a message number
 * and its arguments into words for CharMsgSend, some only if the controlled character may act.
 * Attribute changes are applied at once and stay on a pending list until they are confirmed or,
 * when the connection is lost, undone.
 */
#include "client/game/CharCli.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharCliEffect.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliNpcMsg.h"
#include "client/game/CharCliQuest.h"
#include "client/game/CharCliSkill.h"
#include "client/game/CharCliStateMsg.h"
#include "client/game/CharCliTrade.h"
#include "client/game/CharData.h"
#include "client/game/CharMsg.h"

namespace {

// One agent's attributes, indexed by attribute number. All rows exist from creation on, so held,
// not the presence of a row, tells which ones the agent has.
struct AgentAttributes {
    CharCliAttribute attrs[CHAR_ATTRIBUTES];
    bool held[CHAR_ATTRIBUTES] = {};  // the server named it for the agent, or it was bought
    // Unsigned, so pAttributeChange compares the price with it before an increase is subtracted.
    uint32_t freePoints = 0;
    uint32_t other = 0;
};

// A change sent to the server and applied locally before its answer.
struct PendingAttribute {
    uint32_t requestId;
    uint32_t agentId;
    uint32_t attribute;
    // 1 for a raise, 0 for a lowering; the undo on connection loss applies the opposite.
    uint32_t increase;
};

struct Pet {
    uint32_t words[CHAR_PET_WORDS];
};
struct Hero {
    uint32_t words[CHAR_HERO_WORDS];
};

struct Skillbar {
    CharCliSkillSlot slots[CHAR_SKILLBAR_SLOTS] = {};
    // Bit n stands for slot n; CharCliSkillbarSetDisabled keeps the low eight bits.
    uint32_t disabled = 0;
    // One past the last slot means that no slot is casting.
    uint32_t casting = CHAR_SKILLBAR_SLOTS;
    // An entry is erased when its count falls to 0, so being in the map is what makes a skill
    // active.
    std::map<uint32_t, uint32_t> active;  // skill id -> count
};

struct Title {
    uint32_t words[CHAR_TITLE_WORDS];
};

// The maps are ordered by id, and the cursor walks depend on that order. Their entries do not move
// when others are added, so a pointer to one stays good until that entry is erased.
struct State {
    uint32_t controlledAgent = 0;
    uint32_t controlledPlayer = 0;
    uint32_t stateFlags = 0;
    uint32_t instanceType = 0;
    uint32_t flags8 = 0;
    uint32_t playerFlags = 0;
    uint32_t points[CHAR_POINTS_KINDS] = {};
    // Player ids reach 0x0fffffff: rows are kept by id, never in an array
    // sized by it.
    std::map<uint32_t, CharCliPlayerRow> players;
    std::map<uint32_t, uint32_t> bundles;
    std::map<uint32_t, std::u16string> agentNames;  // characters that are no player's
    std::map<uint32_t, AgentAttributes> attributes;
    // In order of request; the undo takes entries from the back.
    std::vector<PendingAttribute> pending;
    uint32_t nextRequestId = 1;
    std::map<uint32_t, uint32_t> skills;  // skill id -> count (0: none kept)
    // 1 between CharCliSkillPlaceAsk and its reply; a reply at any other time is dropped.
    uint32_t skillPlaceOpen = 0;
    std::map<uint32_t, Pet> pets;
    std::map<uint32_t, Hero> heroes;
    std::map<uint32_t, CharCliMarker> markers;
    // Owns the text that the label pointers in markers lead to, so the two maps must change
    // together.
    std::map<uint32_t, std::u16string> markerLabels;  // the markers' labels
    std::map<uint32_t, CharCliQuestInfo> quests;
    std::map<uint32_t, Skillbar> skillbars;  // sorted by agent id
    std::map<uint32_t, Title> titles;
    std::map<uint32_t, CharCliTitleProgress> progress;
    std::vector<CharCliActiveHero> activeHeroes;
};

// Hands out the pointer by reference, so that pS() can fill it and CharCliShutdown can delete and
// reset it.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

// Creates the state on first use, so no caller depends on CharCliInit having run. A call after
// CharCliShutdown would start a new, empty State.
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

void pBroadcast(uint32_t code, uintptr_t w0 = 0, uintptr_t w1 = 0) { GameBroadcast(code, w0, w1); }

// Requests that move or act need a controlled character free to act.
bool pMayAct() {
    const State& s = pS();
    return s.controlledAgent != 0 && (s.stateFlags & CHAR_STATE_BUSY) == 0;
}

// Looks without adding, unlike CharCliPlayerGetRow, so asking about an unknown player leaves no
// empty row behind.
CharCliPlayerRow* pFindPlayer(uint32_t playerId) {
    State& s = pS();
    auto it = s.players.find(playerId);
    return it == s.players.end() ? nullptr : &it->second;
}

const CharCliPlayerRow* pPlayerOfAgent(uint32_t agentId) {
    // A row whose player has no agent yet holds 0, so a search for agent 0 would find some
    // unrelated player.
    if (agentId == 0) return nullptr;
    for (const auto& [id, row] : pS().players)
        if (row.agentId == agentId) return &row;
    return nullptr;
}

// Must run after every change of bought. The refund is the price of the level now held and the
// cost that of the next: with bought at 3 they are CharDataAttributeCost(3) and
// CharDataAttributeCost(4).
void pRecompute(CharCliAttribute& a) {
    a.refund = CharDataAttributeCost(a.bought);
    a.cost = CharDataAttributeCost(a.bought + 1);
}

// With create false, an unknown agent gives null and no table is made; queries and requests use it
// that way, while the setters pass true.
AgentAttributes* pAttributes(uint32_t agentId, bool create) {
    State& s = pS();
    auto it = s.attributes.find(agentId);
    if (it != s.attributes.end()) return &it->second;
    if (!create) return nullptr;
    AgentAttributes& a = s.attributes[agentId];
    for (uint32_t i = 0; i < CHAR_ATTRIBUTES; ++i) {
        a.attrs[i] = {i, 0, 0, 0, 0};
        // Prices are worked out even for untouched rows, so that a first raise from level 0
        // already has a cost to check.
        pRecompute(a.attrs[i]);
    }
    return &a;
}

// Moves an attribute one level up or down and tells the interface.
void pApply(uint32_t agentId, AgentAttributes* a, uint32_t attribute, bool up) {
    CharCliAttribute& at = a->attrs[attribute];
    a->held[attribute] = true;
    // The price is taken before the level moves, because pRecompute replaces both prices. Going
    // from 3 to 4 subtracts the cost of level 4, which then becomes the refund, so lowering again
    // gives back the same amount.
    if (up) {
        a->freePoints -= at.cost;
        at.bought += 1;
        at.effective += 1;
    } else {
        a->freePoints += at.refund;
        at.bought -= 1;
        at.effective -= 1;
    }
    pRecompute(at);
    // The event carries the address of the row itself. Attribute tables are not erased before
    // CharCliShutdown, so the address stays good until then.
    pBroadcast(CHAR_EVENT_ATTRIBUTE, agentId, reinterpret_cast<uintptr_t>(&at));
    // The free points changed too: what the other attributes may buy follows.
    pBroadcast(CHAR_EVENT_ATTRIBUTES, agentId, a->freePoints);
}

// Checks a raise or lowering, records it, applies it and sends it. Returns 0 with nothing changed
// when the attribute is out of range, the agent has no table or the level cannot move.
uint32_t pAttributeChange(uint32_t agentId, uint32_t attribute, bool up) {
    if (attribute >= CHAR_ATTRIBUTES) return 0;
    AgentAttributes* a = pAttributes(agentId, false);
    if (!a) return 0;
    const CharCliAttribute& at = a->attrs[attribute];
    // A price of 0 or 0xFFFFFFFF refuses the raise however many points are free. Otherwise the
    // price may equal the free points: a cost of 5 with 5 free passes and leaves 0.
    if (up && (at.cost == 0 || at.cost == 0xFFFFFFFFu || at.cost > a->freePoints)) return 0;
    if (!up && at.bought == 0) return 0;
    State& s = pS();
    const uint32_t requestId = s.nextRequestId++;
    s.pending.push_back({requestId, agentId, attribute, up ? 1u : 0u});
    pApply(agentId, a, attribute, up);
    // The request id travels with the message, so that a later CharCliAttributeConfirm can name
    // the pending entry it settles.
    const uintptr_t w[] = {up ? 16u : 14u, agentId, requestId, attribute};
    CharMsgSend(w, 4);
    return 1;
}

// The agent's bar for a query; agent 0 is a caller's error unless the state
// admits it.
Skillbar* pBar(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    ASSERTMSG(agentId != 0 || (pS().stateFlags & CHAR_STATE_ANY_BAR) != 0,
              "CharCli: skill bar of agent 0");
    auto it = pS().skillbars.find(agentId);
    return it == pS().skillbars.end() ? nullptr : &it->second;
}

// Returns 0 without sending when the caller's condition fails, otherwise what CharMsgSend returns.
// The array behind the braces lives until the caller's full expression ends, so its address is
// good throughout the send.
uint32_t pSendGuarded(bool ok, std::initializer_list<uintptr_t> words) {
    if (!ok) return 0;
    return CharMsgSend(words.begin(), uint32_t(words.size()));
}

}  // namespace

void CharCliBroadcast(uint32_t code, uintptr_t word0, uintptr_t word1) {
    pBroadcast(code, word0, word1);
}

void CharCliInit() { pS(); }

void CharCliShutdown() {
    // The related modules close first and the state goes last, so whatever they read through pS()
    // on the way out still exists and pS() has no cause to build it again.
    CharCliAgentFamilyShutdown();
    CharCliEffectShutdown();
    CharCliHeroShutdown();
    CharCliNpcShutdown();
    CharCliQuestShutdown();
    CharCliSkillShutdown();
    CharCliStateShutdown();
    CharCliTradeShutdown();
    State*& s = pSlot();
    delete s;
    // Without this reset pS() would hand out freed memory, and a second shutdown would delete it
    // twice.
    s = nullptr;
}

// ---- Controlled character and flags ----------------------------------------------

void CharCliSetControlled(uint32_t agentId, uint32_t playerId) {
    State& s = pS();
    // Both comparisons come before the fields are overwritten, and both fields are stored before
    // either event goes out, so a listener that asks for the ids gets the new pair. A change to 0
    // is stored but not announced.
    const bool newPlayer = s.controlledPlayer != playerId;
    const bool newAgent = s.controlledAgent != agentId;
    s.controlledAgent = agentId;
    s.controlledPlayer = playerId;
    // The walking player changes with the controlled one (movement keys wait for it).
    if (newPlayer && playerId != 0) pBroadcast(CHAR_EVENT_WALKER, playerId);
    // Panes made before the server named the agent (the view starts first) follow it.
    if (newAgent && agentId != 0) pBroadcast(CHAR_EVENT_CONTROLLED, agentId);
}
uint32_t CharCliGetControlledAgentId() { return pS().controlledAgent; }
uint32_t CharCliGetControlledPlayerId() { return pS().controlledPlayer; }
// Prefers the agent in the controlled player's row, even if that is 0; the controlled agent is the
// answer only when the player has no row.
uint32_t CharCliGetPlayerAgentId() {
    const CharCliPlayerRow* row = pFindPlayer(pS().controlledPlayer);
    return row ? row->agentId : pS().controlledAgent;
}
void CharCliSetStateFlags(uint32_t flags) { pS().stateFlags = flags; }
uint32_t CharCliGetStateFlags() { return pS().stateFlags; }
void CharCliSetInstanceType(uint32_t type) { pS().instanceType = type; }
uint32_t CharCliGetInstanceType() { return pS().instanceType; }

void CharCliSetFlags8(uint32_t flags) {
    State& s = pS();
    // XOR leaves the bits that differ: going from 0x05 to 0x06 broadcasts 0x03 as changed and 0x06
    // as the new value. Setting the same flags again still broadcasts, with 0 changed.
    const uint32_t changed = (s.flags8 ^ flags) & 0xFF;
    s.flags8 = flags & 0xFF;
    pBroadcast(CHAR_EVENT_FLAGS8, changed, s.flags8);
}
uint32_t CharCliGetFlags8() { return pS().flags8; }
void CharCliSetPlayerFlags(uint32_t flags) { pS().playerFlags = flags; }
uint32_t CharCliPlayerFlag11() {
    return pS().controlledPlayer != 0 ? (pS().playerFlags >> 11) & 1 : 0;
}

// Item 0 means that nothing is carried and erases the entry; the getter answers 0 for an agent
// without one.
void CharCliSetBundle(uint32_t agentId, uint32_t itemId) {
    if (itemId)
        pS().bundles[agentId] = itemId;
    else
        pS().bundles.erase(agentId);
}
uint32_t CharCliAgentGetBundle(uint32_t agentId) {
    auto it = pS().bundles.find(agentId);
    return it == pS().bundles.end() ? 0 : it->second;
}

// ---- Player rows ---------------------------------------------------------------------

CharCliPlayerRow* CharCliPlayerGetRow(uint32_t playerId) {
    // The one case that gives null, so writers must check for it. Any other id gets a row, new if
    // need be.
    if (playerId > CHAR_PLAYER_ID_MAX) {
        LogPrintfA(kLogError, "CharCli: player id %#x out of range", playerId);
        return nullptr;
    }
    auto [it, added] = pS().players.try_emplace(playerId);
    // Only a row just added is cleared; one that was there keeps its agent, name and words.
    if (added) MemZero(&it->second, sizeof(it->second));
    return &it->second;
}

void CharCliPlayerSet(uint32_t playerId, uint32_t agentId, const char16_t* name) {
    CharCliPlayerRow* row = CharCliPlayerGetRow(playerId);
    if (!row) return;
    // The agent is stored before the name is looked at, so a null or overlong name still updates
    // it and leaves the old name in place.
    row->agentId = agentId;
    if (!name) return;
    // The longest name accepted has CHAR_NAME_MAX - 1 characters, which leaves room for the
    // terminator.
    if (StrLenW(name) >= CHAR_NAME_MAX) {
        LogPrintfA(kLogError, "CharCli: name of player %u too long, left out", playerId);
        return;
    }
    StrCopyW(row->name, name, CHAR_NAME_MAX);
}

uint32_t CharCliPlayerGetAgentId(uint32_t playerId) {
    const CharCliPlayerRow* row = pFindPlayer(playerId);
    return row ? row->agentId : 0;
}

const char16_t* CharCliPlayerGetNameString(uint32_t playerId) {
    const CharCliPlayerRow* row = pFindPlayer(playerId);
    return row && row->name[0] ? row->name : nullptr;
}

uint32_t CharCliPlayerGetTitle(uint32_t playerId) {
    const CharCliPlayerRow* row = pFindPlayer(playerId);
    return row ? row->words[12] : 0;
}

// A player's row takes precedence: if it has no name the answer is null, and agentNames is not
// consulted. The text belongs to the state, so copy it if it must outlast the next change of name.
// The second argument is ignored.
const char16_t* CharCliAgentGetName(uint32_t agentId, uint32_t) {
    const CharCliPlayerRow* row = pPlayerOfAgent(agentId);
    if (row) return row->name[0] ? row->name : nullptr;
    auto it = pS().agentNames.find(agentId);
    return it != pS().agentNames.end() ? it->second.c_str() : nullptr;
}

void CharCliAgentSetName(uint32_t agentId, const char16_t* name) {
    if (name && name[0])
        pS().agentNames[agentId] = name;
    else
        pS().agentNames.erase(agentId);
}

uint32_t CharCliAgentGetPrimaryProfession(uint32_t agentId) {
    const CharCliPlayerRow* row = pPlayerOfAgent(agentId);
    // 11 lies just outside the 0 to 10 that CharCliOnCreationProfession accepts, so it cannot be
    // mistaken for a profession from that range.
    return row ? row->words[5] : 11;
}

uint32_t CharCliAgentGetSecondaryProfession(uint32_t agentId) {
    const CharCliPlayerRow* row = pPlayerOfAgent(agentId);
    return row ? row->words[6] : 11;
}

uint32_t CharCliAgentSetProfessions(uint32_t agentId, uint32_t primary, uint32_t secondary) {
    // Rows without an agent hold 0, so agent 0 would overwrite the professions of some other
    // player.
    if (agentId == 0) return 0;
    for (auto& [id, row] : pS().players)
        if (row.agentId == agentId) {
            row.words[5] = primary;
            row.words[6] = secondary;
            return 1;
        }
    return 0;
}

uint32_t CharCliPlayerCount() { return uint32_t(pS().players.size()); }

const CharCliPlayerRow* CharCliPlayerNextRow(uint32_t* cursor, uint32_t* playerId) {
    // The cursor is the lowest id still to look at, starting from 0. With players 3 and 9 the walk
    // gives 3 and sets it to 4, gives 9 and sets it to 10, then ends with null.
    auto it = pS().players.lower_bound(*cursor);
    if (*cursor > CHAR_PLAYER_ID_MAX || it == pS().players.end()) return nullptr;
    *playerId = it->first;
    *cursor = it->first + 1;
    return &it->second;
}

// ---- Counters -------------------------------------------------------------------------

void CharCliPointsSet(uint32_t kind, uint32_t value) {
    if (kind >= CHAR_POINTS_KINDS) {
        LogPrintfA(kLogError, "CharCli: counter %u out of range", kind);
        return;
    }
    pS().points[kind] = value;
    // Only the kind is sent, so the value must be stored first for a listener to fetch with
    // CharCliPointsGet.
    pBroadcast(CHAR_EVENT_POINTS, kind);
}

uint32_t CharCliPointsGet(uint32_t kind) {
    ASSERTMSG(kind < CHAR_POINTS_KINDS, "CharCli: counter out of range");
    return pS().points[kind];
}

// ---- Creation --------------------------------------------------------------------------

void CharCliOnCreationProfession(uint32_t agentId, uint32_t profession, const uint32_t items[5]) {
    if (profession > 10) {
        LogPrintfA(kLogError, "CharCli: profession %u out of range", profession);
        return;
    }
    pBroadcast(CHAR_EVENT_PROFESSION, agentId, profession);
    // Each item has its own event code, counted up from CHAR_EVENT_START_ITEM: the item at index 3
    // goes out as that code plus 3. These five codes must stay consecutive.
    for (uint32_t i = 0; i < 5; ++i) pBroadcast(CHAR_EVENT_START_ITEM + i, items[i]);
}

// ---- Attributes ----------------------------------------------------------------------

void CharCliAttributeSet(uint32_t agentId, uint32_t attribute, uint32_t bought, int32_t effective) {
    // Out-of-range input is logged and dropped here, while CharCliAttributeGet asserts on a bad
    // index. The effective level is stored as given, without a limit.
    if (attribute >= CHAR_ATTRIBUTES || bought > 12) {
        LogPrintfA(kLogError, "CharCli: attribute %u level %u out of range", attribute, bought);
        return;
    }
    AgentAttributes* all = pAttributes(agentId, true);
    all->held[attribute] = true;
    CharCliAttribute& at = all->attrs[attribute];
    at.bought = bought;
    at.effective = effective;
    pRecompute(at);
    pBroadcast(CHAR_EVENT_ATTRIBUTE, agentId, reinterpret_cast<uintptr_t>(&at));
}

void CharCliAttributeSetPoints(uint32_t agentId, uint32_t freePoints, uint32_t other) {
    AgentAttributes* a = pAttributes(agentId, true);
    a->freePoints = freePoints;
    a->other = other;
    pBroadcast(CHAR_EVENT_ATTRIBUTES, agentId, freePoints);
}

// Gives the row even if the agent does not hold the attribute; null means that the agent has no
// table at all.
const CharCliAttribute* CharCliAttributeGet(uint32_t agentId, uint32_t attribute) {
    ASSERTMSG(attribute < CHAR_ATTRIBUTES, "CharCli: attribute out of range");
    AgentAttributes* a = pAttributes(agentId, false);
    return a ? &a->attrs[attribute] : nullptr;
}

const CharCliAttribute* CharCliAttributeEnum(uint32_t agentId, uint32_t* cursor) {
    // Only the attributes the agent has: those the server named or that were bought.
    AgentAttributes* a = pAttributes(agentId, false);
    if (!a) return nullptr;
    while (*cursor < CHAR_ATTRIBUTES) {
        // The cursor moves before the test, so skipped attributes are not looked at again. With 2
        // and 5 held, a walk from 0 returns 2 and leaves the cursor at 3, then returns 5 and
        // leaves it at 6.
        const uint32_t i = (*cursor)++;
        if (a->held[i]) return &a->attrs[i];
    }
    return nullptr;
}

uint32_t CharCliAttributePointsFree(uint32_t agentId) {
    AgentAttributes* a = pAttributes(agentId, false);
    return a ? a->freePoints : 0;
}
uint32_t CharCliAttributePointsOther(uint32_t agentId) {
    AgentAttributes* a = pAttributes(agentId, false);
    return a ? a->other : 0;
}

uint32_t CharCliAttributeIncrease(uint32_t agentId, uint32_t attribute) {
    return pAttributeChange(agentId, attribute, true);
}
uint32_t CharCliAttributeDecrease(uint32_t agentId, uint32_t attribute) {
    return pAttributeChange(agentId, attribute, false);
}

// Only forgets the pending entry, since the level and the points already changed when the request
// was made. An unknown id is ignored.
void CharCliAttributeConfirm(uint32_t requestId) {
    auto& p = pS().pending;
    for (auto it = p.begin(); it != p.end(); ++it)
        if (it->requestId == requestId) {
            p.erase(it);
            return;
        }
}

// The row stays in the table at level 0 with fresh prices and drops out of CharCliAttributeEnum.
// No event is sent and the free points are left alone; CharCliAttributeSetPoints sets those.
void CharCliAttributeRemove(uint32_t agentId, uint32_t attribute) {
    AgentAttributes* a = attribute < CHAR_ATTRIBUTES ? pAttributes(agentId, false) : nullptr;
    if (!a) return;
    a->held[attribute] = false;
    a->attrs[attribute].bought = 0;
    a->attrs[attribute].effective = 0;
    pRecompute(a->attrs[attribute]);
}

uint32_t CharCliAttributePendingCount() { return uint32_t(pS().pending.size()); }

// ---- Skills ----------------------------------------------------------------------------

void CharCliSkillSetUnlocked(uint32_t skillId, uint32_t count) { pS().skills[skillId] = count; }

uint32_t CharCliSkillIsUnlocked(uint32_t skillId) {
    auto it = pS().skills.find(skillId);
    if (it == pS().skills.end()) return 0;
    // A stored count of 0 still means unlocked and is reported as 1; only a skill without an entry
    // gives 0.
    return it->second ? it->second : 1;
}

uint32_t CharCliSkillEnumLearned(uint32_t* cursor, uint32_t* skillId, uint32_t* count) {
    // The cursor holds the last id given out, and 0 starts the walk: with skills 4 and 7, 0 gives
    // 4, 4 gives 7 and 7 ends it. As the search goes by value, removing the skill just returned
    // does not upset the walk.
    auto it = pS().skills.upper_bound(*cursor);
    if (*cursor == 0) it = pS().skills.begin();
    if (it == pS().skills.end()) return 0;
    *cursor = it->first;
    *skillId = it->first;
    *count = it->second ? it->second : 1;
    return 1;
}

void CharCliSkillRemove(uint32_t skillId) { pS().skills.erase(skillId); }

void CharCliSkillClear() { pS().skills.clear(); }

void CharCliSkillPlaceAsk() { pS().skillPlaceOpen = 1; }

void CharCliSkillPlaceReply(uint32_t slot) {
    State& s = pS();
    if (!s.skillPlaceOpen) return;
    // Besides slots 0 to 7, 0xFFFFFFFF is accepted and sent on unchanged.
    ASSERTMSG(slot < 8 || slot == 0xFFFFFFFFu, "CharCli: skill slot out of range");
    // Closing the question here makes a second reply to the same one do nothing.
    s.skillPlaceOpen = 0;
    const uintptr_t w[] = {67, slot};
    CharMsgSend(w, 2);
}

// ---- Pets, heroes, markers, quests --------------------------------------------------

void CharCliPetSet(uint32_t agentId, const uint32_t words[CHAR_PET_WORDS]) {
    Pet& p = pS().pets[agentId];
    MemCopy(p.words, words, sizeof(p.words));
}

// The output is written in both cases, with zeros when the agent has no pet record.
uint32_t CharCliPetGet(uint32_t agentId, uint32_t out[CHAR_PET_WORDS]) {
    auto it = pS().pets.find(agentId);
    if (it == pS().pets.end()) {
        MemZero(out, sizeof(uint32_t) * CHAR_PET_WORDS);
        return 0;
    }
    MemCopy(out, it->second.words, sizeof(it->second.words));
    return 1;
}

uint32_t CharCliPetRemove(uint32_t agentId) { return pS().pets.erase(agentId) ? 1u : 0u; }

// The return value 0 ends the walk, and the search starts above the cursor, so a walk begun at 0
// does not give out agent 0.
uint32_t CharCliPetEnum(uint32_t* cursor) {
    auto it = pS().pets.upper_bound(*cursor);
    if (it == pS().pets.end()) return 0;
    *cursor = it->first;
    return it->first;
}

void CharCliHeroSetData(uint32_t heroId, const uint32_t words[CHAR_HERO_WORDS]) {
    Hero& h = pS().heroes[heroId];
    MemCopy(h.words, words, sizeof(h.words));
}

// The pointer leads into the stored record: a later CharCliHeroSetData shows through it, and
// CharCliHeroRemoveData makes it invalid.
const uint32_t* CharCliHeroGetData(uint32_t heroId) {
    auto it = pS().heroes.find(heroId);
    return it == pS().heroes.end() ? nullptr : it->second.words;
}

void CharCliHeroRemoveData(uint32_t heroId) { pS().heroes.erase(heroId); }

void CharCliMarkerSet(const CharCliMarker* marker) {
    State& s = pS();
    CharCliMarker& kept = s.markers[marker->id];
    // This also copies the caller's label pointer, which may not outlive the call; both branches
    // below replace it.
    kept = *marker;
    if (marker->label && marker->label[0]) {
        s.markerLabels[marker->id] = marker->label;
        // Taken anew on each set, because assigning the string may move its text. Labels of other
        // markers do not disturb it.
        kept.label = s.markerLabels[marker->id].c_str();
    } else {
        s.markerLabels.erase(marker->id);
        kept.label = nullptr;
    }
}

uint32_t CharCliMarkerRemove(uint32_t markerId) {
    State& s = pS();
    s.markerLabels.erase(markerId);
    return s.markers.erase(markerId) ? 1u : 0u;
}

// The copy's label still points at text owned by the state, good until that marker is set again or
// removed.
uint32_t CharCliMarkerGet(uint32_t markerId, CharCliMarker* out) {
    auto it = pS().markers.find(markerId);
    if (it == pS().markers.end()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = it->second;
    return 1;
}

uint32_t CharCliMarkerEnum(uint32_t* cursor, CharCliMarker* out) {
    // The cursor holds the last id given out.
    auto it = pS().markers.upper_bound(*cursor);
    if (it == pS().markers.end()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *cursor = it->first;
    *out = it->second;
    return 1;
}

void CharCliQuestAdd(uint32_t questId, const CharCliQuestInfo* info) {
    // This value is kept out because CharCliQuestEnum returns it to mark the end.
    if (questId == 0xFFFFFFFFu) {
        LogPrintfA(kLogError, "CharCli: quest id out of range");
        return;
    }
    pS().quests[questId] = *info;
}

void CharCliQuestRemove(uint32_t questId) { pS().quests.erase(questId); }

uint32_t CharCliQuestEnum(uint32_t* cursor) {
    // The cursor holds the index of the next quest in id order.
    auto& q = pS().quests;
    // A position, not an id, so the quests must not change during a walk. With 5, 8 and 9,
    // removing 5 after it was returned leaves the cursor at 1, and the next call gives 9 and
    // passes over 8.
    if (*cursor >= q.size()) return 0xFFFFFFFFu;
    auto it = q.begin();
    std::advance(it, *cursor);
    ++*cursor;
    return it->first;
}

uint32_t CharCliQuestGetInfo(uint32_t questId, CharCliQuestInfo* out) {
    auto it = pS().quests.find(questId);
    if (it == pS().quests.end()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = it->second;
    return 1;
}

// ---- Guarded requests -------------------------------------------------------------------

uint32_t CharCliBundleDrop() {
    const State& s = pS();
    // Nothing is sent unless the controlled agent is recorded as carrying something. The record
    // itself stays until CharCliSetBundle changes it.
    if (!s.controlledAgent || !CharCliAgentGetBundle(s.controlledAgent)) return 0;
    const uintptr_t w[] = {0x35};
    return CharMsgSend(w, 1);
}

uint32_t CharCliDialogSendAnswer(uint32_t answer) {
    if (!pMayAct()) return 0;
    const uintptr_t w[] = {0x42, answer};
    return CharMsgSend(w, 2);
}

uint32_t CharCliCallTarget(uint32_t kind, uint32_t agentId) {
    const uintptr_t w[] = {0x29, kind, agentId};
    return CharMsgSend(w, 3);
}

uint32_t CharCliMoveToPoint(float x, float y, uint32_t plane) {
    if (!pMayAct()) return 0;
    uint32_t bx, by;
    // The message carries the bit patterns of the floats: 1.0 goes out as 0x3F800000, where a
    // plain conversion would send 1 and lose any fraction.
    MemCopy(&bx, &x, 4);
    MemCopy(&by, &y, 4);
    const uintptr_t w[] = {79, bx, by, plane};
    return CharMsgSend(w, 4);
}

uint32_t CharCliTransactCancel(uint32_t type) {
    if (!pMayAct()) return 0;
    const uintptr_t w[] = {82, type};
    return CharMsgSend(w, 2);
}

uint32_t CharCliQuoteRequest(uint32_t type, const void* priceCheck, uint32_t goldGiven,
                             uint32_t countGiven, const uint32_t* idsGiven, uint32_t goldReceived,
                             uint32_t countReceived, const uint32_t* idsReceived) {
    // The limit is the size of the two local arrays filled below.
    ASSERTMSG(countGiven <= 16 && countReceived <= 16, "CharCli: more than 16 items in a quote");
    if (!pMayAct()) return 0;
    uint32_t given[16] = {}, received[16] = {};
    // With a count of 0 the id pointer is not touched, so it may be null. Otherwise four bytes are
    // copied per id, 12 for three items.
    if (countGiven) MemCopy(given, idsGiven, countGiven * 4);
    if (countReceived) MemCopy(received, idsReceived, countReceived * 4);
    // The lists go in as addresses of local arrays, which live until this function returns. Of
    // priceCheck only whether it is null is sent.
    const uintptr_t w[] = {83,           type,          priceCheck ? 1u : 0u,
                           goldGiven,    countGiven,    reinterpret_cast<uintptr_t>(given),
                           goldReceived, countReceived, reinterpret_cast<uintptr_t>(received)};
    return CharMsgSend(w, 9);
}

void CharCliOnConnectionLost() {
    State& s = pS();
    // Changes the server never confirmed are taken back, newest first.
    while (!s.pending.empty()) {
        // A copy, because pop_back destroys the entry. It is off the list before pApply
        // broadcasts, so a listener asking for the pending count no longer finds it.
        const PendingAttribute p = s.pending.back();
        s.pending.pop_back();
        // pApply neither sends nor adds to the pending list, so the loop ends. Two raises from 3
        // to 5 are undone as 5 to 4, then 4 to 3, each returning what it cost.
        if (AgentAttributes* a = pAttributes(p.agentId, false))
            pApply(p.agentId, a, p.attribute, !p.increase);
    }
    s.skillPlaceOpen = 0;
    CharCliAgentFamilyOnConnectionLost();
}

// ---- Skill bars ------------------------------------------------------------------------

void CharCliSkillbarCreate(uint32_t agentId) { pS().skillbars.try_emplace(agentId); }

void CharCliSkillbarFill(uint32_t agentId, uint32_t slot, const CharCliSkillSlot* data) {
    if (slot >= CHAR_SKILLBAR_SLOTS) {
        LogPrintfA(kLogError, "CharCli: skill bar slot %u out of range", slot);
        return;
    }
    // Indexing the map creates a missing bar, so filling a slot does not depend on
    // CharCliSkillbarCreate.
    pS().skillbars[agentId].slots[slot] = *data;
}

void CharCliSkillbarSetCasting(uint32_t agentId, uint32_t slot) {
    // Any slot out of range is folded into the one value for no casting, so callers can pass such
    // a number to clear it.
    pS().skillbars[agentId].casting = slot < CHAR_SKILLBAR_SLOTS ? slot : CHAR_SKILLBAR_SLOTS;
}

void CharCliSkillbarSetDisabled(uint32_t agentId, uint32_t mask) {
    pS().skillbars[agentId].disabled = mask & 0xFF;
}

// Activations are counted per skill: on, on, off leaves a count of 1 and the skill active, and a
// second off erases it. An off for a skill that is not active is ignored.
void CharCliSkillbarSetActive(uint32_t agentId, uint32_t skillId, uint32_t active) {
    auto& set = pS().skillbars[agentId].active;
    if (active) {
        ++set[skillId];
    } else {
        auto it = set.find(skillId);
        if (it != set.end() && --it->second == 0) set.erase(it);
    }
}

uint32_t CharCliSkillbarGetSlotTiming(uint32_t agentId, uint32_t slot, uint32_t* skillId,
                                      uint32_t* word) {
    // Both outputs are written even without a bar, as 0; the return value tells that case from an
    // empty slot.
    const Skillbar* bar = pBar(agentId, slot);
    *skillId = bar ? bar->slots[slot].skillId : 0;
    *word = bar ? bar->slots[slot].adrenaline : 0;
    return bar ? 1 : 0;
}

const CharCliSkillSlot* CharCliSkillbarGetSlot(uint32_t agentId, uint32_t slot) {
    const Skillbar* bar = pBar(agentId, slot);
    return bar ? &bar->slots[slot] : nullptr;
}

uint32_t CharCliSkillbarGetAdrenaline(uint32_t agentId, uint32_t slot) {
    const Skillbar* bar = pBar(agentId, slot);
    return bar ? bar->slots[slot].adrenaline : 0;
}

uint32_t CharCliSkillbarGetRechargeMs(uint32_t agentId, uint32_t slot) {
    const Skillbar* bar = pBar(agentId, slot);
    if (!bar || bar->slots[slot].rechargeEnd == 0) return 0;
    const uint32_t end = bar->slots[slot].rechargeEnd;
    // This end value is answered with the largest positive int32 instead of being measured against
    // the clock.
    if (end == 0xFFFFFFFFu) return 0x7fffffff;
    // The signed difference stays right when the millisecond counter wraps: an end of 0x10 with
    // the clock at 0xFFFFFFF0 gives 32 ms left.
    const int32_t left = int32_t(end - TimeGetMs());
    // An end time that has passed but is still stored gives 1, because 0 is the answer for no
    // recharge or no bar.
    return left < 1 ? 1u : uint32_t(left);
}

uint32_t CharCliSkillbarIsSlotDisabled(uint32_t agentId, uint32_t slot) {
    const Skillbar* bar = pBar(agentId, slot);
    return bar ? (bar->disabled >> slot) & 1 : 0;
}

uint32_t CharCliSkillbarIsSlotCasting(uint32_t agentId, uint32_t slot) {
    const Skillbar* bar = pBar(agentId, slot);
    return bar && bar->casting == slot ? 1 : 0;
}

// Activity is kept by skill, not by slot, so two slots holding the same skill both answer 1.
uint32_t CharCliSkillbarIsSkillActive(uint32_t agentId, uint32_t slot) {
    const Skillbar* bar = pBar(agentId, slot);
    return bar && bar->active.count(bar->slots[slot].skillId) ? 1 : 0;
}

uint32_t CharCliSkillbarSetSlot(uint32_t agentId, uint32_t slot, uint32_t skillId, uint32_t copy) {
    Skillbar* bar = pBar(agentId, slot);
    const State& s = pS();
    // A bar can be changed in instance type 0, or in any type while CHAR_STATE_ANY_BAR is set.
    if (!bar || (s.instanceType != 0 && (s.stateFlags & CHAR_STATE_ANY_BAR) == 0)) return 0;
    const uintptr_t w[] = {0x62, agentId, slot, skillId, copy};
    CharMsgSend(w, 5);
    // The whole slot is reset first, so the recharge and adrenaline of the old skill do not pass
    // to the new one. Unlike attribute changes, this is not put on the pending list, so losing the
    // connection does not undo it.
    bar->slots[slot] = {};
    bar->slots[slot].skillId = skillId;
    bar->slots[slot].copy = copy;
    // Clears this slot's bit alone: for slot 2, a mask of 0x06 becomes 0x02.
    bar->disabled &= ~(1u << slot);
    pBroadcast(CHAR_EVENT_SKILLBAR, agentId);
    return 1;
}

uint32_t CharCliSkillbarSwapSlots(uint32_t agentId, uint32_t a, uint32_t b) {
    // Only b is checked here; pBar checks a.
    ASSERTMSG(b < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    Skillbar* bar = pBar(agentId, a);
    if (!bar) return 0;
    CharCliSkillSlot& sa = bar->slots[a];
    CharCliSkillSlot& sb = bar->slots[b];
    // The message must be built before the slots are exchanged, as it names what they hold now.
    // Two filled slots are sent as a pair, one filled slot as a move to the empty one, and two
    // empty slots send nothing.
    if (sa.skillId && sb.skillId) {
        const uintptr_t w[] = {0x64, agentId, sa.skillId, sa.copy, sb.skillId, sb.copy};
        CharMsgSend(w, 6);
    } else if (sa.skillId || sb.skillId) {
        const CharCliSkillSlot& held = sa.skillId ? sa : sb;
        const uintptr_t w[] = {0x65, agentId, held.skillId, held.copy, sa.skillId ? b : a};
        CharMsgSend(w, 5);
    }
    const CharCliSkillSlot t = sa;
    sa = sb;
    sb = t;
    // The disabled bits move with the skills: for slots 1 and 3, a mask of 0x02 gives da 1 and db
    // 0, both bits are cleared, and 0x08 is the result.
    const uint32_t da = (bar->disabled >> a) & 1, db = (bar->disabled >> b) & 1;
    bar->disabled = (bar->disabled & ~((1u << a) | (1u << b))) | db << a | da << b;
    pBroadcast(CHAR_EVENT_SKILLBAR, agentId);
    return 1;
}

// ---- Titles and active heroes ----------------------------------------------------------

void CharCliTitleSet(uint32_t index, const uint32_t words[CHAR_TITLE_WORDS]) {
    if (index >= CHAR_TITLES) {
        LogPrintfA(kLogError, "CharCli: title %u out of range", index);
        return;
    }
    // A divisor of 0 gives no standing; the record itself is kept for the titles page.
    if (words[1] != 0 && words[6] == 0)
        LogPrintfA(kLogError, "CharCli: title %u has no level divisor", index);
    MemCopy(pS().titles[index].words, words, sizeof(uint32_t) * CHAR_TITLE_WORDS);
    pBroadcast(CHAR_EVENT_TITLE, index);
}

const uint32_t* CharCliGetTitle(uint32_t index) {
    auto it = pS().titles.find(index);
    return it == pS().titles.end() ? nullptr : it->second.words;
}

uint32_t CharCliTitleIsKnown(uint32_t index) {
    const uint32_t* t = CharCliGetTitle(index);
    // Returns word 1 itself, not just 1, so a title holding 250 there answers 250; compare with 0
    // rather than with 1.
    return t ? t[1] : 0;
}

uint32_t CharCliTitleEnum(uint32_t* cursor) {
    // Word 1 of a title row holds its points; the cursor is the next index to look at.
    for (auto it = pS().titles.lower_bound(*cursor); it != pS().titles.end(); ++it)
        if (it->second.words[1] != 0) {
            *cursor = it->first + 1;
            return it->first;
        }
    return 0xFFFFFFFFu;
}

void CharCliTitleProgressSet(uint32_t index, const CharCliTitleProgress* entry) {
    pS().progress[index] = *entry;
}

const CharCliTitleProgress* CharCliGetTitleProgress(uint32_t index) {
    auto it = pS().progress.find(index);
    return it == pS().progress.end() ? nullptr : &it->second;
}

// Replaces the hero's entry in place if there is one, so that each hero appears once and keeps its
// position in the walk.
void CharCliHeroSetActive(const CharCliActiveHero* hero) {
    for (CharCliActiveHero& h : pS().activeHeroes)
        if (h.heroId == hero->heroId) {
            h = *hero;
            return;
        }
    pS().activeHeroes.push_back(*hero);
}

void CharCliHeroRemoveActive(uint32_t heroId) {
    auto& v = pS().activeHeroes;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->heroId == heroId) {
            v.erase(it);
            return;
        }
}

// The pointer leads into a vector, so it must be used before the next CharCliHeroSetActive or
// CharCliHeroRemoveActive, which can move the entries. CharCliHeroFindByAgent returns the same
// kind of pointer.
const CharCliActiveHero* CharCliHeroEnumActive(uint32_t* cursor) {
    auto& v = pS().activeHeroes;
    return *cursor < v.size() ? &v[(*cursor)++] : nullptr;
}

const CharCliActiveHero* CharCliHeroFindByAgent(uint32_t agentId) {
    for (const CharCliActiveHero& h : pS().activeHeroes)
        if (h.agentId == agentId) return &h;
    return nullptr;
}

// ---- More requests --------------------------------------------------------------------

void CharCliCommandBehaviour(uint32_t agentId, uint32_t behaviour) {
    ASSERTMSG(behaviour < 3, "CharCli: behaviour out of range");
    pSendGuarded(true, {0x18, agentId, behaviour});
}
void CharCliCommandTarget(uint32_t agentId, uint32_t targetId) {
    pSendGuarded(true, {0x19, agentId, targetId});
}
void CharCliCommandDropBundle(uint32_t agentId) { pSendGuarded(true, {0x1A, agentId}); }
void CharCliHeroSkillToggle(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    pSendGuarded(true, {0x1d, agentId, slot});
}
void CharCliReportWeaponSet(uint32_t agentId, uint32_t weapon, uint32_t offHand) {
    pSendGuarded(true, {0x2c, agentId, weapon, offHand});
}
uint32_t CharCliUpkeepRemove(uint32_t upkeepId) {
    // Depends on a controlled player, not on a controlled agent or the busy flag.
    return pSendGuarded(pS().controlledPlayer != 0, {0x30, upkeepId});
}
void CharCliSendVote(const char16_t* name, uint32_t answer) {
    ASSERTMSG(answer < 6, "CharCli: vote answer out of range");
    // The message takes the address of this local, which lasts through the send. It starts as
    // zeros, so a null name goes out as an empty field.
    char16_t field[32] = {};
    if (name) StrCopyW(field, name, 32);
    pSendGuarded(true, {0x68, reinterpret_cast<uintptr_t>(field), answer});
}
// Held back while the character is busy, whereas the attack, pick-up and gadget requests below
// test the instance type and the controlled agent but not the busy flag.
uint32_t CharCliApproachAgent(uint32_t agentId) { return pSendGuarded(pMayAct(), {58, agentId}); }
uint32_t CharCliAttackAgent(uint32_t agentId, uint32_t callOut) {
    const bool ok = pS().instanceType == 1 && pS().controlledAgent != 0;
    return pSendGuarded(ok, {45, agentId, callOut});
}
// Talking is offered in outposts too (the core actions' list), so an
// interaction needs only a controlled character, in any instance type.
uint32_t CharCliInteractAgent(uint32_t agentId, uint32_t callOut) {
    const bool ok = pS().controlledAgent != 0;
    return pSendGuarded(ok, {64, agentId, callOut});
}
uint32_t CharCliPickUpItem(uint32_t agentId, uint32_t callOut) {
    const bool ok = pS().instanceType == 1 && pS().controlledAgent != 0;
    return pSendGuarded(ok, {70, agentId, callOut});
}
uint32_t CharCliUseGadget(uint32_t agentId, uint32_t callOut) {
    const bool ok = pS().instanceType == 1 && pS().controlledAgent != 0;
    return pSendGuarded(ok, {88, agentId, callOut});
}
// Only sends the request; nothing kept in the state changes here.
void CharCliUnequip(uint32_t equipSlot, uint32_t bagId, uint32_t slot) {
    pSendGuarded(true, {86, equipSlot, bagId, slot});
}
void CharCliHeroUnequip(uint32_t agentId, uint32_t equipSlot, uint32_t bagId, uint32_t slot) {
    pSendGuarded(true, {87, agentId, equipSlot, bagId, slot});
}
void CharCliSendMsg74(uint32_t word) { pSendGuarded(true, {74, word}); }
