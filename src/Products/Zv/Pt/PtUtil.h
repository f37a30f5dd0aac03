#pragma once
// Party queries shared by every party window: the current map's party rules,
// party sizes, the party-search categories, the party events and the packed
// id pair that names a hero by its owner and its agent.

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

constexpr uint32_t PT_SEARCH_CATEGORY_END = 5;

// a in the high half, b in the low half; both must be below 65535.
uint32_t PtPackIds(uint32_t a, uint32_t b);
void PtUnpackIds(uint32_t packed, uint32_t* a, uint32_t* b);

uint32_t PtMapShowsRoster();
// 1 when the agent may be invited: a player (its number, also written
// through `playerNumber` when given) outside the own party and its sent
// invitations, or a henchman-capable agent not in the own party.
uint32_t PtAgentCanJoin(uint32_t agentId, uint32_t* playerNumber);
// 1 when the character client lists the agent among the available henchmen.
uint32_t AvIsHenchmanAgent(uint32_t agentId);
// 1 when the account plays in territory 2.
uint32_t PtTerritoryIsTwo();
uint32_t PtMapHasStartButton();
uint32_t PtMapGetPartyLimit();
uint32_t PtMapIsType4Or15();

// A match team's label: its name as a literal text, numbered (text 2655) when
// the team has a number. Null for a name that no text can carry (logged).
const char16_t* PtTeamGetLabel(uint32_t teamId);
// The name of the party's first player ("" when the party is unknown or empty).
const char16_t* PtPartyGetLeaderName(uint32_t partyId);
uint32_t PtPartyGetSize(uint32_t partyId);
uint32_t PtPartyGetSizeNoHenchmen(uint32_t partyId);

uint32_t PtSearchCategoryAt(uint32_t position);
uint32_t PtSearchCategoryGetText(uint32_t category);

uint32_t PtIsPartyEvent(uint32_t msgId);
void PtSubscribePartyEvents(FrameId frame);

// Style word of a member row's status bar.
uint32_t PtStatusBarStyle(FrameId row);

// The profession label with level of a member ("W/Mo20"); professions
// outside the table count as none, a negative level shows none.
EncodedText PtProfessionLabel(uint32_t primary, uint32_t secondary, int32_t level);
