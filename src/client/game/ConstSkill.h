#pragma once
// Constant skill rules: the skill table (one 160-byte row per skill id), costs
// and scaled values, skill-bar rules, sealed-deck maps, titles and the rows of
// skill and item effects (auras, glows, streaks, markers).

#include <cstdint>

using SkillId = uint32_t;

constexpr uint32_t CONST_SKILL_COUNT = 3410;  // also "no skill" in related-skill words
constexpr uint32_t CONST_SKILL_ROW_WORDS = 40;

// Places in a skill row (words are u32, bytes count from the row start).
enum : uint32_t {
    CONST_SKILL_WORD_ID = 0,
    CONST_SKILL_BYTE_CHAPTER = 8,
    CONST_SKILL_WORD_TYPE = 3,
    CONST_SKILL_WORD_FLAGS = 4,
    CONST_SKILL_WORD_RELATED = 11,
    CONST_SKILL_WORD_ACTIVATION = 15,  // f32 seconds
    CONST_SKILL_WORD_ANIM_A = 20,
    CONST_SKILL_WORD_ANIM_B = 21,
    CONST_SKILL_WORD_EFFECT = 29,
    CONST_SKILL_WORD_PRELOAD_FIRST = 30,  // five effect ids, 2077 = none
    CONST_SKILL_WORD_IMAGE = 35,
    CONST_SKILL_WORD_IMAGE_2 = 36,
    CONST_SKILL_WORD_NAME = 37,
    CONST_SKILL_BYTE_PROFESSION = 40,
    CONST_SKILL_BYTE_ATTRIBUTE = 41,  // 51 = none
    CONST_SKILL_BYTE_TITLE = 42,      // 48 = none
    CONST_SKILL_BYTE_HIT_COUNT = 50,
    CONST_SKILL_BYTE_TEMPLATE = 51,  // 1 = may stand in a saved template
};

// Skill flags.
enum : uint32_t {
    CONST_SKILL_FLAG_ELITE = 1u << 2,
    CONST_SKILL_FLAG_REPEAT = 1u << 4,    // may stand on a bar more than once
    CONST_SKILL_FLAG_LIMITED = 1u << 19,  // at most three such skills on a bar
    CONST_SKILL_FLAG_VARIANT = 1u << 22,
};

// The row of a skill (below 3410) as 40 words.
using ConstSkillRow = uint32_t;
const ConstSkillRow* ConstSkillGet(SkillId skill);
// The address of the energy cost of index below 19: 0-10, 15, 25, 40, 60, 90,
// 135, 200, 0xFFFFFFFF.
const uint32_t* ConstSkillGetEnergyCost(uint32_t index);
// value0 + round((value15 - value0) x level (i32) x 0.06666667f, ties to
// even); a negative result gives 0.
uint32_t ConstSkillScaleValue(uint32_t level, uint32_t value0, uint32_t value15);
// 1 for the passive types 3, 15, 16 and 20.
uint32_t ConstSkillTypeIsPassive(uint32_t type);
// Slots (bit mask) of the bar that must be emptied before skill goes into
// target (below 8); bar holds 8 skill ids, 0 for an empty slot.
uint32_t ConstSkillBarConflicts(SkillId skill, uint32_t target, const SkillId* bar);

// 1 on the sealed-deck maps 796 and 823-836.
uint32_t ConstSealedDeckIsMap(uint32_t map);
// 1 on maps 721-725.
uint32_t ConstSealedDeckIsSpecialMap(uint32_t map);

// Rows of other tables, as words.
const uint32_t* ConstTitleGet(uint32_t title);    // below 48; word 1 the name text
const uint32_t* ConstAuraGet(uint32_t aura);      // below 44; word 1 the model file
const uint32_t* ConstNpcBangGet(uint32_t index);  // below 8; words 1-3 model files
// A glow row (index below 11): a word, then the colour.
struct ConstGlowRow {
    uint32_t word;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
const ConstGlowRow* ConstGlowGet(uint32_t glow);
// A streak row (kind below 12).
struct ConstStreakRow {
    uint32_t segments;
    float fadeTime;
    uint32_t texture;  // 0 = none
    int8_t hue;
    int8_t saturation;
    int8_t value;
    uint8_t alpha;
};
const ConstStreakRow* ConstStreakGet(uint32_t kind);
