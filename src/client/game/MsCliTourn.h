#pragma once
// The mission client's automated tournaments: two tournament lists (the
// current one and one being received, which replaces it when complete), the
// player's registrations, and the party lists of the rounds. The receive
// side fills them through the MsCliTourn* setters, which broadcast the
// interface events; the party-list request goes out through the program's
// tournament link (MsCliTournSetRequestProc).

#include <cstdint>

#include "Base/rtl/Array.h"

constexpr uint32_t MS_TOURN_MAX = 256;          // tournaments in one list
constexpr uint32_t MS_TOURN_ROUNDS_MAX = 64;    // rounds 1-63 of a tournament
constexpr uint32_t MS_TOURN_PARTIES_MAX = 512;  // parties of one round
constexpr uint32_t MS_TOURN_RULES = 32;
constexpr uint32_t MS_TOURN_REQUEST_GAP = 2000;  // ms between two requests of a round
constexpr uint32_t MS_TOURN_REFRESH = 60000;     // ms after which the refresh flag is 0

enum : uint32_t {
    MS_EVENT_TOURN_LIST = 0x10000113,     // the list was replaced or a registration changed
    MS_EVENT_TOURN_CHANGED = 0x10000159,  // a tournament was added, changed or removed
    MS_EVENT_TOURN_ROUND = 0x1000015A,    // {tournament id, round}: the round's parties arrived
};

struct TournamentParty {
    uint32_t id;
    char16_t name[32];
    char16_t tag[5];
    uint32_t opponent;  // index in the round, 0xFFFFFFFF none
    uint32_t scoreA[6];
    uint32_t scoreB[6];
    uint32_t seed;
    uint32_t standing;
    uint32_t word;
    uint32_t position;  // 1-based, set when the round's list arrives
    uint32_t status;    // 1-13
};

struct TournamentRound {
    uint32_t requestTime;
    uint8_t refresh;
    Array<TournamentParty*> parties;
};

struct TournamentRec {
    uint32_t id;
    uint32_t kind;
    uint32_t nameId;
    uint32_t titleFormat;
    uint32_t startTime;
    uint32_t endTime;
    uint32_t nextTime;
    uint32_t word7;
    uint32_t word8;
    uint32_t progressLimit;
    uint32_t type;
    uint32_t progress;
    uint32_t word12;
    uint32_t roundCount;
    uint32_t countLow;
    uint32_t countHigh;
    uint32_t word16;
    uint32_t extraCount;
    uint32_t rulesCount;
    uint32_t rulesIndex;  // < 32
    uint32_t word20;
    uint32_t state;                  // 0-5
    Array<TournamentRound*> rounds;  // by round
    uint32_t clockOffset;
};

struct TournamentRegistration {
    uint32_t tournamentId;
    uint32_t round;
    uint32_t state;
    uint8_t bytes[32];
};

// The program's tournament link: the party-list request of a round.
using MsCliTournRequestProc = void (*)(uint32_t tournamentId, uint32_t round, uint32_t refresh);
void MsCliTournSetRequestProc(MsCliTournRequestProc proc);

// ---- From the server ---------------------------------------------------------------------

// A new list begins; the current one stays until MsCliTournListEnd.
void MsCliTournListBegin();
// Adds or replaces a tournament (its rounds are kept) in the list being
// received, or in the current list with MS_EVENT_TOURN_CHANGED. Id 0, a rules
// index of 32 or more or a state above 5 is logged and ignored.
void MsCliTournSet(const TournamentRec* record);
void MsCliTournRemove(uint32_t tournamentId);
// The received list replaces the current one (MS_EVENT_TOURN_LIST).
void MsCliTournListEnd();
void MsCliTournSetRegistration(const TournamentRegistration* registration);
void MsCliTournRemoveRegistration(uint32_t tournamentId);
// A round's parties: begin, parties in arrival order (numbered 1, 2, ...), end
// (MS_EVENT_TOURN_ROUND). Unknown tournaments, rounds of 64 and above and a
// party status outside 1-13 are logged and ignored.
void MsCliTournRoundBegin(uint32_t tournamentId, uint32_t round);
void MsCliTournRoundAddParty(uint32_t tournamentId, uint32_t round, const TournamentParty* party);
void MsCliTournRoundEnd(uint32_t tournamentId, uint32_t round);

// ---- Queries -------------------------------------------------------------------------------

const TournamentRec* MsCliTournEnum(uint32_t* cursor);
const TournamentRec* MsCliTournGet(uint32_t tournamentId);
uint32_t MsCliTournGetCount();
const TournamentParty* MsCliTournGetParty(uint32_t tournamentId, uint32_t round, uint32_t index);
uint32_t MsCliTournGetPartyCount(uint32_t tournamentId, uint32_t round);
uint32_t MsCliTournGetRegisteredRound(uint32_t tournamentId);
void MsCliTournRequestParties(uint32_t tournamentId, uint32_t round);
void MsCliTournShutdown();
