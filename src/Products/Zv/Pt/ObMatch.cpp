// Observable matches: categories, their names, entry icons and the
// automatic pick of the match selection window.
#include "Products/Zv/Pt/ObMatch.h"

#include <algorithm>
#include <vector>

#include "Base/rtl/Random.h"
#include "Engine/frame/TextApi.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstText.h"

namespace {

// Sorts observable matches into categories by type and event, derives their names, preferences and
// icons from that, and picks the next match to watch. The picker keeps one shared state: the two
// setters feed it sorted id lists, and ObAutoPickNext moves ids from a shuffled pool to a history.
// Once the pool offers nothing, it goes back through the history. Ids in collapsed categories are
// passed over but not forgotten, so they become available again when the collapsed list changes.
constexpr uint32_t kObMatchTextSpecial = 2663, kObMatchTextEventNumber = 2670,
                   kObMatchNoEventText = 100267;
constexpr uint32_t kObMatchFirstPref = 27, kObMatchPrefCategories = 9;

// Category codes of match types 0-9 (type 0 is split by its event).
constexpr uint32_t kObMatchTypeCategory[MS_OBSERVE_TYPES] = {
    OB_CATEGORY_NO_EVENT, 7, 3, 4, 5, 8, 9, 6, 2, 1};

// collapsed must stay sorted, since it is searched by bisection. cursor is a position in history,
// and the next replay starts one below it. lastPick stops a replay from returning the same match
// twice in a row.
struct ObAutoPickState {
    std::vector<uint32_t> pool, collapsed, history;
    uint32_t lastPick = 0, cursor = 0;
};
ObAutoPickState& pObPick() {
    static ObAutoPickState s;
    return s;
}

bool pObSortedHas(const std::vector<uint32_t>& v, uint32_t id) {
    return std::binary_search(v.begin(), v.end(), id);
}
bool pObHas(const std::vector<uint32_t>& v, uint32_t id) {
    return std::find(v.begin(), v.end(), id) != v.end();
}

// Swaps each position, from the last down, with one anywhere in the array.
void pObShuffle(std::vector<uint32_t>& v) {
    // An empty vector never enters the loop, so the remainder is never taken by zero.
    const uint32_t n = static_cast<uint32_t>(v.size());
    for (uint32_t i = n; i-- > 0;) std::swap(v[i], v[RandomInt() % n]);
}

// Walks the history downward from the cursor and returns 0 if no entry qualifies. The caller must
// make sure the history is not empty.
uint32_t pObFromHistory() {
    ObAutoPickState& s = pObPick();
    const uint32_t n = static_cast<uint32_t>(s.history.size());
    if (s.cursor > n) s.cursor = n;
    // Allows one jump back to the end, so the loop terminates. With 4 ids and cursor 2 it tries
    // positions 1 and 0, then shuffles and tries 3 down to 0. From position 3 or above no jump is
    // needed.
    bool wrap = n > 1 && s.cursor < n - 1;
    for (;;) {
        if (s.cursor != 0) {
            --s.cursor;
        } else if (wrap) {
            wrap = false;
            s.cursor = n - 1;
            pObShuffle(s.history);
        }
        const uint32_t id = s.history[s.cursor];
        if (id != s.lastPick && !pObSortedHas(s.collapsed, id)) return id;
        if (!wrap && s.cursor == 0) return 0;
    }
}

}  // namespace

uint32_t ObMatchIsSpecial(const ObserveMatch* match) {
    return match->event >= 1 && match->event <= 24 ? 1 : 0;
}

uint32_t ObMatchGetCategory(const ObserveMatch* match) {
    if (match->type >= MS_OBSERVE_TYPES) return OB_CATEGORY_UNKNOWN;
    // Type 0 is settled by its event alone, so its entry in the table is not used.
    if (match->type == 0) {
        if (match->event == 0) return OB_CATEGORY_NO_EVENT;
        return ObMatchIsSpecial(match) ? OB_CATEGORY_SPECIAL : OB_CATEGORY_EVENT;
    }
    return kObMatchTypeCategory[match->type];
}

