/*
 * Handles what the server reports about heroes and henchmen, and sends the player's orders for
 * them. Active and pool records are kept elsewhere and reached through the CharCliHero calls; the
 * State here holds only the hero limit, the mercenaries' looks and the list of henchmen. Reports
 * update the stored data first and then broadcast, so listeners can read the new state. Orders go
 * out through pSend, in most cases only when the instance type fits, and return 0 when they are
 * not sent.
 */
#include "client/game/CharCliHero.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"

namespace {

struct State {
    uint32_t limit = 0;
    std::map<uint32_t, CharCliComposite> mercenaries;  // hero id -> stored composite
    std::vector<uint32_t> henchmen;                    // in the order they came
};

// Gives out the pointer by reference, so that pS can create the state on first use and shutdown
// can clear it.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// The first word is the message code and the rest are its fields; the list lives until the call
// ends, so its address is good for the send.
uint32_t pSend(std::initializer_list<uintptr_t> words) {
    return CharMsgSend(words.begin(), uint32_t(words.size()));
}

// Keeps the bit pattern, where a plain conversion would drop the fraction: 1.5 becomes 0x3FC00000,
// not 1. The infinities that mean no flag also get through this way.
uint32_t pBits(float f) {
    uint32_t b;
    MemCopy(&b, &f, 4);
    return b;
}

bool pHeroInRange(uint32_t heroId) {
    if (heroId >= 1 && heroId <= CHAR_HERO_ID_LAST) return true;
    LogPrintfA(kLogError, "CharCli: hero id %u out of range", heroId);
    return false;
}

const CharCliActiveHero* pActive(uint32_t heroId) {
    uint32_t cursor = 0;
    while (const CharCliActiveHero* h = CharCliHeroEnumActive(&cursor))
        if (h->heroId == heroId) return h;
    return nullptr;
}

}  // namespace

void CharCliHeroOnActive(const CharCliActiveHero* hero) {
    if (!pHeroInRange(hero->heroId)) return;
    const CharCliActiveHero* known = pActive(hero->heroId);
    if (!known) {
        CharCliHeroSetActive(hero);
        CharCliBroadcast(CHAR_EVENT_HERO_ACTIVE,
                         reinterpret_cast<uintptr_t>(pActive(hero->heroId)));
        return;
    }
    // Word 8 (the last extra word) is the target; the rest is the record proper.
    const CharCliActiveHero old = *known;
    const bool target = old.words[2] != hero->words[2];
    // The new record with the old target put back, so the comparison sees every change but the
    // target's. If only the target goes from 5 to 9, this copy equals the old record and just the
    // target event follows. If other words differ too, the changed event comes first and then the
    // target event.
    CharCliActiveHero rest = *hero;
    rest.words[2] = old.words[2];
    const bool changed = std::memcmp(&rest, &old, sizeof(old)) != 0;
    CharCliHeroSetActive(hero);
    const uintptr_t rec = reinterpret_cast<uintptr_t>(pActive(hero->heroId));
    if (changed) CharCliBroadcast(CHAR_EVENT_HERO_CHANGED, rec);
    if (target) CharCliBroadcast(CHAR_EVENT_HERO_TARGET, rec);
}

void CharCliHeroOnLeft(uint32_t heroId) {
    const CharCliActiveHero* known = pActive(heroId);
    if (!known) return;
    // A copy, because listeners get the record after it has been removed.
    const CharCliActiveHero gone = *known;
    CharCliHeroRemoveActive(heroId);
    CharCliBroadcast(CHAR_EVENT_HERO_LEFT, reinterpret_cast<uintptr_t>(&gone));
}

void CharCliHeroPoolSet(uint32_t heroId, const uint32_t* words) {
    if (!pHeroInRange(heroId)) return;
    // Asked before the set, as it decides whether the event reports a new pool hero or new data
    // for a known one.
    const bool known = CharCliHeroGetData(heroId) != nullptr;
    CharCliHeroSetData(heroId, words);
    CharCliBroadcast(known ? CHAR_EVENT_HERO_DATA : CHAR_EVENT_HERO_POOL_ADDED, heroId);
}

// With heroes 3 and 7 in the pool, a cursor of 0 gives 3, then 7, then null with the cursor at 37.
// Further calls start past the last id and return null at once.
const uint32_t* CharCliHeroEnumPool(uint32_t* cursor) {
    // The cursor holds the last hero id given out.
    for (uint32_t id = *cursor + 1; id <= CHAR_HERO_ID_LAST; ++id)
        if (const uint32_t* data = CharCliHeroGetData(id)) {
            *cursor = id;
            return data;
        }
    *cursor = CHAR_HERO_ID_LAST;
    return nullptr;
}

uint32_t CharCliHeroIsFlagged(uint32_t heroId) {
    const uint32_t* data = CharCliHeroGetData(heroId);
    // A hero without a pool record counts as not flagged.
    return data ? data[8] & 1 : 0;
}

uint32_t CharCliHeroGetActiveCount() {
    uint32_t cursor = 0, count = 0;
    while (CharCliHeroEnumActive(&cursor)) ++count;
    return count;
}

void CharCliHeroSetLimit(uint32_t limit) { pS().limit = limit; }
uint32_t CharCliHeroGetLimit() { return pS().limit; }

