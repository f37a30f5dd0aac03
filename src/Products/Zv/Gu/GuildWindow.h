#pragma once
// The guild window "Guild" (window table row 14). Without a guild it lists
// the incoming invitations under how guilds are founded; in a guild it shows
// the guild's name and status line, the guild hall travel button and the
// pages: the roster (members by rank under collapsible headers, the tabard,
// the inline invite forms of officers) and the guest invitations. It owns the
// pending guild operations while it is open and rebuilds itself whenever the
// player's guild changes.
//
//   GmWindowSetProc(GM_GUILD_WINDOW_ROW, GuildWindow);

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Gm/GmRows.h"

constexpr uint32_t GM_GUILD_WINDOW_ROW = GM_ROW_GUILD;

// Events the guild window raises for the game view's travel.
enum : uint32_t {
    GUILD_EVENT_TRAVEL_HALL = 0x10000175,  // word 1: the 16-byte travel key
    GUILD_EVENT_LEAVE_HALL = 0x10000177,
};

// Children of the window: its content (the unguilded page or the navigation).
enum : uint32_t {
    GUILD_CHILD_CONTENT = 0,
    // The navigation.
    GUILD_NAV_TITLE = 0,
    GUILD_NAV_STATUS = 1,
    GUILD_NAV_TRAVEL = 2,
    GUILD_NAV_PAGES = 3,
    // Pages (child ids of the page control).
    GUILD_PAGE_ROSTER = 0,
    GUILD_PAGE_STATUS = 1,
    GUILD_PAGE_INVITATIONS = 2,
    GUILD_PAGE_ALLIANCE = 3,
    // The unguilded page.
    GUILD_UNGUILDED_TITLE = 0,
    GUILD_UNGUILDED_TEXT = 1,
    GUILD_UNGUILDED_MEMBER_INVITES = 2,
    GUILD_UNGUILDED_GUEST_INVITES = 3,
    // The roster: the categories (child id = rank) and the tabard.
    GUILD_ROSTER_TABARD = 100,
    // A member category.
    GUILD_CATEGORY_HEADER = 0,
    GUILD_CATEGORY_FORM = 1,
    GUILD_CATEGORY_ROWS = 2,  // its children: one row per member, child id = member id
    GUILD_CATEGORY_HINT = 3,
    // An invitation list.
    GUILD_INVITES_HEADER = 0,
    GUILD_INVITES_ROWS = 1,  // child id = invitation index
    GUILD_INVITES_ACCEPT = 2,
    GUILD_INVITES_DECLINE = 3,
    // The invite form.
    GUILD_INVITE_BUTTON = 0,
    GUILD_INVITE_EDIT = 1,
    GUILD_INVITE_GOLD = 2,
    GUILD_INVITE_SHORT_BOX = 3,
    GUILD_INVITE_CONFIRM_BOX = 4,
};

uint32_t GuildWindow(FrameMsg* msg, FrWord w, FrWord l);
// The list of the invitations of one kind (create parameter: 0 alliance,
// 1 guest, 2 membership) with Accept and Decline.
uint32_t GuildInvitationList(FrameMsg* msg, FrWord w, FrWord l);
// The inline invite form (create parameter: 0 a guild to the alliance,
// 1 a member, 2 a guest).
uint32_t GuildInviteEdit(FrameMsg* msg, FrWord w, FrWord l);

// Whether guild hall travel is offered on the current map.
bool GuildTravelAllowed();
// Whether the player stands in the own guild's hall.
bool GuildInOwnHall();
// The time a guest invitation has left (8 hours from its sending): whole
// started hours while an hour or more is left, else minutes.
void GuildInvitationTimeLeft(uint32_t ageMinutes, uint32_t receiptMs, uint32_t nowMs,
                             uint32_t* hours, uint32_t* minutes);

struct GuildInviteKindRow {
    uint32_t cost;
    uint32_t shortText;
    uint32_t maxLength;
    uint32_t op;
    uint32_t confirmText;
};
const GuildInviteKindRow& GuildInviteKind(uint32_t kind);

// A confirmation box (create parameter: the prompt text): OK notifies the
// parent with code 11, Cancel with code 9; either button closes the box.
enum : uint32_t { GUILD_CONFIRM_NOTIFY_CANCEL = 9, GUILD_CONFIRM_NOTIFY_OK = 11 };
uint32_t GuildConfirmBox(FrameMsg* msg, FrWord w, FrWord l);
