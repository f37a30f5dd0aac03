/*
 * Keeps one process-wide context with the round last viewed per tournament, and turns tournament
 * and party records into texts, phases and row orders. The context must be created before any
 * round is read or written, since the accessor asserts that it exists; the other helpers do not
 * touch it. A round choice goes through the remembered rounds and is stored back there, while the
 * party order is worked out afresh from the client's records on each call.
 */
#include "Products/Zv/Win/AtnContext.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "client/game/ConstText.h"
#include "platform/OsTime.h"

namespace {

// The function-local static keeps the pointer private to these functions; null means that no
// context exists.
CAtnContext*& pContext() {
    static CAtnContext* context = nullptr;
    return context;
}

// The index of the first remembered entry whose id is not below the id.
uint32_t pFind(const Array<CAtnRemembered>& a, uint32_t id) {
    // Binary search over ascending ids. For ids 3, 7, 9, looking for 7 gives 1, for 8 gives 2 and
    // for 10 gives 3, the count, so callers check the bound before reading.
    uint32_t lo = 0, hi = a.Count();
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (a[mid].tournamentId < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// One row per month, January first, with the five parts in the order the title uses them.
constexpr uint32_t kMonthParts[12][5] = {
    {41160, 39732, 10696, 10690, 10666}, {39738, 22084, 22072, 22078, 10696},
    {10660, 10666, 41564, 39732, 10690}, {10702, 41564, 22078, 22084, 39738},
    {39738, 22078, 22072, 10690, 10666}, {22066, 22084, 10690, 22078, 39732},
    {10660, 22078, 39732, 41564, 39738}, {10702, 10690, 22072, 10666, 41160},
    {41564, 10696, 41160, 22066, 39732}, {22072, 39732, 22084, 10702, 41564},
    {41160, 22078, 10678, 22072, 22084}, {10660, 10696, 10690, 10666, 39732},
};

}  // namespace

void AtnContextCreate() {
    ASSERTMSG(pContext() == nullptr, "AtnContext: a second context");
    pContext() = new CAtnContext();
}

void AtnContextDestroy() {
    CAtnContext* c = pContext();
    if (c == nullptr) return;
    c->rounds.Free();
    delete c;
    pContext() = nullptr;
}

// Forgets the rounds but keeps the context itself, so pointers to it stay valid.
void AtnContextReset() { AtnContextGet()->rounds.Clear(); }

CAtnContext* AtnContextGet() {
    ASSERTMSG(pContext() != nullptr, "AtnContext: no context");
    return pContext();
}

bool AtnContextExists() { return pContext() != nullptr; }

uint32_t AtnContextGetRound(uint32_t tournamentId) {
    const Array<CAtnRemembered>& a = AtnContextGet()->rounds;
    const uint32_t at = pFind(a, tournamentId);
    return at < a.Count() && a[at].tournamentId == tournamentId ? a[at].round : 0;
}

void AtnContextSetRound(uint32_t tournamentId, uint32_t round) {
    Array<CAtnRemembered>& a = AtnContextGet()->rounds;
    const uint32_t at = pFind(a, tournamentId);
    if (at < a.Count() && a[at].tournamentId == tournamentId)
        a[at].round = round;
    else
        a.Insert(at, CAtnRemembered{tournamentId, round});
}

EncodedText AtnTextOrNone(const char16_t* text) { return text ? text : TextEncodeId(ATN_NO_TEXT); }

uint64_t AtnTimeToFileTime(uint32_t seconds) {
    // File times count 100 ns steps, hence the factor of ten million. The sum is widened to 64
    // bits first: 1 second gives 12622780801 * 10000000.
    return (uint64_t(seconds) + ATN_EPOCH_2001_SECONDS) * 10000000ull;
}

void AtnTitlePartsForMonth(uint32_t month, uint32_t parts[5]) {
    for (uint32_t i = 0; i < 5; ++i)
        parts[i] = month >= 1 && month <= 12 ? kMonthParts[month - 1][i] : 10666;
}

EncodedText AtnTournamentGetTitle(const TournamentRec* rec) {
    // Kind 0 uses three fixed parts; the other kinds draw theirs from the month in which the
    // tournament ends.
    if (rec->kind == 0)
        return TextEncodeFmt(rec->titleFormat, TEXT_PARAM_TEXT1, TextEncodeId(76871),
                             TEXT_PARAM_TEXT2, TextEncodeId(76873), TEXT_PARAM_TEXT3,
                             TextEncodeId(76875), TEXT_PARAM_END);
    // The month of the end time in UTC, not in local time.
    OsDate date{};
    OsTimeFileTimeToDate(&date, AtnTimeToFileTime(rec->endTime));
    uint32_t p[5];
    AtnTitlePartsForMonth(date.month, p);
    // The title format takes three texts, so parts 1 to 3 are joined into one middle text, with
    // parts 0 and 4 around it.
    const EncodedText middle =
        TextEncodeFmt(88057, TEXT_PARAM_TEXT1, TextEncodeId(p[1]), TEXT_PARAM_TEXT2,
                      TextEncodeId(p[2]), TEXT_PARAM_TEXT3, TextEncodeId(p[3]), TEXT_PARAM_END);
    return TextEncodeFmt(rec->titleFormat, TEXT_PARAM_TEXT1, TextEncodeId(p[0]), TEXT_PARAM_TEXT2,
                         middle, TEXT_PARAM_TEXT3, TextEncodeId(p[4]), TEXT_PARAM_END);
}

EncodedText AtnTournamentGetNameDate(const TournamentRec* rec) {
    const uint64_t start = AtnTimeToFileTime(rec->startTime);
    const EncodedText date =
        AtnTextOrNone(ConstTimeFormatDate(0, uint32_t(start), uint32_t(start >> 32)));
    return TextEncodeFmt(61756, TEXT_PARAM_TEXT1, TextEncodeId(rec->nameId), TEXT_PARAM_TEXT2, date,
                         TEXT_PARAM_END);
}

uint32_t AtnTournamentGetPhase(const TournamentRec* rec) {
    // State 1 wins over the progress. Otherwise, with a limit of 8, progress 0 gives 1, progress 3
    // gives 2 and progress 8 gives 3.
    if (rec->state == 1) return 0;
    if (rec->progress == 0) return 1;
    return rec->progress < rec->progressLimit ? 2 : 3;
}

uint32_t AtnPartyGetStanding(const TournamentParty* party) { return party->standing > 0 ? 1 : 2; }

uint32_t AtnCategoryGetTitle(uint32_t phase, uint32_t category) {
    if (category == 1) return 73507;
    if (category == 2) return phase == 2 ? 73509 : 73508;
    return ATN_NO_TEXT;
}

uint32_t AtnCategoryGetCollapsePref(uint32_t category) {
    ASSERTMSG(category == 1 || category == 2, "AtnContext: a category without a collapse flag");
    // Category 1 maps to preference 0 and category 2 to preference 1.
    return ATN_PREF_COLLAPSE_FIRST + category - 1;
}

uint32_t AtnPartyGetStatusText(uint32_t status) {
    static const uint32_t kTexts[14] = {ATN_NO_TEXT, 61760,       61761, 61762, 61763,
                                        63121,       63126,       61764, 61765, 63123,
                                        63122,       ATN_NO_TEXT, 63125, 63247};
    return status < 14 ? kTexts[status] : ATN_NO_TEXT;
}

// Callers get a nonzero round, and the choice overwrites the remembered one even when it came from
// a fallback. A tournament without a record has count 0, which rules out its remembered round.
uint32_t AtnMainChooseRound(uint32_t tournamentId, uint32_t requested) {
    uint32_t round = requested;
    if (round == 0) {
        const TournamentRec* rec = MsCliTournGet(tournamentId);
        const uint32_t count = rec ? rec->roundCount : 0;
        round = AtnContextGetRound(tournamentId);
        if (round == 0 || round >= count) round = MsCliTournGetRegisteredRound(tournamentId);
        if (round == 0) round = 1;
    }
    AtnContextSetRound(tournamentId, round);
    return round;
}

// In paired mode, parties 0 and 3 opposed, 2 and 4 opposed and 1 without an opponent give the
// index and slot rows 0/0, 3/1, 2/2, 4/3, 1/4.
void AtnPartyListOrder(uint32_t tournamentId, uint32_t round, uint32_t category, bool paired,
                       Array<AtnPartyEntry>& out) {
    out.Clear();
    const uint32_t count = MsCliTournGetPartyCount(tournamentId, round);
    auto party = [&](uint32_t i) { return MsCliTournGetParty(tournamentId, round, i); };
    auto skipped = [&](const TournamentParty* p) {
        return category == 1 && AtnPartyGetStanding(p) == 2;
    };
    if (!paired) {
        // This loop ends at the first missing party and does not use the count.
        for (uint32_t i = 0; const TournamentParty* p = party(i); ++i)
            if (!skipped(p)) out.Append(AtnPartyEntry{i, ATN_SLOT_ALONE});
        return;
    }
    Array<uint8_t> inPair;  // 1: listed in a pair
    inPair.GrowCount(count, true);
    Array<uint32_t> alone;
    uint32_t base = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const TournamentParty* p = party(i);
        if (p == nullptr) break;
        if (skipped(p) || inPair[i]) continue;
        const uint32_t o = p->opponent;
        // The bound is checked before the opponent indexes inPair, which has count entries.
        if (o != ATN_NO_OPPONENT && o >= count) {
            LogPrintfA(kLogError, "Atn: party %u of tournament %u round %u names opponent %u of %u",
                       i, tournamentId, round, o, count);
        } else if (o != ATN_NO_OPPONENT && o != i) {
            const TournamentParty* q = party(o);
            // A pair needs both sides to name each other. Two parties that both have status 5 are
            // not paired, and neither is one already listed.
            if (q && q->opponent == i && !(p->status == 5 && q->status == 5) && !inPair[o]) {
                out.Append(AtnPartyEntry{i, base});
                out.Append(AtnPartyEntry{o, base + 1});
                inPair[i] = inPair[o] = 1;
                // The slot base flips between 0 and 2, so neighbouring pairs use different slots.
                base = base == 0 ? 2 : 0;
                continue;
            }
        }
        // Parties without a pair wait here, so that they follow all the pairs in the output.
        alone.Append(i);
    }
    for (uint32_t i = 0; i < alone.Count(); ++i)
        out.Append(AtnPartyEntry{alone[i], ATN_SLOT_ALONE});
}
