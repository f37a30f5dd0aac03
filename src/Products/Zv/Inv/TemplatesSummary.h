#pragma once
// The template summary: a build template at a glance. A title, the content
// (for skills the profession line, the attribute ranks and the eight skill
// images; for equipment the profession line and the PvP items with their
// upgrades) and, when a stored template cannot be read, an error line. It is
// given a template or an entry of the template store, and colours what its
// character cannot use in the warning colour.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    TEMPLATES_SUMMARY_SET_TITLE = 64,  // EncodedText or null
    TEMPLATES_SUMMARY_SET_NAME = 65,   // plain name
    TEMPLATES_SUMMARY_SET_AGENT = 66,
    TEMPLATES_SUMMARY_SET_EQUIP = 67,   // const uint32_t[50]
    TEMPLATES_SUMMARY_SET_ENTRY = 68,   // template entry id, 0 = none
    TEMPLATES_SUMMARY_SET_SKILLS = 69,  // const uint32_t[35]
};

// Style bits: 0x400 offers the code button, 0x800 is the tip form.
constexpr uint32_t TEMPLATES_SUMMARY_STYLE_BUTTON = 0x400, TEMPLATES_SUMMARY_STYLE_TIP = 0x800;

// Children of the summary.
enum : uint32_t {
    TEMPLATES_SUMMARY_BUTTON = 0,
    TEMPLATES_SUMMARY_SKILLS = 1,
    TEMPLATES_SUMMARY_EQUIP = 2,
    TEMPLATES_SUMMARY_ERROR = 4,
    TEMPLATES_SUMMARY_TITLE = 5,
};
// The profession line of the skill summary (child 10) and the equipment summary (child 0).
constexpr uint32_t TEMPLATES_SKILL_PROFESSION_LINE = 10, TEMPLATES_SKILL_ATTRIBUTE_LINE = 9;
constexpr uint32_t TEMPLATES_EQUIP_PROFESSION_LINE = 0;

uint32_t TemplatesSummary(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesSkillSummary(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesEquipSummary(FrameMsg* msg, FrWord w, FrWord l);
