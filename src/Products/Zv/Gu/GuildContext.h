#pragma once
// What every guild window shares: the guild UI context (the page last shown
// and the collapsed categories, kept while the game's UI context lives) and
// the pending guild operations of the open guild window, which tell the
// player the outcome of each: a chat line on success, a message box with the
// reason on failure.
//
//   GuildTransactionCreate();                           // guild window opens
//   uint32_t id = GuildTransactionStart(GUILD_OP_KICK_MEMBER, uintptr_t(name), name);
//   GuildTransactionComplete(id, error);                // event 0x100000dc
//   GuildTransactionDestroy();                          // the window closes

#include <cstdint>

#include "Engine/frame/EncodedText.h"

struct GuildContext {
    uint32_t page;               // child id of the guild window's last page
    uint32_t collapsedAlliance;  // bit (key & 31): that alliance category is collapsed
    uint32_t collapsedMembers;   // bit (rank & 31): that member category is collapsed
};

// A second context is fatal; destroy is safe without one; reset and get
// assert that it exists.
void GuildContextCreate();
void GuildContextDestroy();
void GuildContextReset();
GuildContext* GuildContextGet();
bool GuildContextExists();

enum GuildOp : uint32_t {
    GUILD_OP_DEMOTE_OFFICER = 1,
    GUILD_OP_TRANSFER_LEADERSHIP,
    GUILD_OP_DISBAND,
    GUILD_OP_ACCEPT_ALLIANCE_INVITE,
    GUILD_OP_ACCEPT_GUILD_INVITE,
    GUILD_OP_INVITE_GUILD_TO_ALLIANCE,
    GUILD_OP_DECLINE_ALLIANCE_INVITE,
    GUILD_OP_DECLINE_GUILD_INVITE,
    GUILD_OP_INVITE_MEMBER,
    GUILD_OP_INVITE_GUEST,
    GUILD_OP_CANCEL_MEMBER_INVITE,
    GUILD_OP_REMOVE_GUILD_FROM_ALLIANCE,
    GUILD_OP_KICK_MEMBER,
    GUILD_OP_LEAVE_ALLIANCE,
    GUILD_OP_LEAVE_GUILD,
    GUILD_OP_PROMOTE_TO_OFFICER,
    GUILD_OP_CANCEL_ALLIANCE_INVITE,
    GUILD_OP_REMOVE_GUEST,
    GUILD_OP_COUNT = GUILD_OP_REMOVE_GUEST,
};

constexpr uint32_t GUILD_TRANSACTION_NAME_CHARS = 32;  // 31 and the terminator
constexpr uint32_t GUILD_CHAT_CHANNEL = 10;
constexpr uint32_t GUILD_ACCEPT_SOUND_FILE = 0x10211EB;

struct GuildTransactionRec {
    uint32_t op;
    uint32_t id;
    char16_t name[GUILD_TRANSACTION_NAME_CHARS];
};

// Where the outcomes go; null members (and null hooks) use the chat log
// (CommCliPostMessage), a message box under the root and the UI sound.
struct GuildReportHooks {
    void (*chat)(uint32_t channel, EncodedText text);
    void (*failure)(EncodedText text);
    void (*sound)(uint32_t fileId);
};
void GuildTransactionSetReportHooks(const GuildReportHooks* hooks);

// A second table is fatal; destroy drops every pending record.
void GuildTransactionCreate();
void GuildTransactionDestroy();
bool GuildTransactionExists();
// Sends the op's guild request with a fresh id; the argument is a name's
// address (ops 1, 2, 6, 9-11, 13, 16-18), an index (4, 5, 7, 8, 12) or 0
// (3, 14, 15); name (may be null) is kept, cut to 31 characters, for the
// result texts. The id, or 0 when the guild client refused at once (its
// failure is already reported).
uint32_t GuildTransactionStart(uint32_t op, uintptr_t argument, const char16_t* name);
// The guild client's result {id, error}: reports it and drops the record;
// an unknown id is ignored.
void GuildTransactionComplete(uint32_t id, uint32_t error);
// The pending record of an id, or null.
const GuildTransactionRec* GuildTransactionFind(uint32_t id);
uint32_t GuildTransactionPendingCount();

// The op's texts: the chat line of success and its name (for the generic failure).
uint32_t GuildOpSuccessText(uint32_t op);
uint32_t GuildOpNameText(uint32_t op);
// The failure text of an op and error code: the op's own text, 71292 for
// error 11, 0 for the generic text 617.
uint32_t GuildOpFailureText(uint32_t op, uint32_t error);
