#pragma once
// The skill unlocking pane (interaction kind 16): the player picks a
// profession, the character answers with its skills, locked and unlocked;
// a locked skill unlocks for 1000 reward points (3000 elite) or a free
// unlock of the account. Requests go out as NPC dialog answers.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

constexpr uint32_t VN_KIND_UNLOCK_SKILL = 16;
constexpr uint32_t VN_UNLOCK_SKILL_ANSWER = 0x10000000;  // | profession << 16, or | skill

enum : uint32_t {
    VN_USK_SUMMARY = 0,
    VN_USK_BTN_UNLOCK = 1,
    VN_USK_BTN_EXIT = 2,
    VN_USK_MSG_BOX = 3,
    VN_USK_LIST = 4,
    VN_USK_BALANCE = 5,
    VN_USK_PRICE = 6,
    VN_USK_TXT_HELP = 7,
    VN_USK_PROF_FIRST = 8,  // children 8-17
};
constexpr uint32_t VN_USK_PROF_BUTTONS = 10;

// Pane message: 1 while an unlock waits for the server.
constexpr uint32_t VN_USK_IS_BUSY = 64;

uint32_t VnUnlockSkill(FrameMsg* msg, FrWord w, FrWord l);

// The price in reward points of a skill: 3000 for an elite one, else 1000.
uint32_t VnUnlockSkillPrice(uint32_t skill);
