#pragma once
// The skill trainer pane (interaction kind 10): the trainer's skills in a
// skill list, the cost of the selected one (a skill point and gold that grows
// with the skills bought), and the learn button, sent as an NPC answer.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_LEARN_SKILL = 10;
constexpr uint32_t VN_LEARN_ANSWER = 0x0A000000;       // | skill id
constexpr uint32_t VN_LEARN_EVENT_SKILL = 0x10000051;  // word 1: a skill the character now has

enum : uint32_t {
    VN_LEARN_BTN_ACCEPT = 0,
    VN_LEARN_BTN_CANCEL = 1,
    VN_LEARN_MSG_BOX = 2,
    VN_LEARN_LIST = 3,
    VN_LEARN_TXT_COST = 4,
};

// The pane hosts the skill family's skill list (GmCtlSkList.h). A row's
// flags: bits 0 and 1, the character has the skill; 4, the trainer's mark.

// Pane message: the skill whose learning waits for the server (0 none).
constexpr uint32_t VN_LEARN_GET_PENDING = 64;

uint32_t VnLearnSkill(FrameMsg* msg, FrWord w, FrWord l);

// The skill as the trainer lists it on a map with variant display (or itself),
// and the skill a learn sends.
uint32_t VnLearnSkillListed(uint32_t skill, bool variantMap);
uint32_t VnLearnSkillSent(uint32_t skill);
