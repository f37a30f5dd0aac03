/*
 * Keeps the client's tournament data in one heap-allocated state and announces changes through
 * GameBroadcast. A full list is gathered in the spare one of two slots between MsCliTournListBegin
 * and MsCliTournListEnd, then the slots change roles; outside that span single records go straight
 * into the shown list. Party lists work alike per round: begin, add, end, with readers seeing the
 * former parties until the end. Round functions reach their data through pRound, which looks in
 * the shown list alone. Pointers handed out by the queries last until the object behind them is
 * freed.
 */
#include "client/game/MsCliTourn.h"

#include <map>
#include <memory>
#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "client/game/MsCli.h"

namespace {

// rec.parties holds bare pointers to entries that parties owns, so the two must change together.
struct Round {
    TournamentRound rec{};
    // Kept apart from requestTime, because 0 is also a time the clock can give.
    uint32_t requested = 0;
    std::vector<std::unique_ptr<TournamentParty>> parties;
    std::vector<std::unique_ptr<TournamentParty>> pending;
};

// rec.rounds points at the rec inside each owned Round; unique_ptr keeps those addresses steady
// when the vector grows.
struct Tourn {
    TournamentRec rec{};
    std::vector<std::unique_ptr<Round>> rounds;  // by round
};

using List = std::vector<std::unique_ptr<Tourn>>;

struct State {
    MsCliTournRequestProc request = nullptr;
    List lists[2];
    uint32_t current = 0;
    bool receiving = false;
    std::map<uint32_t, TournamentRegistration> registrations;
};

// Returns the pointer by reference so that shutdown can null it; a later pS() then builds a fresh
// state.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

void pBroadcast(uint32_t code, uintptr_t w0 = 0, uintptr_t w1 = 0) { GameBroadcast(code, w0, w1); }

List& pCurrent() { return pS().lists[pS().current]; }

Tourn* pFind(List& list, uint32_t id) {
    for (auto& t : list)
        if (t->rec.id == id) return t.get();
    return nullptr;
}

// The round record of a known tournament, made when new; null for an
// unknown tournament or a round out of range.
Round* pRound(uint32_t tournamentId, uint32_t round, bool make) {
    Tourn* t = pFind(pCurrent(), tournamentId);
    if (!t || round >= MS_TOURN_ROUNDS_MAX) return nullptr;
    if (t->rounds.size() <= round) {
        if (!make) return nullptr;
        // Round 5 of a tournament without rounds makes six slots, of which 0 to 4 stay null until
        // they are asked for.
        t->rounds.resize(round + 1);
    }
    if (!t->rounds[round]) {
        if (!make) return nullptr;
        t->rounds[round] = std::make_unique<Round>();
    }
    // Keep the record's view of its rounds in step.
    t->rec.rounds.GrowCount(uint32_t(t->rounds.size()), true);
    for (uint32_t i = 0; i < t->rounds.size(); ++i)
        t->rec.rounds[i] = t->rounds[i] ? &t->rounds[i]->rec : nullptr;
    return t->rounds[round].get();
}

}  // namespace

void MsCliTournSetRequestProc(MsCliTournRequestProc proc) { pS().request = proc; }

void MsCliTournShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

void MsCliTournListBegin() {
    State& s = pS();
    s.receiving = true;
    // Drops what an earlier list left behind if it never reached its end.
    s.lists[s.current ^ 1].clear();
}

void MsCliTournSet(const TournamentRec* record) {
    ASSERT(record != nullptr);
    if (record->id == 0 || record->rulesIndex >= MS_TOURN_RULES || record->state > 5) {
        LogPrintfA(kLogError, "MsCli: tournament %u ignored", record->id);
        return;
    }
    State& s = pS();
    List& list = s.receiving ? s.lists[s.current ^ 1] : pCurrent();
    Tourn* t = pFind(list, record->id);
    if (!t) {
        if (list.size() >= MS_TOURN_MAX) {
            LogPrintfA(kLogError, "MsCli: tournament %u beyond the list's %u ignored", record->id,
                       MS_TOURN_MAX);
            return;
        }
        list.push_back(std::make_unique<Tourn>());
        t = list.back().get();
    }
    // The server's words; the rounds stay the client's.
    Array<TournamentRound*> rounds;
    // The assignment below would overwrite the pointers to the client's own rounds, so they wait
    // in a local array and are swapped back afterwards.
    rounds.Swap(t->rec.rounds);
    t->rec = *record;
    t->rec.rounds.Swap(rounds);
    if (!s.receiving) pBroadcast(MS_EVENT_TOURN_CHANGED);
}

void MsCliTournRemove(uint32_t tournamentId) {
    List& list = pCurrent();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->rec.id != tournamentId) continue;
        list.erase(list.begin() + i);
        // While a list is being received the event is left out, since MsCliTournListEnd broadcasts
        // for the whole list.
        if (!pS().receiving) pBroadcast(MS_EVENT_TOURN_CHANGED);
        return;
    }
}

void MsCliTournListEnd() {
    State& s = pS();
    if (!s.receiving) return;
    s.receiving = false;
    // The slots change before the event so that listeners read the new list. Clearing the old one
    // frees its records, rounds and parties.
    s.current ^= 1;
    s.lists[s.current ^ 1].clear();
    pBroadcast(MS_EVENT_TOURN_LIST);
}

