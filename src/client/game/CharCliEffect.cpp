/*
 * Keeps, for each agent, a list of effects and a list of upkeeps, and broadcasts an event when an
 * entry is added, renewed or ended. Both lists sit in one State that the first use creates and
 * CharCliEffectShutdown deletes. Adding goes straight to the agent's list, while ending one entry
 * searches the lists of the agents, since the caller gives just the id. The enumerators hand out
 * pointers into the lists, good only until that list changes.
 */
#include "client/game/CharCliEffect.h"

#include <map>
#include <vector>

#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "client/game/CharCli.h"
#include "client/game/ConstSkill.h"

namespace {

struct State {
    std::map<uint32_t, std::vector<CharCliEffect>> effects;  // by agent
    std::map<uint32_t, std::vector<CharCliUpkeep>> upkeeps;  // by agent
};

// Returns the pointer itself by reference, so that pS can fill it and shutdown can set it back to
// null.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

CharCliEffect* pFindEffect(uint32_t agentId, uint32_t effectId) {
    auto it = pS().effects.find(agentId);
    if (it == pS().effects.end()) return nullptr;
    for (CharCliEffect& e : it->second)
        if (e.effectId == effectId) return &e;
    return nullptr;
}

}  // namespace

void CharCliEffectAdd(uint32_t agentId, uint32_t skillId, uint32_t level, uint32_t effectId,
                      uint32_t casterId, float duration) {
    if (skillId >= CONST_SKILL_COUNT) {
        LogPrintfA(kLogError, "CharCli: effect of skill %u out of range", skillId);
        return;
    }
    // Renewal comes before the limit check, so an agent with a full list can still have an effect
    // renewed. The skill and caster of the first add stay; level, duration and start time are
    // replaced.
    if (CharCliEffect* e = pFindEffect(agentId, effectId)) {
        e->level = level;
        e->duration = duration;
        e->applied = TimeGetMs();
        ChCliBuff renewed{effectId, level, duration};
        CharCliBroadcast(CHAR_EVENT_EFFECT_RENEWED, reinterpret_cast<uintptr_t>(&renewed));
        return;
    }
    std::vector<CharCliEffect>& list = pS().effects[agentId];
    // With 127 held the new effect becomes the 128th; with 128 held it is refused.
    if (list.size() >= CHAR_CLI_EFFECTS_MAX) {
        LogPrintfA(kLogError, "CharCli: agent %u holds %u effects, effect %u ignored", agentId,
                   CHAR_CLI_EFFECTS_MAX, effectId);
        return;
    }
    // The values must follow the field order of CharCliEffect: four of them are plain uint32_t ids
    // and levels, and a swap would still compile.
    list.push_back({skillId, level, effectId, casterId, duration, TimeGetMs()});
    // Listeners get a copy: one that adds an effect moves the list.
    const CharCliEffect added = list.back();
    CharCliBroadcast(CHAR_EVENT_EFFECT_ADDED, agentId, reinterpret_cast<uintptr_t>(&added));
}

void CharCliEffectRemove(uint32_t effectId) {
    for (auto& [agent, list] : pS().effects)
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->effectId == effectId) {
                // The erase invalidates the iterator and a listener may change the lists, so the
                // function returns without resuming either loop.
                list.erase(it);
                CharCliBroadcast(CHAR_EVENT_EFFECT_ENDED, effectId);
                return;
            }
}

const CharCliEffect* CharCliEffectEnum(uint32_t agentId, uint32_t* cursor) {
    auto it = pS().effects.find(agentId);
    if (it == pS().effects.end() || *cursor >= it->second.size()) return nullptr;
    // The cursor is an index that starts at 0: with two effects the calls leave it at 1, then 2,
    // and the third returns null.
    return &it->second[(*cursor)++];
}

void CharCliUpkeepAdd(uint32_t agentId, const CharCliUpkeep* upkeep) {
    if (upkeep->upkeepId == 0 || upkeep->skillId >= CONST_SKILL_COUNT) {
        LogPrintfA(kLogError, "CharCli: upkeep %u of skill %u out of range", upkeep->upkeepId,
                   upkeep->skillId);
        return;
    }
    std::vector<CharCliUpkeep>& list = pS().upkeeps[agentId];
    CharCliUpkeep* slot = nullptr;
    for (CharCliUpkeep& u : list)
        if (u.upkeepId == upkeep->upkeepId) slot = &u;
    // A known upkeep id has its whole record overwritten in place. Unlike effects there is no
    // separate renewal event: both cases broadcast the same one.
    if (slot)
        *slot = *upkeep;
    else
        slot = &list.emplace_back(*upkeep);
    CharCliBroadcast(CHAR_EVENT_UPKEEP_ADDED, agentId, reinterpret_cast<uintptr_t>(slot));
}

void CharCliUpkeepEnd(uint32_t upkeepId) {
    for (auto& [agent, list] : pS().upkeeps)
        for (auto it = list.begin(); it != list.end(); ++it)
            if (it->upkeepId == upkeepId) {
                list.erase(it);
                CharCliBroadcast(CHAR_EVENT_UPKEEP_ENDED, agent, upkeepId);
                return;
            }
}

const CharCliUpkeep* CharCliUpkeepEnum(uint32_t agentId, uint32_t* cursor) {
    auto it = pS().upkeeps.find(agentId);
    if (it == pS().upkeeps.end() || *cursor >= it->second.size()) return nullptr;
    return &it->second[(*cursor)++];
}

void CharCliEffectClearAgent(uint32_t agentId) {
    State& s = pS();
    auto e = s.effects.find(agentId);
    if (e != s.effects.end()) {
        // The list is moved out and its entry erased before the first broadcast, so listeners find
        // these effects already gone, and one that adds an effect cannot disturb the loop.
        const std::vector<CharCliEffect> gone = std::move(e->second);
        s.effects.erase(e);
        for (const CharCliEffect& x : gone) CharCliBroadcast(CHAR_EVENT_EFFECT_ENDED, x.effectId);
    }
    auto u = s.upkeeps.find(agentId);
    if (u != s.upkeeps.end()) {
        const std::vector<CharCliUpkeep> gone = std::move(u->second);
        s.upkeeps.erase(u);
        for (const CharCliUpkeep& x : gone)
            CharCliBroadcast(CHAR_EVENT_UPKEEP_ENDED, agentId, x.upkeepId);
    }
}

void CharCliEffectShutdown() {
    // Deleting null does nothing, so a second call is harmless; a later use starts again with
    // empty lists.
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
