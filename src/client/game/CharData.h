#pragma once
// The character data rules: the packed appearance word and the cost tables of
// attributes and skills.

#include <cstdint>

// Fields of the packed appearance word.
enum : uint32_t {
    CHAR_APPEAR_FACE = 0,
    CHAR_APPEAR_HAIR_COLOR = 1,
    CHAR_APPEAR_HAIR_STYLE = 2,
    CHAR_APPEAR_PROFESSION = 3,
    CHAR_APPEAR_SET = 4,
    CHAR_APPEAR_BODY_SCALE = 5,  // signed
    CHAR_APPEAR_SEX = 6,
    CHAR_APPEAR_SKIN = 7,
    CHAR_APPEAR_FIELDS = 8,
};

// One field of the word; the body scale comes back sign-extended.
uint32_t CharDataAppearanceGet(uint32_t field, uint32_t word);
// The value's low bits moved into the field's place, other fields 0.
uint32_t CharDataAppearancePack(uint32_t field, uint32_t value);

// Points to reach the level (1-12); 0 at level 0, 0xFFFFFFFF beyond 12.
uint32_t CharDataAttributeCost(uint32_t level);
// Gold price of the next skill after the given number of skill points spent.
uint32_t CharDataGetSkillPrice(uint32_t spent);
