#pragma once
// The guild panes of the vendor window: the registrar (kind 8), the guild
// services (kind 5) and the faction donation (kind 6). Each is created by the
// vendor window with the VnOpenRecord of its kind and raises VN_NOTIFY_CLOSE
// to close the window.
#include <cstdint>

#include "Engine/frame/FrMsg.h"

// ---- Registrar -------------------------------------------------------------------------

enum : uint32_t {
    VN_REG_BTN_REGISTER = 0,
    VN_REG_BTN_LEAVE = 1,
    VN_REG_ENTRY = 2,  // the name entry panel
    VN_REG_TXT_GUILD = 3,
    VN_REG_GOLD = 4,
    VN_REG_MSG_BOX = 5,
};
// Children of the name entry panel.
enum : uint32_t {
    VN_REG_ENTRY_NAME = 0,
    VN_REG_ENTRY_TAG = 1,
    VN_REG_ENTRY_NAME_LABEL = 2,
    VN_REG_ENTRY_TAG_LABEL = 3,
};
// Messages of the entry panel: 64 name, 65 tag (word 1 the buffer's size in
// characters, word 2 the buffer), 66 validity (word 2 a u32 receiving 1 or 0).
enum : uint32_t {
    VN_REG_ENTRY_GET_NAME = 64,
    VN_REG_ENTRY_GET_TAG = 65,
    VN_REG_ENTRY_GET_VALID = 66,
};
constexpr uint32_t VN_REG_NAME_CHARS = 32;
constexpr uint32_t VN_REG_TAG_CHARS = 5;
// The pane's form: 1 already in a guild, 2 registration.
constexpr uint32_t VN_REG_GET_FORM = 67;
uint32_t VnGuildRegister(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildRegisterEntry(FrameMsg* msg, FrWord w, FrWord l);

// ---- Guild services --------------------------------------------------------------------

enum : uint32_t {
    VN_SVC_TXT_HELP = 0,
    VN_SVC_BTN_BUY = 1,
    VN_SVC_BTN_LEAVE = 2,
    VN_SVC_LIST = 3,
    VN_SVC_DETAIL = 4,
    VN_SVC_MSG_BOX = 5,
};
// Pane messages: select a service (word 1), the selected service (15 =
// none), the owned set, the tip text of the buy button (0 = none) with the
// missing gold through word 1 (a u32*).
enum : uint32_t {
    VN_SVC_SELECT = 64,
    VN_SVC_GET_SELECTED = 65,
    VN_SVC_GET_OWNED = 66,
    VN_SVC_GET_TIP = 67,
};
// Tile children and messages.
enum : uint32_t {
    VN_TILE_IMAGE = 0,
    VN_TILE_OWNED = 1,
    VN_TILE_NAME = 2,
    VN_TILE_DESCRIPTION = 3,
    VN_TILE_GOLD = 4,
    VN_TILE_HIGHLIGHT = 5,
};
enum : uint32_t {
    VN_TILE_DESELECT = 64,
    VN_TILE_SELECT = 65,
    VN_TILE_SET_OWNED = 66,
    VN_TILE_SET_SERVICE = 67,
    VN_TILE_GET_SERVICE = 68,
};
constexpr uint32_t VN_TILE_STYLE_DETAIL = 0x400;
uint32_t VnGuildAddService(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildServiceTile(FrameMsg* msg, FrWord w, FrWord l);

// ---- Faction donation ------------------------------------------------------------------

enum : uint32_t {
    VN_FAC_TXT_STATUS = 0,
    VN_FAC_TXT_INFO = 1,
    VN_FAC_BTN_DONATE = 2,
    VN_FAC_BTN_LEAVE = 3,
    VN_FAC_CONFIRM = 4,
    VN_FAC_MSG_BOX = 5,
};
enum : uint32_t {
    VN_FAC_CONFIRM_LABEL = 0,
    VN_FAC_CONFIRM_PROMPT = 1,
    VN_FAC_CONFIRM_ENTRY = 2,
};
// Pane messages: the status text id shown; 1 while a donation waits.
enum : uint32_t {
    VN_FAC_GET_STATUS = 64,
    VN_FAC_IS_PENDING = 65,
    VN_FAC_UPDATE = 66,
};
// Confirmation panel messages: 64 the match flag through word 2 (a u32*),
// 65 the expected name (word 1).
enum : uint32_t {
    VN_FAC_CONFIRM_GET_MATCH = 64,
    VN_FAC_CONFIRM_SET_NAME = 65,
};
constexpr uint32_t VN_FAC_NAME_CHARS = 20;
uint32_t VnGuildAdjustFaction(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildFactionConfirm(FrameMsg* msg, FrWord w, FrWord l);

// ---- Tabard designer and its pickers ---------------------------------------------------

enum : uint32_t {
    VN_TABARD_TXT_HELP = 0,
    VN_TABARD_DOLL = 1,
    VN_TABARD_COLOR = 2,
    VN_TABARD_EMBLEM = 3,
    VN_TABARD_PATTERN = 4,
    VN_TABARD_BTN_ZOOM = 5,
    VN_TABARD_BTN_ACCEPT = 6,
    VN_TABARD_BTN_RANDOM = 7,
    VN_TABARD_BTN_CANCEL = 8,
    VN_TABARD_GOLD = 9,
};
// Pane messages: the form (1 without a guild, 2 with one); the design into
// a GuildCape given by word 1.
enum : uint32_t {
    VN_TABARD_GET_FORM = 67,
    VN_TABARD_GET_DESIGN = 68,
};
// The pickers' shared messages: 64 random, 65 write their words into the
// GuildCape of word 2, 66 take them from the GuildCape of word 1; each
// raises notification 6 on a change. Their create parameter is the address
// of the guild's GuildCape, or null.
enum : uint32_t {
    VN_PICKER_RANDOM = 64,
    VN_PICKER_WRITE = 65,
    VN_PICKER_READ = 66,
};
// Colour picker children.
enum : uint32_t {
    VN_COLOR_BTN_BACKGROUND = 0,
    VN_COLOR_BTN_EMBLEM = 1,
    VN_COLOR_BTN_PATTERN = 2,
    VN_COLOR_SLIDER = 3,
    VN_COLOR_SWATCHES = 4,
};
constexpr uint32_t VN_EMBLEM_LIST = 0;
uint32_t VnGuildTabard(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildTabardColor(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildTabardPattern(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildTabardEmblem(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnGuildTabardEmblemSwatch(FrameMsg* msg, FrWord w, FrWord l);
// The art of the designer's and the pattern picker's buttons, pushed with a
// style word: a cell of the tabard button strip (VnTabardButtonCell).
//   FrPushHandler(button, VnTabardButtonArt, 8);
uint32_t VnTabardButtonArt(FrameMsg* msg, FrWord w, FrWord l);

// ---- Account name --------------------------------------------------------------------

enum : uint32_t {
    VN_ACCT_TXT_HELP = 0,
    VN_ACCT_LIST = 1,
    VN_ACCT_BTN_LEAVE = 2,
    VN_ACCT_BTN_SET = 3,
    VN_ACCT_CONFIRM = 4,
    VN_ACCT_MSG_BOX = 5,
};
// Confirmation dialog children.
enum : uint32_t {
    VN_ACCT_CONFIRM_PROMPT = 0,
    VN_ACCT_CONFIRM_EDIT = 1,
    VN_ACCT_CONFIRM_SET = 2,
    VN_ACCT_CONFIRM_CANCEL = 3,
};
// Pane message: the selected name into word 1 (a char16_t[21]); entry
// message 66 copies its name the same way.
constexpr uint32_t VN_ACCT_GET_SELECTED = 64;
constexpr uint32_t VN_ACCT_ENTRY_GET_NAME = 66;
constexpr uint32_t VN_ACCT_NAME_CHARS = 20;
uint32_t VnAcctNameSet(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnAcctNameEntry(FrameMsg* msg, FrWord w, FrWord l);
uint32_t VnAcctNameConfirm(FrameMsg* msg, FrWord w, FrWord l);
