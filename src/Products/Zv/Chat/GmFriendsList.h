#pragma once
// The friends list window "Friends" (window table row 13): the player's own
// name and online status, and the friend client's records in five
// collapsible groups (online friends, offline friends, ignored players and
// two local lists). The friends and ignore groups carry a field that adds a
// name; a double click on an entry of the friends groups asks the chat window
// for a private conversation. The window follows the friend events.
//
//   GmWindowSetProc(GM_FRIENDS_WINDOW_ROW, GmFriendsList);

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

struct FriendRecord;

constexpr uint32_t GM_FRIENDS_WINDOW_ROW = GM_ROW_FRIENDS;
constexpr uint32_t GM_FRIENDS_GROUPS = 5;
constexpr uint32_t GM_FRIENDS_GROUP_NONE = 5;
constexpr uint32_t GM_FRIENDS_EVENT_WHISPER = 0x1000008F;  // word 1: const char16_t* character name
constexpr uint32_t GM_FRIENDS_MAX_FRIENDS = 50;
constexpr uint32_t GM_FRIENDS_MAX_IGNORED = 10;

// Children: the window's list frame (while logged in to the auth server, else
// the re-authentication panel), in the list the status header and the groups.
enum : uint32_t {
    GM_FRIENDS_CHILD_LIST = 0,
    GM_FRIENDS_CHILD_REAUTH = 1,
    GM_FRIENDS_CHILD_STATUS = 1,
    GM_FRIENDS_CHILD_GROUP0 = 2,  // groups 0-4 are children 2-6
    GM_FRIENDS_STATUS_NAME = 0,
    GM_FRIENDS_STATUS_LABEL = 1,
    GM_FRIENDS_STATUS_LIST = 2,
    GM_FRIENDS_GROUP_ADD_FRIEND = 1,
    GM_FRIENDS_GROUP_ADD_IGNORE = 2,
    GM_FRIENDS_GROUP_ENTRIES = 3,  // its children: one entry per record, child id = friend id
    GM_FRIENDS_GROUP_HEADER = 4,
    GM_FRIENDS_ENTRY_NAME = 1,
    GM_FRIENDS_ENTRY_SUBTITLE = 2,
};

// The platform event after which the window chooses its child again.
constexpr uint32_t GM_FRIENDS_PLATFORM_AUTH = 43;

uint32_t GmFriendsList(FrameMsg* msg, FrWord w, FrWord l);

// Whether the client is logged in to the auth server, as the window asks it
// (null: the auth client's own answer; tests give their own).
void GmFriendsSetLoggedInQuery(uint32_t (*query)());

// The group a record shows in: 0 online friends, 1 offline friends, 2
// ignored, 3 and 4 the local lists, 5 not shown.
uint32_t GmFriendsGroupOf(const FriendRecord* record);
// True when a's display name sorts after b's (A-Z without case); a missing
// record is never after.
bool GmFriendsCompareNames(const FriendRecord* a, const FriendRecord* b);
// The own status an item 0-3 of the status list stands for.
uint32_t GmFriendsStatusOfItem(uint32_t item);
// Adds a typed name from a group's field: the name normalised by the player
// name rules; a record of that name changes its type, else a record is added.
// False when nothing is left of the name.
bool GmFriendsAddByName(const char16_t* typed, uint32_t group);
