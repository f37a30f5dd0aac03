#pragma once
// Timed person notices: for two seconds the friend list's and the guild's
// reports about one person gather in an entry keyed by kind (0 went
// offline, 1 came online) and name; when the entry expires one chat line
// names the person with the other names it is known by. The list lives with
// the game UI context; the game view's frame start advances it.

#include <cstdint>

#include "Base/rtl/Array.h"

struct GmPersonEntry {
    GmPersonEntry* prev = nullptr;
    GmPersonEntry* next = nullptr;
    uint32_t kind = 0;
    float timeLeft = 2.0f;
    Array<char16_t> name{ArrayStep{128}};
    Array<char16_t> aliasA{ArrayStep{128}};  // from the friend list
    Array<char16_t> aliasB{ArrayStep{128}};  // from the guild
};

void GmPersonCreate();
void GmPersonDestroy();
void GmPersonClear();
bool GmPersonExists();
// The entry of the kind (below 2) and name (ignoring case), made when new.
GmPersonEntry* GmPersonFindOrAdd(uint32_t kind, const char16_t* name);
uint32_t GmPersonCount();
void GmPersonSetFriendAlias0(const char16_t* alias, const char16_t* name);
void GmPersonSetFriendAlias1(const char16_t* alias, const char16_t* name);
void GmPersonSetGuildAlias0(const char16_t* alias, const char16_t* name);
void GmPersonSetGuildAlias1(const char16_t* alias, const char16_t* name);
// Ages every entry; expired ones post their notice and go.
void GmPersonUpdate(float elapsed);
// The notice's text id for a name and its aliases (empty or null: none):
// 70169 {N, A, B}, 70168 {N, A}, 70170 {N, B} or 70167 {N}.
uint32_t GmPersonNoticeText(const char16_t* name, const char16_t* aliasA, const char16_t* aliasB);

// The view's feeding: a friend change {record, ., status} and a guild member
// change.
void GmPersonFriendChanged(const struct FriendChange* change);
void GmPersonGuildMemberChanged(const struct GuCliMemberChange* change);
