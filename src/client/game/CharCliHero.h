#pragma once
// The character client's heroes beyond their records: the hero pool, the
// party requests, hero skills and flags, mercenaries and the henchmen that
// can be hired on the current map.

#include <cstdint>

constexpr uint32_t CHAR_HERO_ID_LAST = 37;  // hero ids run 1-37
enum : uint32_t {
    CHAR_EVENT_HENCHMAN_AVAILABLE = 0x10000036,  // {agent}
    CHAR_EVENT_HENCHMAN_GONE = 0x10000037,       // {agent}
    // The active-hero events carry the address of the record (word 0 the hero
    // id, word 1 its agent).
    CHAR_EVENT_HERO_ACTIVE = 0x10000038,
    CHAR_EVENT_HERO_POOL_ADDED = 0x10000039,  // {hero id}
    CHAR_EVENT_HERO_CHANGED = 0x1000003a,
    CHAR_EVENT_HERO_LEFT = 0x1000003b,  // the record as it was
    CHAR_EVENT_HERO_DATA = 0x1000003c,  // {hero id}
    CHAR_EVENT_HERO_TARGET = 0x1000003f,
};

struct CharCliActiveHero;
// The server's hero reports: a hero came into play or its record changed
// (0x1000003a, and 0x1000003f when its target changed), a hero left play, a
// pool record arrived. Hero ids outside 1-37 are logged and ignored.
void CharCliHeroOnActive(const CharCliActiveHero* hero);
void CharCliHeroOnLeft(uint32_t heroId);
void CharCliHeroPoolSet(uint32_t heroId, const uint32_t* words);

// The next 120-byte pool record (CharCliHeroGetData) in hero-id order, null at
// the end; the cursor starts at 0. Words: 0 hero id, 1 active agent, 2 level,
// 3 primary and 4 secondary profession, 8 flags (bit 0 marked).
const uint32_t* CharCliHeroEnumPool(uint32_t* cursor);
uint32_t CharCliHeroIsFlagged(uint32_t heroId);
uint32_t CharCliHeroGetActiveCount();
void CharCliHeroSetLimit(uint32_t limit);
uint32_t CharCliHeroGetLimit();

// Outpost-only party requests; 1 when sent.
uint32_t CharCliHeroAddToParty(uint32_t heroId);     // 36, hero 1-37
uint32_t CharCliHeroKickFromParty(uint32_t heroId);  // 37, hero 1-38 (38: leave)

// Orders for a hero's bar slot, sent only in an explorable instance (type 1).
uint32_t CharCliHeroUseSkill(uint32_t agentId, uint32_t slot, uint32_t targetId);  // 0x21
uint32_t CharCliHeroCancelSkill(uint32_t agentId, uint32_t slot);                  // 0x22

struct CharCliFlagPoint {
    float x, y;  // +infinity, +infinity: no flag
    uint32_t plane;
};
uint32_t CharCliFlagHero(uint32_t agentId, const CharCliFlagPoint* point);  // 31
uint32_t CharCliFlagAll(const CharCliFlagPoint* point);                     // 32

// Mercenaries: the hero takes the controlled character's look (0x25, 0x5C).
constexpr uint32_t CHAR_MERCENARY_CHATTERS = 14;
uint32_t CharCliMercenarySet(uint32_t heroId, uint32_t chatter);
void CharCliMercenaryClear(uint32_t heroId);
// The appearance word stored for a mercenary; 0 when none.
uint32_t CharCliMercenaryGetAppearance(uint32_t heroId);

// Henchmen of the current map.
void CharCliHenchmanSetAvailable(uint32_t agentId, uint32_t available);
uint32_t CharCliHenchmanEnumAvailable(uint32_t* cursor);  // 0 at the end

void CharCliHeroShutdown();

// Events of this module (0x10000000 + N).
enum : uint32_t {
    CHAR_EVENT_HERO_DATA2 = 0x1000003d,  // {hero id}: more of its data changed
    CHAR_EVENT_PET_DATA = 0x10000049,    // {agent id}: pet data changed
};
