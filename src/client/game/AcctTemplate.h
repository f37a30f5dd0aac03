#pragma once
// Rules of saved build templates that need the game-rule tables: whether a
// skill template's secondary profession is used by its attributes or skills.
// A skill template is 35 words: 0 primary and 1 secondary profession, 2 the
// attribute count (at most 12), 3-14 attribute ids, 15-26 their ranks, 27-34
// the skills of the eight bar slots.

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint32_t ACCT_SKILL_TEMPLATE_WORDS = 35;

// 1 when the secondary profession is not 0 and is the profession of one of
// the template's attributes or skills.
uint32_t AcctTemplateUsesSecondary(const uint32_t* skillTemplate);
// Clears word 1 when the secondary profession is unused; returns whether it is used.
uint32_t AcctTemplateNormalizeSkills(uint32_t* skillTemplate);

// ---- Template codes -----------------------------------------------------------------
//
// A template code is the text form of a template that players paste into chat
// and save in template files: Base64 characters ('A'-'Z', 'a'-'z', '0'-'9',
// '+', '/'), each carrying six bits of one bit stream, the stream's first bit
// in the lowest bit of the first character. Fields are unsigned, written
// lowest bit first, in this order:
//
//   skill template (type 14)         equipment template (type 15)
//   4 type = 14, 4 version = 0       4 type = 15, 4 version = 0
//   4 primary profession (<= 10)     3 item count (<= 7)
//   4 secondary profession (<= 10)   per item:
//   4 attribute count (<= 12)          4 equip slot (<= 8)
//   per attribute:                     9 PvP item (below 340)
//     6 attribute id (below 51)        2 upgrade count (<= 3)
//     4 rank                           9 per upgrade (below 390)
//   4 skill width code c: each         1 dye flag, then 32 dye colour
//     skill takes c + 8 bits             when the flag is 1
//   8 skills (below 3410)
//
// The last character's unused high bits are zero and no character follows
// the stream; anything else (another alphabet, a wrong type or version, a
// value out of range, a short stream) is not a code.

constexpr uint32_t ACCT_EQUIP_TEMPLATE_WORDS = 50;
constexpr uint32_t ACCT_TEMPLATE_CODE_MAX = 256;  // characters a code may have

enum : uint32_t {
    ACCT_TEMPLATE_SKILLS = 0,
    ACCT_TEMPLATE_EQUIP = 1,
    ACCT_TEMPLATE_NONE = 2,
};

// ACCT_TEMPLATE_SKILLS or ACCT_TEMPLATE_EQUIP when the text (terminated) is
// a valid code of that kind, else ACCT_TEMPLATE_NONE.
uint32_t AcctTemplateCodeGetType(const char16_t* text);

// Decodes a code into the template (35 or 50 words; unused words zero):
// 1 on success, leaving *status as the caller set it; 0 with *status = 0 and
// the template untouched when the text is no valid code of that kind.
uint32_t AcctTemplateDecodeSkills(const char16_t* text, uint32_t* skillTemplate, uint32_t* status);
uint32_t AcctTemplateDecodeEquip(const char16_t* text, uint32_t* equipTemplate, uint32_t* status);

// The code of a template into out (terminated): 1, or 0 with out holding an
// empty text when a field is out of the ranges above.
uint32_t AcctTemplateEncodeSkills(const uint32_t* skillTemplate, Array<char16_t>* out);
uint32_t AcctTemplateEncodeEquip(const uint32_t* equipTemplate, Array<char16_t>* out);
