#pragma once
// A list of records grouped under collapsible category frames: it creates a
// category the first time a record of its key arrives, routes additions,
// removals and updates to it, moves a record whose key changed, drops a
// category that became empty (unless it is kept) and keeps one selection
// across all categories. The base list groups alliance entries by kind
// (3, 2, 1); the member list groups members by rank (5, 4, 3, 1, 2, others).
//
//   GuildCategoryListCreate c{GUILD_LIST_MEMBER, MyCategoryProc};
//   FrameId list = FrCreate(page, 0, 0, GuildCategoryList, reinterpret_cast<FrWord>(&c),
//   u"Members"); FrSendMsg(list, GUILD_MLIST_ADD, reinterpret_cast<FrWord>(member), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t { GUILD_LIST_BASE = 0, GUILD_LIST_MEMBER = 1 };

struct GuildCategoryListCreate {
    uint32_t variant;
    FrameProc categoryProc;  // created with child id = key and create parameter {key, key}
};

// Messages of the base list (records: GuCliAllianceEntry).
enum : uint32_t {
    GUILD_LIST_ADD = 64,
    GUILD_LIST_REMOVE = 65,  // word 1: row id
    GUILD_LIST_UPDATE = 66,
    GUILD_LIST_CLEAR = 67,
    GUILD_LIST_KEEP_EMPTY = 68,    // word 1: flag
    GUILD_LIST_SELECT_FIRST = 69,  // word 1: address for the row id
};
// Messages of the member list (records: GuCliMember).
enum : uint32_t {
    GUILD_MLIST_ADD = 64,
    GUILD_MLIST_ADD_QUIET = 65,
    GUILD_MLIST_REFRESH = 66,
    GUILD_MLIST_REMOVE = 67,  // word 1: member id
    GUILD_MLIST_UPDATE = 68,
    GUILD_MLIST_CLEAR = 69,
    GUILD_MLIST_KEEP_EMPTY = 70,
    GUILD_MLIST_SELECT_FIRST = 71,
    GUILD_MLIST_TICK = 72,  // word 1: now in ms
};

// What a category answers, per variant. Out words go through word 2 (found
// flags, the empty flag, the first row's id); the record or row id is word 1.
struct GuildCategoryMsgs {
    uint32_t add, addQuiet, isEmpty, remove, update, selectFirst, clearSelection, refresh, tick;
};
const GuildCategoryMsgs& GuildCategoryListMsgs(uint32_t variant);

// Notifications of a category to the list (carried up by the frame list and
// the view) and of the list to its owner. A category also notifies 7 to its
// frame list to become the selected item.
enum : uint32_t {
    GUILD_CATEGORY_NOTIFY_DOUBLE = 8,  // word 1: row id
    GUILD_CATEGORY_NOTIFY_SELECT = 9,  // word 1: row id
    GUILD_LIST_NOTIFY_ACTIVATED = 6,
    GUILD_LIST_NOTIFY_SELECTION = 7,  // word 1: row id, 0 when cleared
};
// The list's child 0: a scrolling view whose content is a selecting frame
// list of the categories (child id = key, user word = sort key). Categories
// measure themselves; the view scrolls by wheel and bar.
enum : uint32_t { GUILD_LIST_VIEW = 0 };
// The frame list that holds the categories.
FrameId GuildCategoryListGetCategories(FrameId list);

// The sort key of a category (smaller goes first).
uint32_t GuildCategoryListSortKey(uint32_t variant, uint32_t key);

uint32_t GuildCategoryList(FrameMsg* msg, FrWord w, FrWord l);
