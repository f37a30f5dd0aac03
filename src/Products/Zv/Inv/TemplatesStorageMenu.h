#pragma once
// The template storage menu: a 23 x 23 drop-down button whose entries ask the
// game view (by broadcast) for the template code, load, manager and save
// windows of the menu's kind and character. An entry whose window is open,
// and the load entry outside outposts of type 0, are offered disabled.
// TemplatesStorageIcon draws the button and the entry icons.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    TEMPLATES_MENU_SET_AGENT = 64,
    TEMPLATES_MENU_SET_KIND = 65,  // 0 skills, 1 equipment, 2 none
};

// The view's template events: (entry or kind, agent or answer) as the two words.
enum : uint32_t {
    TEMPLATES_EVENT_CLOSE = 0x100001b2,
    TEMPLATES_EVENT_IS_OPEN = 0x100001b3,
    TEMPLATES_EVENT_LOAD = 0x100001b4,
    TEMPLATES_EVENT_MANAGE = 0x100001b5,
    TEMPLATES_EVENT_OPEN_SAVE = 0x100001b6,
    TEMPLATES_EVENT_CODE = 0x100001b7,
};

// The entries of the popup (the view's template commands).
enum : uint32_t {
    TEMPLATES_ENTRY_CODE_EQUIP = 0,
    TEMPLATES_ENTRY_CODE_SKILL = 1,
    TEMPLATES_ENTRY_LOAD_EQUIP = 2,
    TEMPLATES_ENTRY_LOAD_SKILL = 3,
    TEMPLATES_ENTRY_MANAGE = 4,
    TEMPLATES_ENTRY_SAVE_EQUIP = 5,
    TEMPLATES_ENTRY_SAVE_SKILL = 6,
    TEMPLATES_ENTRIES = 7,
};

// The entries of a kind in popup order, with or without an agent; returns the count.
uint32_t TemplatesStorageMenuEntries(uint32_t kind, uint32_t hasAgent, uint32_t out[4]);

uint32_t TemplatesStorageMenu(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesStorageIcon(FrameMsg* msg, FrWord w, FrWord l);
