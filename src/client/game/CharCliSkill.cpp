/*
 * Applies the server's skill bar reports to the local bars and turns the player's skill, bar and
 * attribute choices into requests. A report is first checked against an existing bar, then written
 * to the bar, and only then broadcast, so listeners that read the bar see the new state. Using a
 * skill goes the other way: local checks on recharge, type and chapter come first, and a message
 * is sent only if they pass. The chapter check relies on the map context kept here, which
 * CharCliSkillSetMapContext must have stored beforehand.
 */
#include "client/game/CharCliSkill.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliAgent.h"
#include "client/game/CharMsg.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

struct State {
    uint32_t mapId = 0;
    uint32_t chapterMask = 0;
};

// Kept apart from pS so that shutdown can reach the pointer without creating the state. The
// reference lets both callers replace it.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

constexpr uint32_t kTypeAttack = 14;
constexpr uint32_t kTypeNever = 17;

// Chapter 0 is open everywhere, and the sealed deck and special maps open all chapters. Otherwise
// the chapter's own bit decides: with mask 6, chapters 1 and 2 are open and chapter 3 is not. The
// remainder keeps the shift below 32.
bool pChapterOpen(uint32_t chapter) {
    const uint32_t map = pS().mapId;
    if (ConstSealedDeckIsSpecialMap(map) || ConstSealedDeckIsMap(map)) return true;
    return chapter == 0 || ((pS().chapterMask >> (chapter % 32)) & 1) != 0;
}

// A bar the server reports on: agent 0 or a missing bar is its error, not ours.
bool pHasBar(uint32_t agentId) {
    if (agentId != 0 && CharCliSkillbarGetSlot(agentId, 0)) return true;
    LogPrintfA(kLogError, "CharCli: skill bar report for agent %u without a bar", agentId);
    return false;
}

// For slots named by the server: a bad one is logged and the report dropped, whereas
// CharCliSkillbarUseSlot asserts on its caller's slot.
bool pSlotInRange(uint32_t slot) {
    if (slot < CHAR_SKILLBAR_SLOTS) return true;
    LogPrintfA(kLogError, "CharCli: skill bar slot %u out of range", slot);
    return false;
}

// The slot holding the skill and copy, 8 when none does.
uint32_t pFindSlot(uint32_t agentId, uint32_t skillId, uint32_t copy) {
    // The slot pointer is used without a null check, so callers run pHasBar first.
    for (uint32_t i = 0; i < CHAR_SKILLBAR_SLOTS; ++i) {
        const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, i);
        if (s->skillId == skillId && s->copy == copy) return i;
    }
    return CHAR_SKILLBAR_SLOTS;
}

}  // namespace

void CharCliSkillbarOnAdrenaline(uint32_t agentId, uint32_t slot, uint32_t adrenaline) {
    if (!pSlotInRange(slot) || !pHasBar(agentId)) return;
    CharCliSkillSlot s = *CharCliSkillbarGetSlot(agentId, slot);
    s.adrenaline = adrenaline;
    CharCliSkillbarFill(agentId, slot, &s);
    CharCliBroadcast(CHAR_EVENT_ADRENALINE, agentId);
}

void CharCliSkillbarOnDisabled(uint32_t agentId, uint32_t slot, uint32_t disabled) {
    if (!pSlotInRange(slot) || !pHasBar(agentId)) return;
    // The setter takes the whole mask, so the current one is rebuilt from the slots before one bit
    // changes. With slots 0 and 2 disabled (mask 5), enabling slot 2 leaves 1.
    uint32_t mask = 0;
    for (uint32_t i = 0; i < CHAR_SKILLBAR_SLOTS; ++i)
        mask |= CharCliSkillbarIsSlotDisabled(agentId, i) << i;
    mask = disabled ? mask | 1u << slot : mask & ~(1u << slot);
    CharCliSkillbarSetDisabled(agentId, mask);
    // The event lives on this stack frame; a handler must copy what it wants to keep after
    // returning.
    const CharCliSlotEvent e{agentId, slot, disabled ? 1u : 0u};
    CharCliBroadcast(CHAR_EVENT_SLOT_DISABLED, reinterpret_cast<uintptr_t>(&e));
}

void CharCliSkillbarOnActive(uint32_t agentId, uint32_t skillId, uint32_t copy, uint32_t active) {
    if (!pHasBar(agentId)) return;
    CharCliSkillbarSetActive(agentId, skillId, active);
    const CharCliSkillEvent e{agentId, skillId, copy, active ? 1u : 0u};
    CharCliBroadcast(CHAR_EVENT_SKILL_ACTIVE, reinterpret_cast<uintptr_t>(&e));
}