uint32_t CharCliHeroAddToParty(uint32_t heroId) {
    ASSERTMSG(heroId >= 1 && heroId <= CHAR_HERO_ID_LAST, "CharCli: hero id out of range");
    return CharCliGetInstanceType() == 0 ? pSend({36, heroId}) : 0;
}

uint32_t CharCliHeroKickFromParty(uint32_t heroId) {
    // Accepts one id more than the add request does: 38 asks for all heroes to leave.
    ASSERTMSG(heroId >= 1 && heroId <= CHAR_HERO_ID_LAST + 1, "CharCli: hero id out of range");
    return CharCliGetInstanceType() == 0 ? pSend({37, heroId}) : 0;
}

uint32_t CharCliHeroUseSkill(uint32_t agentId, uint32_t slot, uint32_t targetId) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    // The caller names a bar slot, but the message carries the skill id and copy found there, so
    // nothing is sent when the slot cannot be looked up.
    const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, slot);
    if (!s || CharCliGetInstanceType() != 1) return 0;
    return pSend({0x21, agentId, s->skillId, s->copy, targetId});
}

uint32_t CharCliHeroCancelSkill(uint32_t agentId, uint32_t slot) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, slot);
    // Like the use order, this needs a slot record and an explorable instance, but it carries no
    // target.
    if (!s || CharCliGetInstanceType() != 1) return 0;
    return pSend({0x22, agentId, s->skillId, s->copy});
}

uint32_t CharCliFlagHero(uint32_t agentId, const CharCliFlagPoint* point) {
    if (CharCliGetInstanceType() != 1) return 0;
    return pSend({31, agentId, pBits(point->x), pBits(point->y), point->plane});
}

// The same order as CharCliFlagHero for the whole group, so no agent is sent.
uint32_t CharCliFlagAll(const CharCliFlagPoint* point) {
    if (CharCliGetInstanceType() != 1) return 0;
    return pSend({32, pBits(point->x), pBits(point->y), point->plane});
}

uint32_t CharCliMercenarySet(uint32_t heroId, uint32_t chatter) {
    ASSERTMSG(chatter < CHAR_MERCENARY_CHATTERS, "CharCli: mercenary chatter out of range");
    // The look is the controlled character's composite; where none was
    // reported, its packed appearance (word 3 of its player row) alone.
    const uint32_t agent = CharCliGetControlledAgentId();
    const uint32_t player = CharCliGetControlledPlayerId();
    if (agent == 0 || player == 0) return 0;
    const CharCliPlayerRow* row = CharCliPlayerGetRow(player);
    if (!row) return 0;
    CharCliComposite look{};
    if (const CharCliComposite* composite = CharCliGetAgentComposite(agent))
        look = *composite;
    else
        look.appearance = row->words[3];
    // The look is stored by value, so later changes to the character's composite do not reach the
    // mercenary.
    pS().mercenaries[heroId] = look;
    if (CharCliGetInstanceType() == 0) pSend({0x25, heroId});
    // Chatter goes out one higher, as 1 to 14, because 0 is what CharCliMercenaryClear sends. The
    // result is that of this send alone; the 0x25 request before it, sent only in an outpost, does
    // not affect it.
    return pSend({0x5C, heroId, chatter + 1});
}

void CharCliMercenaryClear(uint32_t heroId) {
    // Clearing also drops the hero's pool record, so the hero no longer turns up in
    // CharCliHeroEnumPool.
    CharCliHeroRemoveData(heroId);
    pS().mercenaries.erase(heroId);
    if (CharCliGetInstanceType() == 0) pSend({0x25, heroId});
    pSend({0x5C, heroId, 0});
}

uint32_t CharCliMercenaryGetAppearance(uint32_t heroId) {
    // Uses find, since indexing the map would add an empty mercenary for each id asked about.
    auto it = pS().mercenaries.find(heroId);
    return it == pS().mercenaries.end() ? 0 : it->second.appearance;
}

void CharCliHenchmanSetAvailable(uint32_t agentId, uint32_t available) {
    // Agent 0 must stay out of the list, because CharCliHenchmanEnumAvailable returns 0 to mark
    // the end.
    if (agentId == 0) {
        LogPrintfA(kLogError, "CharCli: henchman agent 0 ignored");
        return;
    }
    std::vector<uint32_t>& list = pS().henchmen;
    auto it = std::find(list.begin(), list.end(), agentId);
    // Only a real change is stored and broadcast; reporting a listed henchman as available again,
    // or an unlisted one as gone, does nothing.
    if (available && it == list.end()) {
        list.push_back(agentId);
        CharCliBroadcast(CHAR_EVENT_HENCHMAN_AVAILABLE, agentId);
    } else if (!available && it != list.end()) {
        list.erase(it);
        CharCliBroadcast(CHAR_EVENT_HENCHMAN_GONE, agentId);
    }
}

uint32_t CharCliHenchmanEnumAvailable(uint32_t* cursor) {
    const std::vector<uint32_t>& list = pS().henchmen;
    // The cursor is a position in the list, so the list should not change during a walk: a removal
    // moves later entries down by one.
    return *cursor < list.size() ? list[(*cursor)++] : 0;
}

// Drops the limit, looks and henchmen together; the next use starts with limit 0 and empty lists.
void CharCliHeroShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
