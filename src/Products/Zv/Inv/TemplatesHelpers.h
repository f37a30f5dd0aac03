#pragma once
// Build template rules shared by the template windows: capturing a skill
// template from a character, checking whether a template fits a character
// (with the reasons as reject flags), explaining those reasons in a tip
// text, applying a skill template, and naming the two kinds. Templates are
// the account client's records: 35 words for skills, 50 for equipment.

#include <cstdint>

#include "Base/rtl/Array.h"

#include "Engine/frame/EncodedText.h"

enum : uint32_t {
    TEMPLATE_TYPE_SKILLS = 0,
    TEMPLATE_TYPE_EQUIP = 1,
    TEMPLATE_TYPE_NONE = 2,
};

// Reasons a template cannot be applied.
enum : uint32_t {
    TEMPLATE_REJECT_NOT_HERE = 1,     // observing, or not in an outpost
    TEMPLATE_REJECT_SECONDARY = 2,    // secondary profession not unlocked
    TEMPLATE_REJECT_CHAPTER = 4,      // its chapter is not open (standard mask)
    TEMPLATE_REJECT_CHAPTER_ALT = 8,  // the same against the alternative mask
    TEMPLATE_REJECT_PROFESSION = 16,  // another primary profession
};

constexpr uint32_t TEMPLATE_PROFESSION_NONE = 11;
constexpr uint32_t TEMPLATE_EQUIP_SLOT_MASK = 0x1FC;  // slots whose pieces name a profession

// Texts of the kinds and of the reasons.
enum : uint32_t {
    TEMPLATE_TEXT_EQUIP_KIND = 54245,
    TEMPLATE_TEXT_SKILLS_KIND = 54246,
    TEMPLATE_TEXT_REJECT_SECONDARY = 47352,
    TEMPLATE_TEXT_REJECT_BOTH_CHAPTERS = 47353,
    TEMPLATE_TEXT_REJECT_CHAPTER = 47354,
    TEMPLATE_TEXT_REJECT_CHAPTER_ALT = 47355,
    TEMPLATE_TEXT_REJECT_PROFESSION = 47356,
};

EncodedText TemplatesTypeName(uint32_t storage, uint32_t kind);

// The agent's name as an encoded text (the character client keeps plain
// names: a literal text shows one); an empty text without a name.
void TemplatesAgentName(uint32_t agent, Array<char16_t>* out);

// The base form a template keeps of a skill read from a bar.
uint32_t TemplatesBaseSkill(uint32_t skill);

// Fills 35 words from the character; returns AcctTemplateNormalizeSkills.
uint32_t TemplatesCaptureSkills(uint32_t agent, uint32_t* skillTemplate);
uint32_t TemplatesCheckSkills(uint32_t agent, const uint32_t* skillTemplate, uint32_t* flags);
void TemplatesApplySkills(uint32_t agent, const uint32_t* skillTemplate);
// profession receives the profession the pieces belong to (11 = none).
uint32_t TemplatesCheckEquip(uint32_t agent, const uint32_t* equipTemplate, uint32_t* flags,
                             uint32_t* profession);
// Sends the item creation requests of the template's rows (the check must have passed).
void TemplatesApplyEquip(uint32_t agent, const uint32_t* equipTemplate);
// The tip text of the first reason found; null when the flags name none.
EncodedText TemplatesRejectText(uint32_t agent, uint32_t flags, uint32_t a, uint32_t b);
