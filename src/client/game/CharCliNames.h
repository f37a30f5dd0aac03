#pragma once
// Names the character client hands to the interface: players' display names
// as encoded texts, the search of a player by name, the players' rank rows,
// the account name record and the request that renames the account.

#include <cstdint>

// A player's display name as an encoded text (a literal segment: 3, the
// characters with '[', ']' and '\' escaped by '\', 1, 0); null when the
// player or the name is unknown. The text stays valid until the player's
// name is asked for again.
const char16_t* CharCliPlayerGetName(uint32_t playerId);
// The player whose name this is (case of A-Z ignored), 0 when none.
uint32_t CharCliPlayerFindNameString(const char16_t* name);

constexpr uint32_t CHAR_RANK_ROW_WORDS = 2;
void CharCliPlayerSetRankRow(uint32_t playerId, const uint32_t words[CHAR_RANK_ROW_WORDS]);
// The player's rank row (word 1 below 2: the name shows in its light
// colour), null when none.
const uint32_t* CharCliPlayerGetRankRow(uint32_t playerId);

// The account record: the name (its first word points to it), then the six
// values of the account message.
constexpr uint32_t CHAR_ACCOUNT_NAME_MAX = 122;  // characters with the terminator
struct CharCliNameRecord {
    const char16_t* name;
    uint32_t values[6];
    char16_t text[CHAR_ACCOUNT_NAME_MAX];
};
enum : uint32_t {
    CHAR_EVENT_ACCOUNT = 0x1000002A,         // {record}
    CHAR_EVENT_ACCOUNT_NAME = 0x1000002B,    // {record}
    CHAR_EVENT_ACCOUNT_VALUES = 0x1000002C,  // {record}
};
// The account message: makes the record (once) and broadcasts it.
void CharCliNameRecordSetAccount(const char16_t* name, const uint32_t values[6]);
// A later values or name message; ignored (logged) before the record exists.
void CharCliNameRecordSetValues(const uint32_t values[6]);
void CharCliNameRecordSetName(const char16_t* name);
const CharCliNameRecord* CharCliGetNameRecord();

// Sends message 85 {word, name in 122 characters} unless there is no
// controlled character or it may not act; 1 when sent.
uint32_t CharCliAccountNameSet(uint32_t word, const char16_t* name);

// Whether the player's own name is shown without its guild tag.
void CharCliSetOwnNameFlag(uint32_t on);
uint32_t CharCliOwnNameFlag();

void CharCliNamesShutdown();
