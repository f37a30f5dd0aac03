#pragma once
// The help guide "HelpGuide" (window table row 16): groups of links to the
// game wiki's pages that fit what the player is doing (quests and location,
// guilds, the maps and skills met last, the character's professions and
// skill bar, four fixed pages) and a search field that sends a free-text
// query to the wiki. The links open in the user's web browser.
//
//   GmViewWindowSet(view, GM_HELP_GUIDE_ROW, true, 0);   // '/HELP' in chat

#include <cstdint>
#include <string>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_HELP_GUIDE_ROW = GM_ROW_HELP_GUIDE;
constexpr uint32_t GM_HELP_GROUP_TYPES = 6;

// Children of the window.
enum : uint32_t {
    GM_HELP_CHILD_SEARCH = 0,
    GM_HELP_CHILD_EDIT = 1,
    GM_HELP_CHILD_IMAGE = 2,
    GM_HELP_CHILD_VIEW = 3,
};
// Children of the content frame (the groups follow from child id 4).
enum : uint32_t {
    GM_HELP_CONTENT_UPPER = 0,
    GM_HELP_CONTENT_LOWER = 1,
    GM_HELP_CONTENT_HEADING_UPPER = 2,
    GM_HELP_CONTENT_HEADING_LOWER = 3,
};
// Children of a group.
enum : uint32_t {
    GM_HELP_GROUP_HEADER = 0,
    GM_HELP_GROUP_ENTRIES = 1,
};
// Class message of a group: word 1 uint32_t* receiving 1 when it has entries.
constexpr uint32_t GM_HELP_GROUP_HAS_ENTRIES = 64;

uint32_t GmHelpGuide(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmHelpGuideContent(FrameMsg* msg, FrWord w, FrWord l);
// A group of links (create parameter: the group type 0-5).
uint32_t GmHelpGuideGroup(FrameMsg* msg, FrWord w, FrWord l);

// The location kind text of a map type and instance type (0 outpost, 1
// explorable area or mission): 3 (empty) for type 20, 0 where the pair has none.
uint32_t GmHelpGuideLocationKindText(uint32_t mapType, uint32_t instanceType);
// The address the search opens for a typed text (the wiki's start address
// for an empty one).
std::string GmHelpGuideSearchAddress(const char16_t* text);
