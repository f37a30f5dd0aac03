#pragma once
// One row of the guild roster: the member's character name, a status text or
// the time since the member was last online, and a menu of what the player's
// rank allows on this member. Actions that change the guild ask first and
// then run as guild operations.
//
//   FrCreate(rows, 0, member->id, GuildMember, reinterpret_cast<FrWord>(&member), nullptr);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

struct GuCliMember;

constexpr uint32_t GUILD_OP_WHISPER = 19;

// Class messages of a row (from its member category).
enum : uint32_t {
    GUILD_MEMBER_DESELECTED = 64,
    GUILD_MEMBER_SELECTED = 65,
    GUILD_MEMBER_GET_STATUS = 66,  // word 1: address for the status last shown
    GUILD_MEMBER_UPDATE = 67,      // word 1: the member record
    GUILD_MEMBER_TICK = 68,        // word 1: now in ms
};
// Children of a row.
enum : uint32_t {
    GUILD_MEMBER_MENU = 0,
    GUILD_MEMBER_NAME = 1,
    GUILD_MEMBER_STATUS = 2,
    GUILD_MEMBER_CONFIRM = 3,
    GUILD_MEMBER_HIGHLIGHT = 4,  // under the texts: selection and hover
};
// Notifications of a row to its list: a press of the first button, a double click.
enum : uint32_t {
    GUILD_MEMBER_NOTIFY_PRESS = 7,
    GUILD_MEMBER_NOTIFY_DOUBLE = 8,
};

struct GuildMemberMenuItem {
    uint32_t group;  // 0 whisper, 1 guest, 2 rank changes, 3 leaving
    uint32_t op;
    uint32_t text;
    bool enabled;
    bool operator==(const GuildMemberMenuItem&) const = default;
};

// What the player sees about the guild when the menu opens.
struct GuildMemberMenuContext {
    uint32_t playerRank;
    bool ownRow;
    bool leadsAllianceOfSeveral;  // leads an alliance that holds another guild
    uint32_t fullMembers;         // members of ranks 3 to 5
};

constexpr uint32_t GUILD_MEMBER_MENU_MAX = 8;
// The items of a member's action menu in order; returns their count.
uint32_t GuildMemberMenu(const GuCliMember* m, const GuildMemberMenuContext& c,
                         GuildMemberMenuItem* out);
// Whether the menu button of a member is enabled for a player of that rank.
bool GuildMemberMenuEnabled(const GuCliMember* m, uint32_t playerRank, bool ownRow);
// The text of a member status: 0 493, 1 494, 2 492, 3 491, else 100267.
uint32_t GuildMemberStatusText(uint32_t status);
// The confirmation text of an operation (0 when it starts at once).
uint32_t GuildMemberConfirmText(uint32_t op);

uint32_t GuildMember(FrameMsg* msg, FrWord w, FrWord l);
// The member tip (create parameter: the member id): names, join date, note and status.
uint32_t GuildMemberTip(FrameMsg* msg, FrWord w, FrWord l);
// Children of the member tip.
enum : uint32_t {
    GUILD_MEMBER_TIP_NAME = 0,
    GUILD_MEMBER_TIP_MEMBER_NAME = 1,
    GUILD_MEMBER_TIP_NOTE = 4,
    GUILD_MEMBER_TIP_STATUS = 5,
};