void CharCliSkillbarOnCasting(uint32_t agentId, uint32_t skillId, uint32_t copy, uint32_t casting) {
    if (!pHasBar(agentId)) return;
    const uint32_t slot = pFindSlot(agentId, skillId, copy);
    // A start for a skill not on the bar passes 8, the same value that clears the casting slot. An
    // end clears it only if that skill's slot is the one casting, so a late end cannot cancel a
    // newer cast.
    if (casting)
        CharCliSkillbarSetCasting(agentId, slot);
    else if (slot < CHAR_SKILLBAR_SLOTS && CharCliSkillbarIsSlotCasting(agentId, slot))
        CharCliSkillbarSetCasting(agentId, CHAR_SKILLBAR_SLOTS);
    const CharCliSkillEvent e{agentId, skillId, copy, casting ? 1u : 0u};
    CharCliBroadcast(CHAR_EVENT_SKILL_CASTING, reinterpret_cast<uintptr_t>(&e));
}

void CharCliSkillbarOnRecharge(uint32_t agentId, uint32_t skillId, uint32_t copy, float remaining,
                               float total) {
    if (!pHasBar(agentId)) return;
    const uint32_t slot = pFindSlot(agentId, skillId, copy);
    if (slot < CHAR_SKILLBAR_SLOTS) {
        CharCliSkillSlot s = *CharCliSkillbarGetSlot(agentId, slot);
        // Whole milliseconds from now (bounded); a recharge already over, or no
        // number at all, leaves the slot ready.
        const float ms = remaining * 1000.0f;
        s.rechargeEnd = 0;
        if (ms >= 1.0f) {
            // 2.5 seconds becomes now + 2500. The cap also keeps the float within what uint32_t
            // can hold, since converting a larger one is undefined. The sum may wrap around, which
            // is how it can land on the two reserved values.
            s.rechargeEnd = TimeGetMs() + uint32_t(ms < 2.0e9f ? ms : 2.0e9f);
            // 0 and 0xFFFFFFFF mean ready and without end: step past them.
            if (s.rechargeEnd == 0) s.rechargeEnd = 1;
            if (s.rechargeEnd == 0xFFFFFFFFu) s.rechargeEnd = 0xFFFFFFFEu;
        }
        CharCliSkillbarFill(agentId, slot, &s);
    }
    // Sent even when no slot matched, with the times in seconds as reported, not capped.
    const CharCliRechargeEvent e{agentId, skillId, copy, remaining, total};
    CharCliBroadcast(CHAR_EVENT_RECHARGE, reinterpret_cast<uintptr_t>(&e));
}

void CharCliSkillSetMapContext(uint32_t mapId, uint32_t chapterMask) {
    pS().mapId = mapId;
    pS().chapterMask = chapterMask;
}

uint32_t CharCliSkillbarUseSlot(uint32_t agentId, uint32_t slot, uint32_t targetId,
                                uint32_t report) {
    ASSERTMSG(slot < CHAR_SKILLBAR_SLOTS, "CharCli: skill bar slot out of range");
    const CharCliSkillSlot* s = CharCliSkillbarGetSlot(agentId, slot);
    // The order matters: the null test guards the reads of s, and the id range test guards the
    // table lookup below.
    if (!s || CharCliGetInstanceType() != 1 || s->skillId == 0 || s->skillId >= CONST_SKILL_COUNT ||
        CharCliSkillbarGetRechargeMs(agentId, slot) != 0)
        return 0;
    const ConstSkillRow* row = ConstSkillGet(s->skillId);
    const uint32_t type = row[CONST_SKILL_WORD_TYPE];
    if (type == 0 || type == kTypeNever) return 0;
    if (!pChapterOpen(ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER))) return 0;
    const uintptr_t w[] = {type == kTypeAttack ? 0x2eu : 0x4du, s->skillId, s->copy, targetId,
                           report};
    return CharMsgSend(w, 5);
}

uint32_t CharCliSkillCanTarget(uint32_t targetKind, uint32_t agentId) {
    constexpr uint32_t kKindFoe = 5, kAllegianceHostile = 3;
    if (targetKind == 0 || agentId == 0) return 0;
    const uint32_t allegiance = CharCliAgentGetAllegiance(agentId);
    if (allegiance == 0) return 0;  // not an agent the client knows
    // Kind 5 needs a hostile agent and every other nonzero kind needs one that is not: kind 5 with
    // allegiance 3 gives 1, kind 4 with allegiance 3 gives 0.
    return (targetKind == kKindFoe) == (allegiance == kAllegianceHostile) ? 1 : 0;
}

