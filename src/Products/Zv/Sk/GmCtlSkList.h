#pragma once
// The skill list: how its skills are grouped under each of the eight sort
// methods, and the option sets of its drop-downs (sort method, view mode,
// sealed-deck filter).

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// A skill as a list stores and reports it. Flags: bit 0 the skill is known
// (no status text), bit 1 status text 903, bit 2 status text 904.
struct SkillListRecord {
    uint32_t skillId;
    uint32_t flags;
};

enum : uint32_t {
    GM_SKLIST_SORT_ATTRIBUTE = 0,
    GM_SKLIST_SORT_CHAPTER = 1,
    GM_SKLIST_SORT_COST = 2,
    GM_SKLIST_SORT_ELITE = 3,
    GM_SKLIST_SORT_PROFESSION = 4,
    GM_SKLIST_SORT_RECHARGE = 5,
    GM_SKLIST_SORT_TYPE = 6,
    GM_SKLIST_SORT_ACTIVATION = 7,
};

// The group of a skill under a sort method (below 8) for an agent (0 = none):
// its key (the group frame's child id), the value groups are ordered by, and
// its header title; each out pointer may be null.
void GmCtlSkListGroupKey(uint32_t sortMethod, uint32_t skillId, uint32_t agentId, uint32_t* key,
                         uint32_t* sortValue, EncodedText* title);

// One option of a drop-down: its icon index, label text and tip text.
struct GmSkListDropOption {
    uint32_t icon;
    uint32_t label;
    uint32_t tip;
};
constexpr uint32_t GM_SKLIST_DROP_KINDS = 6;  // 1-5; 0 none
// The option of value in kind (1-5); null for a value outside the kind's table
// (kind 2 takes every non-zero value as 1).
const GmSkListDropOption* GmCtlSkListDropOption(uint32_t kind, uint32_t value);
// The values of kind in the order the menu lists them; *count their number.
const uint32_t* GmCtlSkListDropOrder(uint32_t kind, uint32_t* count);
// The tooltip text of the drop-down's button for the current option.
uint32_t GmCtlSkListDropTip(uint32_t kind, uint32_t value, uint32_t enabled);

// The drop-down beside a skill list: a drop menu over the options of one kind.
// Messages 64-67 choose kind 1-4 with an option value, 68 kind 5 with option
// 0; the parent hears code 6 (kind 1), 7 (kind 2), 8 (kind 3) or 9 (kinds 4
// and 5) with the chosen value, even when it was already current.
enum : uint32_t {
    GM_SKLIST_DROP_KIND1 = 64,
    GM_SKLIST_DROP_KIND2 = 65,
    GM_SKLIST_DROP_SORT = 66,
    GM_SKLIST_DROP_VIEW = 67,
    GM_SKLIST_DROP_SEALED = 68,
};
uint32_t GmCtlSkListDrop(FrameMsg* msg, FrWord w, FrWord l);
// The drop-down's button and option icons: paints parts 1-5 of the toggle
// button (word: the icon index) from the skill list's image lists.
uint32_t GmCtlSkListDropItem(FrameMsg* msg, FrWord w, FrWord l);

// ---- The control ----------------------------------------------------------------------

// A scrolling list of collapsible groups of one agent's skills, with the
// sort-method and view-mode drop-downs above it and a skill card below it.
// Style 0x400 makes a browse-only list (no card, no selection highlight).
enum : uint32_t {
    GM_SKLIST_CLEAR = 64,
    GM_SKLIST_ADD = 65,           // word 1: const SkillListRecord*
    GM_SKLIST_REMOVE = 66,        // word 1: skill id
    GM_SKLIST_IS_EMPTY = 67,      // word 2: u32*
    GM_SKLIST_GET_SELECTED = 68,  // word 2: SkillListRecord*
    GM_SKLIST_COUNT = 69,         // word 1: skill id, word 2: u32*
    GM_SKLIST_SELECT = 70,        // word 1: skill id
    GM_SKLIST_AGENT = 71,
    GM_SKLIST_FILTER = 72,
    GM_SKLIST_PURPOSE = 73,
    GM_SKLIST_CAPTION = 74,  // word 1: EncodedText
};
// Child ids of the control.
enum : uint32_t {
    GM_SKLIST_CHILD_GROUPS = 0,
    GM_SKLIST_CHILD_SEALED = 1,
    GM_SKLIST_CHILD_SORT = 2,
    GM_SKLIST_CHILD_VIEW = 3,
    GM_SKLIST_CHILD_CARD = 4,
    GM_SKLIST_CHILD_CAPTION = 5,
};
// Purposes: which window's group memory the list uses.
enum : uint32_t {
    GM_SKLIST_PURPOSE_CAPTURE = 0,
    GM_SKLIST_PURPOSE_DECK = 1,
    GM_SKLIST_PURPOSE_TOME = 2,
    GM_SKLIST_PURPOSE_TRAINER = 3,  // the skill trainer's stock
    GM_SKLIST_PURPOSE_UNLOCK = 4,   // the skill unlocker's stock
};
// Notifications to the parent: 6 drag image size (word 2: FrSize* preset to
// 56 x 56), 7 may a drag start (word 2: u32* preset to 0), 8 the selection
// changed (word 1: const SkillListRecord*, zeroes for none).
enum : uint32_t {
    GM_SKLIST_NOTIFY_DRAG_SIZE = 6,
    GM_SKLIST_NOTIFY_MAY_DRAG = 7,
    GM_SKLIST_NOTIFY_SELECTED = 8,
};
uint32_t GmCtlSkListProc(FrameMsg* msg, FrWord w, FrWord l);
// The frame of the control's group list (the scrolling view's content).
FrameId GmCtlSkListGetGroups(FrameId list);

// Events of this module (0x10000000 + N).
enum : uint32_t {
    GM_SKLIST_EVENT_SEALED = 0x1000018d,  // the 8-word sealed-deck filter record
};
