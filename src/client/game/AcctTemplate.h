#pragma once
// Rules of saved build templates that need the game-rule tables: whether a
// skill template's secondary profession is used by its attributes or skills.
// A skill template is 35 words: 0 primary and 1 secondary profession, 2 the
// attribute count (at most 12), 3-14 attribute ids, 15-26 their ranks, 27-34
// the skills of the eight bar slots.

#include <cstdint>

constexpr uint32_t ACCT_SKILL_TEMPLATE_WORDS = 35;

// 1 when the secondary profession is not 0 and is the profession of one of
// the template's attributes or skills.
uint32_t AcctTemplateUsesSecondary(const uint32_t* skillTemplate);
// Clears word 1 when the secondary profession is unused; returns whether it is used.
uint32_t AcctTemplateNormalizeSkills(uint32_t* skillTemplate);
