#pragma once
// The inside of the skill list: a group frame (a header with the group's
// title and entry count over the list of its entries) and the entry frame of
// one skill, drawn as a large icon, a small icon or a detailed row.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"
#include "Products/Zv/Sk/GmCtlSkList.h"

// View modes of entries.
enum : uint32_t {
    GM_SKLIST_VIEW_LARGE = 0,
    GM_SKLIST_VIEW_SMALL = 1,
    GM_SKLIST_VIEW_DETAILED = 2,
    GM_SKLIST_VIEWS = 3,  // also "none"
};

// Create record of a group: its sort value, its title (0: none, no header)
// and the order of its entries.
using GmSkListCompare = uint32_t (*)(FrameId a, FrameId b);
struct GmSkListGroupCreate {
    uint32_t sortValue;
    EncodedText title;
    GmSkListCompare compare;
};

// Class messages of a group.
enum : uint32_t {
    GM_SKLIST_GROUP_CLEAR_SELECTION = 64,
    GM_SKLIST_GROUP_SELECT_FIRST = 65,
    GM_SKLIST_GROUP_ADD = 66,           // word 1: const SkillListRecord*
    GM_SKLIST_GROUP_REMOVE = 67,        // word 1: skill id
    GM_SKLIST_GROUP_IS_EMPTY = 68,      // word 2: u32*
    GM_SKLIST_GROUP_GET_HEADER = 69,    // word 2: Array<char16_t>*
    GM_SKLIST_GROUP_GET_SELECTED = 70,  // word 2: SkillListRecord*
    GM_SKLIST_GROUP_COUNT = 71,         // word 1: skill id, word 2: u32*
    GM_SKLIST_GROUP_COLLECT = 72,       // word 2: Array<SkillListRecord>*
    GM_SKLIST_GROUP_SORT_VALUE = 73,    // word 2: u32*
    GM_SKLIST_GROUP_SELECT_SKILL = 74,  // word 1: skill id
    GM_SKLIST_GROUP_AGENT = 75,
    GM_SKLIST_GROUP_VIEW = 76,
    GM_SKLIST_GROUP_OPEN = 77,
};
// Child ids of a group.
constexpr uint32_t GM_SKLIST_GROUP_HEADER = 0, GM_SKLIST_GROUP_ENTRIES = 1;

// Class messages of an entry.
enum : uint32_t {
    GM_SKLIST_ENTRY_DESELECT = 64,
    GM_SKLIST_ENTRY_SELECT = 65,
    GM_SKLIST_ENTRY_GET_NAME = 66,    // word 2: Array<char16_t>*
    GM_SKLIST_ENTRY_GET_RECORD = 67,  // word 2: SkillListRecord*
    GM_SKLIST_ENTRY_AGENT = 68,
    GM_SKLIST_ENTRY_VIEW = 69,
};
// Child ids of an entry.
enum : uint32_t {
    GM_SKLIST_ENTRY_HIGHLIGHT = 0,
    GM_SKLIST_ENTRY_IMAGE = 1,
    GM_SKLIST_ENTRY_NAME = 6,
    GM_SKLIST_ENTRY_STATUS = 7,
};

uint32_t GmCtlSkListGroup(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmCtlSkListEntry(FrameMsg* msg, FrWord w, FrWord l);
// The entry order of every sort method: by decoded name.
uint32_t GmCtlSkListEntryCompare(FrameId a, FrameId b);

// The stat kinds a skill shows, in the order energy or adrenaline cost,
// activation, recharge, health cost or upkeep; 0xFFFFFFFF where a column is
// empty.
void GmSkListStatKinds(uint32_t skillId, uint32_t kinds[4]);
// The status text of a record's flags (903, 904), 0 when it shows none.
uint32_t GmSkListStatusText(uint32_t flags);
// The drag of a skill from a list entry or a skill card: the picture that
// follows the cursor at the size the parent answered (the caller gives it
// its skill), then the drag with the skill's data, from outside the bar.
FrameId GmSkListCursorImage(FrSize size);
void GmSkListDragSkill(FrameId from, uint32_t skillId, uint32_t agentId, uint32_t button);
