/*
 * Keeps two short recency lists, of maps and of skills, in one heap-allocated state that exists
 * between the create and destroy calls. Both note calls check the id's range and go through pNote,
 * which reorders the list and reports whether it changed; only then is the matching event
 * broadcast. Reads return copies from the same lists.
 */
#include "Products/Zv/Gm/HelpGuideHistory.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/frame/FrMsg.h"

namespace {

constexpr uint32_t kMapIds = 877;
constexpr uint32_t kSkillIds = 3410;

struct HelpGuideHistoryState {
    Array<HelpGuideMapRecord> maps;  // index 0 the most recent
    Array<uint32_t> skills;
};

HelpGuideHistoryState*& pHistory() {
    static HelpGuideHistoryState* h = nullptr;
    return h;
}

HelpGuideHistoryState& pGet() {
    ASSERTMSG(pHistory() != nullptr, "HelpGuideHistory: no history");
    return *pHistory();
}

// The same map with another instance type counts as a separate record.
bool pSame(const HelpGuideMapRecord& a, const HelpGuideMapRecord& b) {
    return a.mapId == b.mapId && a.instanceType == b.instanceType;
}
bool pSame(uint32_t a, uint32_t b) { return a == b; }

// Moves the record to the front (or adds it there, dropping the oldest past
// the limit); false when it already was the most recent.
template <typename T>
bool pNote(Array<T>& list, const T& record, uint32_t limit) {
    if (list.Count() > 0 && pSame(list[0], record)) return false;
    // An index equal to the count means not found; the scan can start at 1 because the front was
    // compared above.
    uint32_t at = list.Count();
    for (uint32_t i = 1; i < list.Count(); ++i)
        if (pSame(list[i], record)) at = i;
    // Room is made before the insert, so the list stays within its limit. With a limit of 5 and A
    // B C D E, noting C gives C A B D E and noting F gives F A B C D.
    if (at < list.Count()) {
        list.RemoveOrdered(at);
    } else if (list.Count() >= limit) {
        list.Pop();
    }
    list.Insert(0, record);
    return true;
}

}  // namespace

void HelpGuideHistoryCreate() {
    ASSERTMSG(pHistory() == nullptr, "HelpGuideHistory: a second history");
    pHistory() = new HelpGuideHistoryState();
}

// Clearing first asserts that a history exists; the null pointer then allows a new create.
void HelpGuideHistoryDestroy() {
    HelpGuideHistoryClear();
    delete pHistory();
    pHistory() = nullptr;
}

// Empties both lists without a broadcast.
void HelpGuideHistoryClear() {
    HelpGuideHistoryState& h = pGet();
    h.maps.Free();
    h.skills.Free();
}

bool HelpGuideHistoryExists() { return pHistory() != nullptr; }

void HelpGuideNoteMap(uint32_t mapId, uint32_t instanceType) {
    HelpGuideHistoryState& h = pGet();
    ASSERTMSG(mapId < kMapIds, "HelpGuideHistory: a map id out of range");
    if (pNote(h.maps, HelpGuideMapRecord{mapId, instanceType}, HELP_GUIDE_MAP_LIMIT))
        FrBroadcast(HELP_GUIDE_EVENT_MAPS, 0, 0);
}

void HelpGuideNoteSkill(uint32_t skillId) {
    HelpGuideHistoryState& h = pGet();
    ASSERTMSG(skillId < kSkillIds, "HelpGuideHistory: a skill id out of range");
    if (pNote(h.skills, skillId, HELP_GUIDE_SKILL_LIMIT))
        FrBroadcast(HELP_GUIDE_EVENT_SKILLS, 0, 0);
}

uint32_t HelpGuideMapCount() { return pGet().maps.Count(); }
HelpGuideMapRecord HelpGuideMapAt(uint32_t index) { return pGet().maps[index]; }
uint32_t HelpGuideSkillCount() { return pGet().skills.Count(); }
uint32_t HelpGuideSkillAt(uint32_t index) { return pGet().skills[index]; }
