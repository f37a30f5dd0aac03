#pragma once
// The template folder list: browses one kind's folders and template files as
// the account client's store keeps them. Entries are a parent entry ".."
// (inside a folder), the folders in the current folder and its templates,
// sorted folders first, usable templates before unusable ones, names in
// natural order ("x9" before "x10"); the current folder's path is shown
// under the list. Item child ids: 2 x folder id (".." is folder 0) and
// 2 x entry id + 1.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    TEMPLATES_LIST_GET_PATH = 64,       // word: out buffer of 260 characters
    TEMPLATES_LIST_GET_SELECTION = 65,  // word: out TemplatesListSelection
    TEMPLATES_LIST_OPEN = 66,           // opens the selected folder or goes up
    TEMPLATES_LIST_REFRESH = 67,        // reads the kind's folder again
    TEMPLATES_LIST_SELECT = 68,         // word: const TemplatesListSelection*
    TEMPLATES_LIST_SET_AGENT = 69,
    TEMPLATES_LIST_SET_KIND = 70,
};

// Notifications to the owner.
enum : uint32_t {
    TEMPLATES_LIST_NOTIFY_CHANGED = 6,   // word: entry id that lost the selection, or 0
    TEMPLATES_LIST_NOTIFY_ACTIVATE = 7,  // word: child id of a double-clicked template
    TEMPLATES_LIST_NOTIFY_SELECTED = 8,  // word: const TemplatesListSelection*
};

// Item messages.
enum : uint32_t {
    TEMPLATES_ITEM_QUERY = 68,  // file item: its unusable flag; folder item: its folder id
    TEMPLATES_ITEM_SET_AGENT = 69,
};

struct TemplatesListSelection {
    uint32_t id;
    uint32_t isFile;
};

// The ".." entry is folder 0.
constexpr uint32_t TEMPLATES_PARENT_FOLDER = 0;

// The tip of a template entry: its summary in tip form, measured against the agent.
struct TemplatesTipData {
    uint32_t entry;
    uint32_t agent;
};
uint32_t TemplatesTip(FrameMsg* msg, FrWord w, FrWord l);

uint32_t TemplatesList(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesFolderItem(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesFileItem(FrameMsg* msg, FrWord w, FrWord l);

// The list's sort rule: nonzero when item frame a comes after b.
uint32_t TemplatesListCompare(FrameId a, FrameId b);
