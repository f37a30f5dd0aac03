#pragma once
// The template manager (row "TempltManage"): the skill and the equipment
// templates on two tabbed pages, each with a folder list, a Delete and a
// Rename button, a folder button and a refresh. Deleting asks nothing;
// renaming never overwrites; each outcome is a chat line.

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t TEMPLATES_MANAGE_ROW = GM_ROW_TEMPLATE_MANAGE;

// Children of a page.
enum : uint32_t {
    TEMPLATES_PAGE_CLOSE = 0,
    TEMPLATES_PAGE_DELETE = 1,
    TEMPLATES_PAGE_FOLDER = 2,
    TEMPLATES_PAGE_REFRESH = 3,
    TEMPLATES_PAGE_RENAME = 4,
    TEMPLATES_PAGE_LIST = 5,
    TEMPLATES_PAGE_RENAME_DLG = 6,
};

// Children of the rename dialog.
enum : uint32_t {
    TEMPLATES_RENAME_CANCEL = 0,
    TEMPLATES_RENAME_OK = 1,
    TEMPLATES_RENAME_FIELD = 2,
    TEMPLATES_RENAME_LABEL = 3,
};

// The create argument is the kind (2: no preference, the skills page).
uint32_t TemplatesManage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesManagePage(FrameMsg* msg, FrWord w, FrWord l);
uint32_t TemplatesRename(FrameMsg* msg, FrWord w, FrWord l);
