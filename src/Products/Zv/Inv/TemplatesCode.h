#pragma once
// The template code window (rows "TempltCodeEquip" and "TempltCodeSkill"):
// shows a character's build, or a code given as text, as its template code;
// a pasted code is decoded at once. Its buttons load the template onto the
// controlled character, open the save dialog with it, and put a chat link
// "[name;code]" into the chat input.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t TEMPLATES_CODE_EQUIP_ROW = GM_ROW_TEMPLATE_CODE_EQUIP,
                   TEMPLATES_CODE_SKILL_ROW = GM_ROW_TEMPLATE_CODE_SKILL;

// The create argument (event 0x100001b7): with an agent its build is shown
// and the code and name are not used.
struct TemplatesCodeRequest {
    uint32_t agent;
    uint32_t kind;  // 0 skills, 1 equipment
    Array<char16_t> code;
    const char16_t* name;
};

enum : uint32_t {
    TEMPLATES_EVENT_SAVE = 0x100001b6,         // {kind, agent, template words}
    TEMPLATES_EVENT_CHAT_INSERT = 0x10000187,  // word: the 16-bit text
};

// Children of the window.
enum : uint32_t {
    TEMPLATES_CODE_CLOSE = 0,
    TEMPLATES_CODE_LOAD = 1,
    TEMPLATES_CODE_SAVE = 2,
    TEMPLATES_CODE_LINK = 3,
    TEMPLATES_CODE_FIELD = 4,
    TEMPLATES_CODE_NAME = 5,
    TEMPLATES_CODE_SUMMARY = 6,
};

uint32_t TemplatesCode(FrameMsg* msg, FrWord w, FrWord l);

// The chat link text of a name and a code: the name loses ';', '[' and ']'
// (a receiver ends the name at the first ';').
void TemplatesCodeLinkText(const char16_t* name, const char16_t* code, Array<char16_t>* out);
