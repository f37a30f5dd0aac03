/*
 * Holds the rules by which roster rows are checked, grouped and ordered. GuildMemberIsValid proves
 * that both names are terminated and the rank is in range. The sort key and name text turn a rank
 * into a category's place and header, with a fallback for unknown ranks. GuildMemberAfter compares
 * two members inside a category from their records and the time passed in; it keeps no state.
 */
#include "Products/Zv/Gu/GuildRoster.h"

#include "Base/rtl/Log.h"
#include "Base/rtl/Time.h"
#include "client/game/GuCli.h"

namespace {

// Plain 16-bit comparison of two terminated names.
int pCompareNames(const char16_t* a, const char16_t* b) {
    for (uint32_t i = 0; i < GU_PLAYER_CHARS; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0) return 0;
    }
    return 0;
}

bool pTerminated(const char16_t* s) {
    for (uint32_t i = 0; i < GU_PLAYER_CHARS; ++i)
        if (s[i] == 0) return true;
    return false;
}

void pOfflineSplit(const GuCliMember* m, uint32_t nowMs, uint32_t* unit, uint32_t* count) {
    // The unsigned difference stays right when the millisecond clock wraps. A record received
    // 120000 ms ago with 5 minutes offline gives 120 + 300 = 420 seconds.
    const uint32_t seconds = (nowMs - m->receiptMs) / 1000 + m->minutesOffline * 60;
    TimeSplitInterval(seconds, unit, count);
}

}  // namespace

uint32_t GuildMemberCategorySortKey(uint32_t rank) {
    switch (rank) {
        case 5:
            return 0;
        case 4:
            return 1;
        case 3:
            return 2;
        case 1:
            return 3;
        case 2:
            return 4;
        default:
            return 5;
    }
}

uint32_t GuildMemberCategoryNameText(uint32_t rank) {
    static constexpr uint32_t kNames[] = {35881, 36692, 36696, 36699, 36697};
    return rank >= 1 && rank <= 5 ? kNames[rank - 1] : 100267;
}

bool GuildMemberAfter(const GuCliMember* a, const GuCliMember* b, uint32_t nowMs) {
    const bool aOn = a->status != 0, bOn = b->status != 0;
    // With one of the two online, a goes after b exactly when b is the online one.
    if (aOn != bOn) return bOn;
    const int byName = pCompareNames(a->characterName, b->characterName);
    if (aOn) return byName > 0;
    const bool aKnown = a->minutesOffline != 0, bKnown = b->minutesOffline != 0;
    if (aKnown != bKnown) return !aKnown;
    if (aKnown) {
        uint32_t aUnit, aCount, bUnit, bCount;
        pOfflineSplit(a, nowMs, &aUnit, &aCount);
        pOfflineSplit(b, nowMs, &bUnit, &bCount);
        // Larger units sort later before counts are compared, so equal unit and count fall through
        // to the name.
        if (aUnit != bUnit) return aUnit > bUnit;
        if (aCount != bCount) return aCount > bCount;
    }
    return byName > 0;
}

bool GuildMemberIsValid(const GuCliMember* m) {
    if (m->rank < GU_RANK_GUEST || m->rank > GU_RANK_LEADER) {
        LogPrintfA(kLogError, "Guild: member %u of rank %u skipped", m->id, m->rank);
        return false;
    }
    if (!pTerminated(m->name) || !pTerminated(m->characterName)) {
        LogPrintfA(kLogError, "Guild: member %u with an unterminated name skipped", m->id);
        return false;
    }
    return true;
}
