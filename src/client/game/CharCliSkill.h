#pragma once
// The character client's skill requests beyond single slots: using a bar
// slot, loading a whole bar, listing skills by chapter and profession, and
// the attribute rows and rank requests of templates.

#include <cstdint>

struct CharCliAttribute;

// The current map and the chapters open to the account (bit n: chapter n),
// as the mission client reports them.
void CharCliSkillSetMapContext(uint32_t mapId, uint32_t chapterMask);

// Uses the slot's skill in an explorable instance (type 1) when the slot is
// ready and the skill's chapter open (maps 721-725 and sealed-deck maps
// excepted): 0x2e for an attack skill (type 14), 0x4d otherwise; types 0 and
// 17 are never sent. 1 when sent.
uint32_t CharCliSkillbarUseSlot(uint32_t agentId, uint32_t slot, uint32_t targetId,
                                uint32_t report);

// Whether a skill of the target kind may be used on the agent: kind 0 takes
// no target, kind 5 takes hostile agents (allegiance 3) only, every other
// kind any other agent the client knows.
uint32_t CharCliSkillCanTarget(uint32_t targetKind, uint32_t agentId);

// Loads a whole bar (count 8) in an outpost or where the state admits any bar:
// one 0x62 per slot, slot i gets skill i, then event 0x1000005e.
uint32_t CharCliSkillbarLoad(uint32_t agentId, uint32_t count, const uint32_t* skillIds);

// The next skill id after the cursor of that chapter and profession that
// templates may hold; 0 once the cursor reaches 3410.
uint32_t CharCliSkillEnumNext(uint32_t chapter, uint32_t profession, uint32_t* cursor,
                              uint32_t* skillId);

// The agent's next attribute with a bought rank ({id, rank} first), null
// after the last; the agent must have attributes.
const CharCliAttribute* CharCliAttribNext(uint32_t agentId, uint32_t* cursor);
// Moves the agent's bought ranks to the given ones (others to 0) through the
// give-back and buy requests, give-backs first; ids beyond 50 and ranks
// beyond 12 are logged and left out.
void CharCliAttribSet(uint32_t agentId, uint32_t count, const uint32_t* ids, const uint32_t* ranks);

// The server's reports on a bar, each broadcast with the agent first. Agent
// 0, a slot of 8 or more and an agent without a bar are logged and ignored.
enum : uint32_t {
    CHAR_EVENT_ADRENALINE = 0x10000059,     // {agent}
    CHAR_EVENT_SLOT_DISABLED = 0x1000005a,  // {address of a CharCliSlotEvent}
    CHAR_EVENT_SKILL_ACTIVE = 0x1000005b,   // {address of a CharCliSkillEvent}
    CHAR_EVENT_SKILL_CASTING = 0x1000005c,  // {address of a CharCliSkillEvent}
    CHAR_EVENT_RECHARGE = 0x1000005d,       // {address of a CharCliRechargeEvent}
};
struct CharCliSlotEvent {
    uint32_t agentId, slot, disabled;
};
struct CharCliSkillEvent {
    uint32_t agentId, skillId, copy, flag;
};
struct CharCliRechargeEvent {
    uint32_t agentId, skillId, copy;
    float remaining, total;  // seconds
};
void CharCliSkillbarOnAdrenaline(uint32_t agentId, uint32_t slot, uint32_t adrenaline);
void CharCliSkillbarOnDisabled(uint32_t agentId, uint32_t slot, uint32_t disabled);
void CharCliSkillbarOnActive(uint32_t agentId, uint32_t skillId, uint32_t copy, uint32_t active);
// The slot holding the skill and copy becomes (or stops being) the casting slot.
void CharCliSkillbarOnCasting(uint32_t agentId, uint32_t skillId, uint32_t copy, uint32_t casting);
// The slot holding the skill and copy recharges for the remaining seconds.
void CharCliSkillbarOnRecharge(uint32_t agentId, uint32_t skillId, uint32_t copy, float remaining,
                               float total);

void CharCliSkillShutdown();