uint32_t CharCliSkillbarLoad(uint32_t agentId, uint32_t count, const uint32_t* skillIds) {
    ASSERTMSG(count == CHAR_SKILLBAR_SLOTS, "CharCli: a bar holds 8 skills");
    const bool anyBar = (CharCliGetStateFlags() & CHAR_STATE_ANY_BAR) != 0;
    // Bars can be loaded only in instance type 0, unless the any-bar state flag is set; using a
    // skill needs type 1.
    if (!CharCliSkillbarGetSlot(agentId, 0) || (CharCliGetInstanceType() != 0 && !anyBar)) return 0;
    for (uint32_t i = 0; i < CHAR_SKILLBAR_SLOTS; ++i) {
        const uintptr_t w[] = {0x62, agentId, i, skillIds[i], 0};
        CharMsgSend(w, 5);
        // The local slot is filled at once, without waiting for an answer. Only the skill id is
        // set, so adrenaline, recharge and copy start at zero.
        const CharCliSkillSlot slot{0, 0, 0, skillIds[i], 0};
        CharCliSkillbarFill(agentId, i, &slot);
    }
    CharCliBroadcast(CHAR_EVENT_SKILLBAR, agentId);
    return 1;
}

uint32_t CharCliSkillEnumNext(uint32_t chapter, uint32_t profession, uint32_t* cursor,
                              uint32_t* skillId) {
    // The search starts after the cursor, so a cursor of 0 begins at skill 1. At the end the
    // cursor is parked at CONST_SKILL_COUNT, which makes further calls return 0 too, and skillId
    // is left untouched.
    for (uint32_t id = *cursor + 1; id < CONST_SKILL_COUNT; ++id) {
        const ConstSkillRow* row = ConstSkillGet(id);
        if (ConstRowByte(row, CONST_SKILL_BYTE_CHAPTER) == chapter &&
            ConstRowByte(row, CONST_SKILL_BYTE_PROFESSION) == profession &&
            ConstRowByte(row, CONST_SKILL_BYTE_TEMPLATE) == 1) {
            *cursor = id;
            *skillId = id;
            return 1;
        }
    }
    *cursor = CONST_SKILL_COUNT;
    return 0;
}

const CharCliAttribute* CharCliAttribNext(uint32_t agentId, uint32_t* cursor) {
    ASSERTMSG(CharCliAttributeGet(agentId, 0) != nullptr, "CharCli: agent without attributes");
    // Attributes without bought ranks are skipped; the enumeration itself moves the cursor.
    while (const CharCliAttribute* a = CharCliAttributeEnum(agentId, cursor))
        if (a->bought > 0) return a;
    return nullptr;
}

void CharCliAttribSet(uint32_t agentId, uint32_t count, const uint32_t* ids,
                      const uint32_t* ranks) {
    ASSERTMSG(CharCliAttributeGet(agentId, 0) != nullptr, "CharCli: agent without attributes");
    // The ranks come from saved templates: what does not fit is logged and left out.
    if (count > CHAR_ATTRIBUTES) {
        LogPrintfA(kLogError, "CharCli: %u attribute ranks ignored", count);
        return;
    }
    // Attributes not named keep target 0, so their bought ranks are all given back. If an id
    // appears twice, the last valid rank counts.
    uint32_t target[CHAR_ATTRIBUTES] = {};
    for (uint32_t i = 0; i < count; ++i) {
        if (ids[i] >= CHAR_ATTRIBUTES || ranks[i] > 12) {
            LogPrintfA(kLogError, "CharCli: attribute %u rank %u ignored", ids[i], ranks[i]);
            continue;
        }
        target[ids[i]] = ranks[i];
    }
    // Give-backs first, so the points they free pay for the buys.
    for (uint32_t a = 0; a < CHAR_ATTRIBUTES; ++a)
        while (CharCliAttributeGet(agentId, a)->bought > target[a])
            if (!CharCliAttributeDecrease(agentId, a)) break;
    // The bought rank is read again after each single step: going from 3 to 5 takes two increases.
    // A refused step ends the work on that attribute only, and the next one is still tried.
    for (uint32_t a = 0; a < CHAR_ATTRIBUTES; ++a)
        while (CharCliAttributeGet(agentId, a)->bought < target[a])
            if (!CharCliAttributeIncrease(agentId, a)) break;
}

// Clearing the pointer makes a second call harmless and lets a later pS start again with a zero
// map and mask.
void CharCliSkillShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}
