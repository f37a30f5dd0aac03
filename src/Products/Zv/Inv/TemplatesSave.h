#pragma once
// The template save dialog (rows "TempltSaveEquip" and "TempltSaveSkill"):
// saves a character's current build as a template file. The player picks a
// folder in the folder list, types a name (typing "Sub\" selects that
// folder, typing an existing name selects that template to overwrite) and
// presses Save; the outcome is a chat line and the dialog closes.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t TEMPLATES_SAVE_EQUIP_ROW = GM_ROW_TEMPLATE_SAVE_EQUIP,
                   TEMPLATES_SAVE_SKILL_ROW = GM_ROW_TEMPLATE_SAVE_SKILL;

enum : uint32_t {
    TEMPLATES_SAVE_CLOSE = 0,
    TEMPLATES_SAVE_FOLDER = 1,
    TEMPLATES_SAVE_OK = 2,
    TEMPLATES_SAVE_REFRESH = 3,
    TEMPLATES_SAVE_NAME = 4,
    TEMPLATES_SAVE_LIST = 5,
    TEMPLATES_SAVE_SUMMARY = 6,
    TEMPLATES_SAVE_WARNING = 7,
    TEMPLATES_SAVE_LABEL = 8,
};

constexpr uint32_t TEMPLATES_EVENT_HERO_LEFT = 0x1000003b;  // word: record, word 1 the agent

// The create argument points to {kind, agent}.
uint32_t TemplatesSave(FrameMsg* msg, FrWord w, FrWord l);

// The view's save request carries the kind and the agent only: a window that
// asks for the save dialog without an agent hands its template here first,
// and the next save dialog of that kind without an agent takes it.
void TemplatesSaveOffer(uint32_t kind, const uint32_t* words);