EncodedText ObMatchGetCategoryName(const ObserveMatch* match) {
    const uint32_t code = ObMatchGetCategory(match);
    if (code == OB_CATEGORY_SPECIAL) return TextEncodeId(kObMatchTextSpecial);
    if (code == OB_CATEGORY_UNKNOWN) return TextEncodeId(OB_TEXT_UNKNOWN_TYPE);
    // The table gives types 1-9 codes below 10, so only type 0 matches reach the event text here.
    if (code >= OB_CATEGORY_NO_EVENT) {
        const uint32_t text = ConstObserveGetEventText(match->event);
        if (text != kObMatchNoEventText) return TextEncodeId(text);
        return TextEncodeFmt(kObMatchTextEventNumber, TEXT_PARAM_NUM1, match->event,
                             TEXT_PARAM_END);
    }
    return TextEncodeId(ConstObserveGetTypeText(match->type));
}

uint32_t ObCategoryGetPref(uint32_t category) {
    // Category 0 gives 27 and category 8 gives 35; from 9 upward there is no preference.
    return category < kObMatchPrefCategories ? kObMatchFirstPref + category : 0;
}

uint32_t ObGameEntryGetIcon(const ObserveMatch* match) {
    const uint32_t e = match->event;
    // An event with its own icon wins over the map. Others, such as event 15, fall through to the
    // map's row.
    if (e != 0) {
        uint32_t icon = OB_ICON_NONE;
        if (e == 1)
            icon = 22;
        else if (e == 2)
            icon = 23;
        else if (e == 3)
            icon = 24;
        else if (e >= 4 && e <= 12)
            icon = e;
        else if (e == 13)
            icon = 29;
        else if (e == 14)
            icon = 28;
        if (icon != OB_ICON_NONE) return icon;
    }
    const ConstMapRow* row = ConstMissionGetMap(match->mapId);
    if (!row) return OB_ICON_NONE;
    // The tests run from specific to general, and the first match decides: a row with 16 in column
    // 3 gives 30 whatever column 28 holds.
    if (row[3] == 3) return 0;
    if (row[3] == 16) return 30;
    if (match->mapId == 75) return 3;
    if (row[28] >= 7) return 2;
    if (row[28] >= 1) return 1;
    return OB_ICON_NONE;
}

void ObAutoPickSetCollapsed(const uint32_t* ids, uint32_t count) {
    ObAutoPickState& s = pObPick();
    s.collapsed.assign(ids, ids + count);
    std::sort(s.collapsed.begin(), s.collapsed.end());
}

void ObAutoPickSetExpanded(const uint32_t* ids, uint32_t count) {
    ObAutoPickState& s = pObPick();
    std::vector<uint32_t> e(ids, ids + count);
    std::sort(e.begin(), e.end());
    // Ids that are no longer listed leave the pool and the history; new ones join the pool only if
    // neither holds them, so a rebuild does not offer a picked match as new.
    std::erase_if(s.pool, [&](uint32_t id) { return !pObSortedHas(e, id); });
    std::vector<uint32_t> kept;
    // The loop lowers s.cursor while it runs, so positions are compared with the old value. With
    // history 5, 8, 9 and cursor 2, losing 5 leaves 8, 9 and cursor 1, still at 9.
    const uint32_t oldCursor = s.cursor;
    for (uint32_t i = 0; i < s.history.size(); ++i) {
        if (pObSortedHas(e, s.history[i]))
            kept.push_back(s.history[i]);
        else if (i < oldCursor)
            --s.cursor;
    }
    s.history.swap(kept);
    for (uint32_t id : e)
        if (!pObHas(s.pool, id) && !pObHas(s.history, id)) s.pool.push_back(id);
    pObShuffle(s.pool);
}

uint32_t ObAutoPickNext() {
    ObAutoPickState& s = pObPick();
    for (auto it = s.pool.begin(); it != s.pool.end(); ++it) {
        // Collapsed ids stay in the pool for a later call.
        if (pObSortedHas(s.collapsed, *it)) continue;
        // Copied before the erase, which invalidates the iterator.
        const uint32_t id = *it;
        s.pool.erase(it);
        s.history.push_back(id);
        s.lastPick = id;
        return id;
    }
    if (s.history.empty()) return 0;
    const uint32_t id = pObFromHistory();
    if (id) s.lastPick = id;
    return id;
}

void ObAutoPickReset() { pObPick() = ObAutoPickState{}; }

// Each output is optional; a null pointer skips it.
void ObAutoPickGet(Array<uint32_t>* pool, Array<uint32_t>* history, uint32_t* cursor) {
    const ObAutoPickState& s = pObPick();
    if (pool) {
        pool->Clear();
        for (uint32_t id : s.pool) pool->Append(id);
    }
    if (history) {
        history->Clear();
        for (uint32_t id : s.history) history->Append(id);
    }
    if (cursor) *cursor = s.cursor;
}
