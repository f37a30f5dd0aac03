#pragma once
// The template load dialog (rows "TempltLoadEquip" and "TempltLoadSkill"):
// browses one kind's saved templates and applies the selected one to the
// dialog's character. Load is enabled only for a template the character
// can use; its tip says why not otherwise. The outcome is a chat line.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t TEMPLATES_LOAD_EQUIP_ROW = GM_ROW_TEMPLATE_LOAD_EQUIP,
                   TEMPLATES_LOAD_SKILL_ROW = GM_ROW_TEMPLATE_LOAD_SKILL;

enum : uint32_t {
    TEMPLATES_LOAD_CLOSE = 0,
    TEMPLATES_LOAD_OK = 1,
    TEMPLATES_LOAD_FOLDER = 2,
    TEMPLATES_LOAD_REFRESH = 3,
    TEMPLATES_LOAD_LIST = 4,
    TEMPLATES_LOAD_SUMMARY = 5,
    TEMPLATES_LOAD_WARNING = 6,
};

// The create argument points to {kind, agent}; the agent must be set.
uint32_t TemplatesLoad(FrameMsg* msg, FrWord w, FrWord l);
