#pragma once
// The account client: the account's features (bought and used counts by
// feature kind), the row of the account constants it offers, and the
// account's unlocks (skills and PvP upgrades) as bit sets. Filled by the
// AcctCliSet*/AcctCliOn* calls, which broadcast the account events.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "client/game/AcctCliTemplate.h"  // the account's template store

enum : uint32_t {
    ACCT_EVENT_CHANGED = 0x10000001,         // account data changed
    ACCT_EVENT_UNLOCKS = 0x100000bd,         // PvP unlocks changed
    ACCT_EVENT_SKILL_UNLOCKED = 0x100000c0,  // skill id
    ACCT_EVENT_SKILLS = 0x100000c1,          // skill unlocks changed
    ACCT_EVENT_UNLOCKS_LOADED = 0x100000f9,
};

constexpr uint32_t ACCT_OFFER_ROW_NONE = 10;
// Unlock sets from the server are cut to this many bytes (bits / 8).
constexpr uint32_t ACCT_UNLOCK_BYTES_MAX = 1024;

struct AcctCliBitWords {
    const uint32_t* words;
    uint32_t count;
};

void AcctCliShutdown();

// ---- Features -----------------------------------------------------------------------

void AcctCliSetFeature(uint32_t kind, uint32_t total, uint32_t used);
uint32_t AcctCliGetFeatureTotal(uint32_t kind);      // 0 when absent
uint32_t AcctCliGetFeatureRemaining(uint32_t kind);  // total minus used, 0 when absent

void AcctCliSetOfferRow(uint32_t row);
uint32_t AcctCliGetOfferRow();

// ---- Unlocks -----------------------------------------------------------------------

// The account's unlocked skills as the server sends them (bytes, bit n = skill n).
void AcctCliSetUnlockedSkills(const uint8_t* bytes, uint32_t size);
// One more skill unlocked (skill id below the skill count).
void AcctCliOnSkillUnlocked(uint32_t skillId);
void AcctCliGetUnlockedSkills(AcctCliBitWords* out);
uint32_t AcctCliIsSkillUnlocked(uint32_t skillId);

// The unlocked PvP upgrades; the first arrival of the lists marks them loaded.
void AcctCliSetUnlockBits(const uint8_t* bytes, uint32_t size);
const BitArray* AcctCliGetUnlockBits();
uint32_t AcctCliUnlocksLoaded();
