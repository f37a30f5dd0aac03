/*
 * Caches the counts per map and territory in one state shared by the whole program. A request adds
 * the entry at once and sends a query unless one is outstanding or the last answer is fresh; the
 * posted answer finds its entry by the map and territory it carries, fills it and broadcasts.
 * Reads look only at the cache and never start a query. The clock, the server calls and the
 * broadcast go through the hooks when these are set.
 */
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiHooks.h"

#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Time.h"
#include "Engine/frame/FrMsg.h"
#include "client/core/EvtApi.h"
#include "client/game/MsCli.h"
#include "client/net/GcApi.h"

namespace {

constexpr uint32_t kNeverAnswered = 0xFFFFFFFFu;

struct Entry {
    uint32_t map;
    int32_t territory;
    uint32_t counts[UI_DISTRICT_LANGUAGES];
    uint32_t received;
    uint32_t requested;
    uint32_t receivedTime;  // ms, kNeverAnswered until the first answer
};

struct State {
    uint32_t created = 0;
    uint32_t listening = 0;
    std::vector<Entry> entries;
};

State& pS() {
    static State s;
    return s;
}

uint32_t pNow() {
    const UiDistrictHooks& h = UiGetHooks().district;
    return h.now ? h.now() : TimeGetMs();
}

void pBroadcast(uint32_t code, uintptr_t w0, uintptr_t w1) {
    const UiDistrictHooks& h = UiGetHooks().district;
    if (h.broadcast)
        h.broadcast(code, w0, w1);
    else
        FrBroadcast(code, FrWord(w0), FrWord(w1));
}

Entry* pFind(uint32_t map, int32_t territory) {
    for (Entry& e : pS().entries)
        if (e.map == map && e.territory == territory) return &e;
    return nullptr;
}

// Whole seconds since the answer arrived (never answered: as old as can be).
uint32_t pAge(const Entry& e) {
    // The largest value works for both limits: it is above 30, so not fresh, and at least 301, so
    // due to expire.
    if (!e.received || e.receivedTime == kNeverAnswered) return kNeverAnswered;
    // The unsigned difference survives a wrap of the clock: received at 0xFFFFFF00 and read at
    // 0x300 gives 1024 ms, so 1 second.
    return (pNow() - e.receivedTime) / 1000;
}

// Ages are cut to whole seconds, so an answer is fresh up to 30,999 ms and stale from 31,000.
bool pFresh(const Entry& e) { return e.received && pAge(e) <= UI_DISTRICT_FRESH_SECONDS; }

void pOnPosted(const EvtDispatchInfo* info, const void* data) {
    // A 12-byte header precedes the record, with the code at byte 0 and the record size at byte 8.
    // Checking this first keeps the subtraction below from wrapping.
    if (info->size < 12) return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint32_t code = ByteLoad32(p), size = ByteLoad32(p + 8);
    if (code != GC_EVENT_DISTRICT_COUNTS || size > info->size - 12) return;
    UiDistrictCountsOnAnswer(p + 12, size);
}

}  // namespace

void UiDistrictCountsCreate() {
    State& s = pS();
    ASSERTMSG(!s.created, "UiDistrictCounts: a second context");
    s.created = 1;
    if (EvtGetContextOrNull()) {
        EvtAddHandler(EVT_POSTED, pOnPosted, 0);
        s.listening = 1;
    }
}

void UiDistrictCountsDestroy() {
    State& s = pS();
    // The event context may have gone first, and then there is nothing left to remove the handler
    // from.
    if (s.listening && EvtGetContextOrNull()) EvtRemoveHandler(EVT_POSTED, pOnPosted);
    s.listening = 0;
    s.created = 0;
    s.entries.clear();
    s.entries.shrink_to_fit();
}

// Keeps the handler. An answer still under way then finds no entry and is dropped, unless its map
// was requested again.
void UiDistrictCountsClear() { pS().entries.clear(); }

void UiDistrictCountsRequest(uint32_t map, int32_t territory) {
    State& s = pS();
    Entry* e = pFind(map, territory);
    if (!e) {
        s.entries.push_back(Entry{map, territory, {}, 0, 0, kNeverAnswered});
        // Taken after the insertion, which may move the entries.
        e = &s.entries.back();
    }
    if (e->requested || pFresh(*e)) return;
    // The auth server answers, logged in again first when needed; a test's
    // stand-in takes the place of each call.
    const UiDistrictHooks& h = UiGetHooks().district;
    if (!(h.loggedIn ? h.loggedIn : GcGetLoginState)()) {
        if (!(h.login ? h.login : GcRelogin)())
            LogPrintfA(kLogError, "UiDistrictCounts: not logged in; no login could start");
    }
    const uint32_t kind = (h.serverKind ? h.serverKind : MsCliDistrictServerKind)(map, 0);
    (h.query ? h.query : GcRequestDistrictCounts)(kind, map, uint32_t(territory));
    e->requested = 1;
}

uint32_t UiDistrictCountsGetState(uint32_t map, int32_t territory) {
    const Entry* e = pFind(map, territory);
    if (!e) return 0;
    // A stale entry stays 2 while its new query is out, and its old counts remain readable.
    if (e->received && !pFresh(*e)) return 2;
    return 1;
}

uint32_t UiDistrictCountsGet(uint32_t map, int32_t territory, uint32_t language) {
    ASSERTMSG(language < UI_DISTRICT_LANGUAGES, "UiDistrictCounts: language out of range");
    const Entry* e = pFind(map, territory);
    // Request before reading. Until the first answer the counts are zeros.
    ASSERTMSG(e != nullptr, "UiDistrictCounts: no entry for the map");
    return e->counts[language];
}

void UiDistrictCountsExpire() {
    std::erase_if(pS().entries,
                  [](const Entry& e) { return pAge(e) >= UI_DISTRICT_EXPIRE_SECONDS; });
}

void UiDistrictCountsOnAnswer(const void* record, uint32_t size) {
    GcDistrictRecord r;
    if (size != sizeof(r)) return;
    // Copied out because the bytes behind the header need not be aligned for the structure.
    MemCopy(&r, record, sizeof(r));
    if (r.result != GC_OK) return;
    // The query's words come back: kind, map, territory.
    Entry* e = pFind(r.y, int32_t(r.z));
    if (!e) return;
    static_assert(GC_DISTRICT_SLOTS >= UI_DISTRICT_LANGUAGES, "answer holds every language");
    MemCopy(e->counts, r.counts, sizeof(e->counts));
    e->received = 1;
    e->requested = 0;
    e->receivedTime = pNow();
    // The signed cast keeps a negative territory negative in a wider word, so a listener reads -1
    // back as -1.
    pBroadcast(UI_EVENT_DISTRICT_COUNTS, r.y, uintptr_t(int32_t(r.z)));
}
