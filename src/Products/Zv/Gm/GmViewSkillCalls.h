#pragma once
// What the game view and its context call of the skills family, which comes
// after them. The program fills the table; a null member is skipped (no
// skills family: the slot keys use nothing, the skill lists keep no group
// memory).

#include <cstdint>

struct GmViewSkillCalls {
    // Uses a skill-bar slot (below 8) of the controlled agent.
    void (*useSlot)(uint32_t agent, uint32_t slot);
    // Forgets which skill-list groups the player opened or closed (context reset).
    void (*resetGroups)();
    // The skill lists' open groups follow the team's attributes: all at view
    // creation, one agent's attribute on a change, a hero of the own player when added.
    void (*refreshGroups)();
    void (*attributeChanged)(uint32_t agent, uint32_t attribute);
    void (*playerUpdated)(uintptr_t word0, uintptr_t word1);
};

void GmViewSetSkillCalls(const GmViewSkillCalls* calls);  // null empties the table
const GmViewSkillCalls& GmViewGetSkillCalls();
