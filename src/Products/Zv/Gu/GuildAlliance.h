#pragma once
// The alliance page of the guild window: the guilds of the player's alliance
// grouped by role (leading guild, members, invited guilds), the leading
// guild's tabard, the buttons for what the player may do with the selected
// guild, the form to invite a guild and the alliance invitations addressed
// to the player's guild.
//
//   CtlQuery64Args5(pages, TextEncodeId(533), 0, GUILD_PAGE_ALLIANCE, GuildAlliance, 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    GUILD_ALLIANCE_LIST = 0,
    GUILD_ALLIANCE_TABARD = 1,
    GUILD_ALLIANCE_INVITES = 2,
    GUILD_ALLIANCE_REMOVE = 3,
    GUILD_ALLIANCE_LEAVE = 4,
    GUILD_ALLIANCE_LEAVE_HALL = 5,
    GUILD_ALLIANCE_CANCEL = 6,
    GUILD_ALLIANCE_TRAVEL = 7,
    GUILD_ALLIANCE_CONFIRM = 8,
};

// What the buttons depend on.
struct GuildAllianceState {
    uint32_t selected;  // guild index, 0 = none
    bool own;           // the selected guild is the player's
    uint32_t kind;      // its entry kind
    uint32_t status;    // its guild status
    bool leads;         // the player leads the alliance
    uint32_t rank;      // the player's rank
    bool pending;       // an operation is in flight
    bool hall;          // the leave-hall button exists
};
struct GuildAllianceButton {
    uint32_t child;
    bool shown, enabled;
};
constexpr uint32_t GUILD_ALLIANCE_BUTTONS = 5;
// The buttons in placing order: travel, leave hall, leave alliance, remove, cancel.
void GuildAllianceButtons(const GuildAllianceState& s,
                          GuildAllianceButton out[GUILD_ALLIANCE_BUTTONS]);
// The invite hint of the invited guilds' category (0: none) and whether the
// form is offered.
uint32_t GuildAllianceInviteHint(bool observing, bool leads, uint32_t ownStatus,
                                 uint32_t ownFaction, bool* allowed);
// The header name of an alliance category: 1 506, 2 505, 3 504, else 100267.
uint32_t GuildAllianceCategoryNameText(uint32_t kind);

uint32_t GuildAlliance(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GuildAllianceCategory(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GuildAllianceMember(FrameMsg* msg, FrWord w, FrWord l);