void MsCliTournSetRegistration(const TournamentRegistration* registration) {
    ASSERT(registration != nullptr);
    if (registration->tournamentId == 0 || registration->round >= MS_TOURN_ROUNDS_MAX) {
        LogPrintfA(kLogError, "MsCli: registration for tournament %u ignored",
                   registration->tournamentId);
        return;
    }
    // Keyed by tournament id outside the lists, so a registration outlives a list change and may
    // name a tournament not listed.
    pS().registrations[registration->tournamentId] = *registration;
    pBroadcast(MS_EVENT_TOURN_LIST);
}

void MsCliTournRemoveRegistration(uint32_t tournamentId) {
    if (pS().registrations.erase(tournamentId)) pBroadcast(MS_EVENT_TOURN_LIST);
}

void MsCliTournRoundBegin(uint32_t tournamentId, uint32_t round) {
    Round* r = pRound(tournamentId, round, true);
    if (!r) {
        LogPrintfA(kLogError, "MsCli: round %u of tournament %u ignored", round, tournamentId);
        return;
    }
    r->pending.clear();
}

void MsCliTournRoundAddParty(uint32_t tournamentId, uint32_t round, const TournamentParty* party) {
    ASSERT(party != nullptr);
    // Does not make the round: it must exist already, from MsCliTournRoundBegin or a request.
    Round* r = pRound(tournamentId, round, false);
    if (!r || party->status < 1 || party->status > 13 ||
        r->pending.size() >= MS_TOURN_PARTIES_MAX) {
        LogPrintfA(kLogError, "MsCli: party %u of round %u of tournament %u ignored", party->id,
                   round, tournamentId);
        return;
    }
    auto p = std::make_unique<TournamentParty>(*party);
    p->name[31] = 0;
    p->tag[4] = 0;
    r->pending.push_back(std::move(p));
}

void MsCliTournRoundEnd(uint32_t tournamentId, uint32_t round) {
    Round* r = pRound(tournamentId, round, false);
    if (!r) return;
    // This frees the former parties while rec.parties still points at them, so the pointers are
    // dropped and refilled before anything is broadcast.
    r->parties = std::move(r->pending);
    r->pending.clear();
    r->rec.parties.SetCount(0);
    uint32_t position = 1;
    for (auto& p : r->parties) {
        p->position = position++;
        // An opponent index outside the round names no opponent.
        if (p->opponent != 0xFFFFFFFF && p->opponent >= r->parties.size()) p->opponent = 0xFFFFFFFF;
        r->rec.parties.Append(p.get());
    }
    r->rec.refresh = 1;
    pBroadcast(MS_EVENT_TOURN_ROUND, tournamentId, round);
}

const TournamentRec* MsCliTournEnum(uint32_t* cursor) {
    ASSERT(cursor != nullptr);
    const List& list = pCurrent();
    while (*cursor < list.size()) {
        // The cursor is an index that starts at 0 and steps past the returned record; a removal
        // between calls shifts the entries under it.
        const TournamentRec& rec = list[(*cursor)++]->rec;
        if (rec.id != 0) return &rec;
    }
    return nullptr;
}

const TournamentRec* MsCliTournGet(uint32_t tournamentId) {
    Tourn* t = tournamentId ? pFind(pCurrent(), tournamentId) : nullptr;
    return t ? &t->rec : nullptr;
}

uint32_t MsCliTournGetCount() { return uint32_t(pCurrent().size()); }

const TournamentParty* MsCliTournGetParty(uint32_t tournamentId, uint32_t round, uint32_t index) {
    const Round* r = pRound(tournamentId, round, false);
    return r && index < r->parties.size() ? r->parties[index].get() : nullptr;
}

uint32_t MsCliTournGetPartyCount(uint32_t tournamentId, uint32_t round) {
    const Round* r = pRound(tournamentId, round, false);
    return r ? uint32_t(r->parties.size()) : 0u;
}

uint32_t MsCliTournGetRegisteredRound(uint32_t tournamentId) {
    const auto& regs = pS().registrations;
    auto it = regs.find(tournamentId);
    // 0 stands for no registration, and also for one that names round 0.
    return it == regs.end() ? 0u : it->second.round;
}

void MsCliTournRequestParties(uint32_t tournamentId, uint32_t round) {
    Round* r = pRound(tournamentId, round, true);
    if (!r) return;
    const uint32_t now = TimeGetMs();
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x100 gives 0x200,
    // or 512 ms.
    const uint32_t since = now - r->rec.requestTime;
    if (r->requested && since < MS_TOURN_REQUEST_GAP) return;
    // The flag is 1 if a list has arrived and the last request is under 60000 ms old: after 30000
    // ms it is sent as stored, after 60000 ms as 0.
    const uint32_t refresh = r->requested && since < MS_TOURN_REFRESH ? r->rec.refresh : 0u;
    r->requested = 1;
    r->rec.requestTime = now;
    if (MsCliTournRequestProc proc = pS().request)
        proc(tournamentId, round, refresh);
    else
        LogPrintfA(kLogError, "MsCli: party list request without a tournament link");
}
