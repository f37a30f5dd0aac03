#pragma once
// The automated tournament window's shared state and texts: the context that
// remembers the round the player last looked at in each tournament (it lives
// with the in-game UI context: created, reset and destroyed with it), the
// texts and phases made from tournament and party records, and the party
// order of a round's list (plain, or opposing pairs first).
//
//   AtnContextCreate();                        // with the in-game UI context
//   AtnContextSetRound(id, 3);                 // the player looked at round 3
//   uint32_t r = AtnContextGetRound(id);       // 3 until the context resets
//   AtnContextDestroy();

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/EncodedText.h"
#include "client/game/MsCliTourn.h"

// Tournament times are seconds since 2001-01-01 UTC; 12622780800 s lie
// between 1601-01-01 (the file time epoch) and 2001-01-01.
constexpr uint64_t ATN_EPOCH_2001_SECONDS = 12622780800ull;
constexpr uint32_t ATN_PHASE_NONE = 4;
constexpr uint32_t ATN_NO_TEXT = 100267;
constexpr uint32_t ATN_NO_OPPONENT = 0xFFFFFFFFu;
constexpr uint32_t ATN_SLOT_ALONE = 4;
// Flag preferences 0 and 1 keep categories 1 and 2 collapsed.
constexpr uint32_t ATN_PREF_COLLAPSE_FIRST = 0;

struct CAtnRemembered {
    uint32_t tournamentId;
    uint32_t round;
};

struct CAtnContext {
    Array<CAtnRemembered> rounds;  // ascending tournament id
};

// A second context is a fatal assertion; destroy is safe without one.
void AtnContextCreate();
void AtnContextDestroy();
void AtnContextReset();
CAtnContext* AtnContextGet();
bool AtnContextExists();
// The round remembered for a tournament (0 = nothing remembered).
uint32_t AtnContextGetRound(uint32_t tournamentId);
void AtnContextSetRound(uint32_t tournamentId, uint32_t round);

// A text of the game-rule tables, or the no-text id when their text
// services are missing (a nested text is never null).
EncodedText AtnTextOrNone(const char16_t* text);
// A tournament time as a Windows file time.
uint64_t AtnTimeToFileTime(uint32_t seconds);
// The five name-part texts of an end-time month (1-12; others give 10666 five times).
void AtnTitlePartsForMonth(uint32_t month, uint32_t parts[5]);
EncodedText AtnTournamentGetTitle(const TournamentRec* rec);
EncodedText AtnTournamentGetNameDate(const TournamentRec* rec);
// 0 registration (state 1), 1 not started, 2 running, 3 finished.
uint32_t AtnTournamentGetPhase(const TournamentRec* rec);
uint32_t AtnPartyGetStanding(const TournamentParty* party);
uint32_t AtnCategoryGetTitle(uint32_t phase, uint32_t category);
// Categories 1 and 2 only (others are a fatal assertion).
uint32_t AtnCategoryGetCollapsePref(uint32_t category);
uint32_t AtnPartyGetStatusText(uint32_t status);

// The round the window shows for a tournament when asked for round R: R when
// nonzero, else the remembered round while it is below the round count, else
// the player's registered round, else 1. The choice is remembered.
uint32_t AtnMainChooseRound(uint32_t tournamentId, uint32_t requested);

// One row of a category: the party's index in the round and its slot (0/1
// and 2/3 the two parties of alternating pairs, 4 a party alone).
struct AtnPartyEntry {
    uint32_t index;
    uint32_t slot;
};
// The rows of a category of a round, plain or paired. Category 1 leaves out
// parties of standing 2. Opponent indexes past the round are logged and the
// party is listed alone.
void AtnPartyListOrder(uint32_t tournamentId, uint32_t round, uint32_t category, bool paired,
                       Array<AtnPartyEntry>& out);
