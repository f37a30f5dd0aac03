#pragma once
// The quest log: the window "Quest" lists the player's quests in groups,
// with one more entry for the current mission's objectives, shows the
// selected entry's page below the list, keeps the selection and the active
// quest in step and offers an abandon button with a confirmation.
//
// Rows: QuestEntryProc is the selectable name line that the entry classes
// (QuestChallengeEntry for a quest, QuestMissionEntry for the objectives)
// fill; QuestTaskRow is one task line with an optional bullet and a done
// state. Pages: QuestChallengePage (description, place and tasks of a
// quest) and QuestMissionPage (the objectives). QuestList sorts entries
// into collapsible groups (QuestEntryGroup) whose open state lasts for the
// run of the client.
//
//   GmWindowSetProc(GM_ROW_QUEST, QuestLog);

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrFrame.h"
#include "Products/Zv/Gm/GmRows.h"

// An entry of the log: a quest (id = quest id), the mission objectives (id
// ignored) or nothing (id -1).
enum : uint32_t {
    QUEST_ITEM_QUEST = 0,
    QUEST_ITEM_MISSION = 1,
    QUEST_ITEM_NONE = 2,
};
struct QuestLogItem {
    uint32_t kind;
    uint32_t id;
};
inline bool operator==(const QuestLogItem& a, const QuestLogItem& b) {
    return a.kind == b.kind && (a.kind != QUEST_ITEM_QUEST || a.id == b.id);
}

// Quest flag bits beyond the character client's details and marker bits.
enum : uint32_t {
    QUEST_FLAG_FIRST = 1u << 2,      // sorts first in its group
    QUEST_FLAG_KEEP = 1u << 3,       // may not be abandoned
    QUEST_FLAG_AREA = 1u << 4,       // the current area's group, no abandon button
    QUEST_FLAG_CLASS_ONE = 1u << 5,  // group class 1
    QUEST_FLAG_CLASS_TWO = 1u << 6,  // group class 2
};

// Messages of the entry rows (the subclasses answer 68, 70 and 71).
enum : uint32_t {
    QUEST_ENTRY_UNSELECTED = 64,
    QUEST_ENTRY_SELECTED = 65,
    QUEST_ENTRY_GET_FIRST = 66,  // word 1: u32*
    QUEST_ENTRY_GET_NAME = 67,   // word 1: Array<char16_t>*
    QUEST_ENTRY_GET_ITEM = 68,   // word 1: QuestLogItem*
    QUEST_ENTRY_RENAME = 69,
    QUEST_ENTRY_NAME = 70,   // word 1: EncodedText* (subclass)
    QUEST_ENTRY_ORDER = 71,  // word 1: u32* (subclass)
};
// Children of an entry row and of a task row.
enum : uint32_t {
    QUEST_ENTRY_SELECTION = 0,
    QUEST_ENTRY_TEXT = 1,
    QUEST_TASK_BULLET = 0,
    QUEST_TASK_TEXT = 1,
};
enum : uint32_t {
    QUEST_TASK_SET_DONE = 64,  // word 1: done flag
    QUEST_TASK_SET_TEXT = 65,  // word 1: EncodedText (not empty)
};
constexpr uint32_t QUEST_TASK_NO_BULLET = 0x400;
struct QuestTaskCreate {
    EncodedText text;
    uint32_t done;
};

// Children of the quest page.
enum : uint32_t {
    QUEST_PAGE_TASKS = 0,
    QUEST_PAGE_DESCRIPTION = 1,
    QUEST_PAGE_LOCATION = 2,
};
constexpr uint32_t QUEST_PAGE_GET_ITEM = 64;  // word 1: QuestLogItem*

// Messages of the list (from the window) and its notifications.
enum : uint32_t {
    QUEST_LIST_ADD = 64,            // word 1: QuestLogItem*
    QUEST_LIST_GET_SELECTION = 65,  // word 1: QuestLogItem*
    QUEST_LIST_REMOVE = 66,         // word 1: QuestLogItem*
    QUEST_LIST_SELECT = 67,         // word 1: QuestLogItem*
    QUEST_LIST_NOTIFY_DESELECTED = 6,
    QUEST_LIST_NOTIFY_SELECTED = 7,
};

// Children of the window.
enum : uint32_t {
    QUEST_LOG_ABANDON = 0,
    QUEST_LOG_DIALOG = 1,
    QUEST_LOG_LIST = 3,
    QUEST_LOG_CAPTION = 4,
    QUEST_LOG_CAPTION2 = 5,
    QUEST_LOG_PAGE = 6,
};
constexpr uint32_t QUEST_LOG_WINDOW_ROW = GM_ROW_QUEST;

// One task of a quest's decoded task text.
struct QuestTaskPiece {
    std::u16string text;
    bool done;
};
// Splits a decoded task text at the task tokens "{s}" (open) and "{sc}"
// (completed), matched without regard to case: text before the first token
// is an open task, a brace tag that is no token stays in the text, and a
// trailing token adds nothing.
void QuestParseTasks(const char16_t* text, std::vector<QuestTaskPiece>* out);

// The group of an item: its class (0-3), its key (the group's child id in
// the list) and its header text; false for an item that names no record.
struct QuestGroupKey {
    uint32_t groupClass;
    uint32_t key;
    std::u16string header;  // encoded text with its 0
};
bool QuestListClassify(const QuestLogItem& item, QuestGroupKey* out);
// The entry's child id in its group (quest ids must lie below 0x7FFFFFFF).
uint32_t QuestEntryKey(const QuestLogItem& item);
// Whether a group of this header text is open (new headers start open).
bool QuestGroupIsOpen(const std::u16string& header);
void QuestGroupSetOpen(const std::u16string& header, bool open);
void QuestGroupStateReset();

uint32_t QuestEntryProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestChallengeEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestMissionEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestTaskRow(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestChallengePage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestMissionPage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestEntryGroup(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t QuestLog(FrameMsg* msg, FrWord w, FrWord l);
