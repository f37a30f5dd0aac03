/*
 * Holds the client's preferences in static arrays by kind and index and saves them after a delay,
 * store by store. The setters lead to core functions that drop unchanged values, store the new one
 * and, when save is set, call pSchedule to arm the store's timer. When the timer fires, or PrFlush
 * runs at quit, PrSaveStore writes the local store to a profile file or passes another store's
 * stream to an upload hook. Loading and defaults use save 0, so they mark no store as changed.
 * PrLoad has to run first, and many entry points assert it.
 */
#include "client/core/PrApi.h"

#include <cmath>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/ProfileFile.h"
#include "Base/rtl/Str.h"
#include "Base/rtl/Time.h"
#include "client/core/EvtApi.h"
#include "client/core/EvtTimer.h"
#include "client/core/MainCli.h"
#include "client/core/PrData.h"

namespace IPrApi {

#define PR_CHECK(expr) ASSERTMSG(expr, "PrApi: " #expr)

const char16_t kSection[] = u"Prefs";

// Save bookkeeping of one store. pSchedule sets dirty and pending together and pClearSave clears
// both; PrFlush looks at pending, PrSaveStore at dirty.
struct SaveState {
    uint32_t dirty;
    uint32_t pending;
    uint32_t firstChange;
    // Delay in ms last given to the timer; 0xFFFFFFFF after a clear, so it caps nothing.
    uint32_t delay;
};

uint32_t s_loaded;
// Positions in each choice's value list, not the values themselves; PrGetEnum translates.
uint32_t s_choices[PR_CHOICES];
uint32_t s_flags[PR_FLAGS];
uint32_t s_numbers[PR_NUMBERS];
char16_t s_strings[PR_STRINGS][PR_STRING_CHARS];
PrWindow s_windows[PR_WINDOWS];
uint32_t s_keys[PR_KEYS];
Array<PrMapPair> s_mapped;  // {wire id, stored value}, sorted by wire id
SaveState s_save[PR_STORES];
PrHooks s_hooks;
EvtContext* s_quitContext;

// The store number travels as the timer's value, so one procedure serves every store.
void pOnSaveTimer(const EvtDispatchInfo*, const void* data) {
    PrSaveStore(static_cast<const EvtTimerCall*>(data)->value);
}

// ---- Default hooks ----

void pNoBroadcast(uint32_t, uint32_t, uintptr_t) {}
void pNoKeyMap(const uint32_t*, uint32_t) {}
uint32_t pZero() { return 0; }
uint32_t pUserLanguage() {
    uint32_t (*get)() = MainCliDefaultHooks().getUserLanguage;
    return get != nullptr ? get() : 0;
}
void pNoAdapter(uint32_t* caps, uint32_t* mem) {
    *caps = 0;
    *mem = 0;
}
uint32_t pNoSetting(uint32_t) { return 0; }
const uint32_t* pZeroKeys() {
    static const uint32_t keys[PR_KEYS] = {};
    return keys;
}
const PrMapPair* pNoTable(uint32_t index, uint32_t* count) {
    return PrConstNumberMap(index, count);
}
void pEvtTimerSet(uint32_t store, float seconds) {
    EvtTimerSet(pOnSaveTimer, store, seconds);
    // Pending changes are written when the context quits; register once per context.
    EvtContext* context = EvtGetContextOrNull();
    if (context != nullptr && context != s_quitContext) {
        // Removing first keeps a single registration should this context already hold the handler,
        // as after the context changed and changed back.
        EvtRemoveHandler(EVT_QUIT, PrOnQuit);
        EvtAddHandler(EVT_QUIT, PrOnQuit, 1);
        s_quitContext = context;
    }
}
void pEvtTimerKill(uint32_t store) {
    // EvtTimerKill asserts a context; the test lets PrResetAccount run where there is none.
    if (EvtGetContextOrNull() != nullptr) EvtTimerKill(pOnSaveTimer, store);
}
void pUploadAccount(const uint8_t*, uint32_t size) {
    LogPrintfA(1, "Pref: account stream of %u bytes not sent (no server client)", size);
}
void pUploadCharacter(const uint8_t*, uint32_t size) {
    LogPrintfA(1, "Pref: character stream of %u bytes not sent (no character client)", size);
}

template <class F>
F pPick(F set, F fallback) {
    return set != nullptr ? set : fallback;
}

// Replaces null members in a copy of the given table, so code that gets its hooks from pHooks can
// call them without a null test.
PrHooks pResolve(const PrHooks* h) {
    PrHooks r{};
    if (h != nullptr) r = *h;
    r.broadcast = pPick(r.broadcast, pNoBroadcast);
    r.setKeyMap = pPick(r.setKeyMap, pNoKeyMap);
    r.getAccountTerritory = pPick(r.getAccountTerritory, pZero);
    r.getUserLanguage = pPick(r.getUserLanguage, pUserLanguage);
    r.adapterQuery = pPick(r.adapterQuery, pNoAdapter);
    r.devGetSetting = pPick(r.devGetSetting, pNoSetting);
    r.defaultKeyMap = pPick(r.defaultKeyMap, pZeroKeys);
    r.mappingTable = pPick(r.mappingTable, pNoTable);
    r.timerSet = pPick(r.timerSet, pEvtTimerSet);
    r.timerKill = pPick(r.timerKill, pEvtTimerKill);
    r.timeNowMs = pPick(r.timeNowMs, TimeGetMs);
    r.uploadAccount = pPick(r.uploadAccount, pUploadAccount);
    r.uploadCharacter = pPick(r.uploadCharacter, pUploadCharacter);
    return r;
}

const PrHooks& pHooks() {
    static bool resolved = false;
    if (!resolved) {
        s_hooks = pResolve(nullptr);
        resolved = true;
    }
    return s_hooks;
}

void pCheckLoaded() { PR_CHECK(s_loaded); }

// ---- Saving ----

void pClearSave(uint32_t store, uint32_t now) { s_save[store] = SaveState{0, 0, now, 0xFFFFFFFFu}; }

// Arms the store's timer so that repeated changes of one kind do not push the save back. With a
// kind delay of 5000 ms and a first change 2000 ms ago, the new timer runs 3000 ms; once the
// elapsed time reaches the kind delay, it runs 0 ms.
void pSchedule(uint32_t store, uint32_t kind) {
    const PrHooks& h = pHooks();
    SaveState& s = s_save[store];
    uint32_t now = h.timeNowMs();
    uint32_t elapsed = 0;
    if (!s.pending)
        s.firstChange = now;
    else
        elapsed = now - s.firstChange;
    uint32_t kindDelay = kind == 0 ? PR_SAVE_DELAY_VALUE_MS : PR_SAVE_DELAY_WINDOW_MS;
    uint32_t delay = elapsed < kindDelay ? kindDelay - elapsed : 0;
    // Caps the new timer at the last one set, so a change with a longer kind delay cannot stretch
    // it.
    if (delay > s.delay) delay = s.delay;
    // EvtTimerAdd accepts duplicates, so without this kill each change would leave one more timer
    // behind.
    h.timerKill(store);
    h.timerSet(store, static_cast<float>(delay) / 1000.0f);
    s.pending = 1;
    s.dirty = 1;
    s.delay = delay;
}

// ---- Range rules and mapping ----

bool pIsTextLanguage(uint32_t lang) { return lang != 7; }
bool pIsAudioLanguage(uint32_t lang) { return lang <= 5 || lang == 7; }

uint32_t pApplyRule(uint32_t index, uint32_t value) {
    const PrNumberDef& d = PrConstNumber(index);
    switch (d.rule) {
        case PR_RULE_MAX:
            // Too large a value falls to 0, not to the bound: with bound 4, 5 becomes 0 and 4
            // stays.
            return value > d.bound ? 0 : value;
        case PR_RULE_MIN:
            return value < d.bound ? d.bound : value;
        case PR_RULE_TEXT_LANG: {
            // A value outside 0 to 10 and 17 is replaced by the user's language: 12 asks the hook,
            // while 7 passes this test and then becomes 0.
            uint32_t v = (value == 17 || value <= 10) ? value : pHooks().getUserLanguage();
            return pIsTextLanguage(v) ? v : 0;
        }
        case PR_RULE_AUDIO_LANG: {
            if (pIsAudioLanguage(value)) return value;
            uint32_t user = pHooks().getUserLanguage();
            return pIsAudioLanguage(user) ? user : 0;
        }
        default:
            return value;
    }
}

const PrMapPair* pTable(uint32_t index, uint32_t* count) {
    *count = 0;
    if (PrConstNumber(index).rule != PR_RULE_MAPPED) return nullptr;
    const PrMapPair* t = pHooks().mappingTable(index, count);
    if (t == nullptr) *count = 0;
    return t;
}

// Binary search for the first entry whose id is not below wireId. When found is false, the result
// is the place to insert: with ids 2, 5 and 9, a search for 6 returns 2.
int32_t pMappedFind(uint32_t wireId, bool* found) {
    uint32_t lo = 0, hi = s_mapped.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        // In this list the internal field holds the wire id, not an internal value.
        if (s_mapped[mid].internal < wireId)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < s_mapped.Count() && s_mapped[lo].internal == wireId;
    return static_cast<int32_t>(lo);
}

// Keeps an entry only while the stored value differs from the internal one; PrNumberStoredValue
// relies on this and returns the number itself when no entry exists.
void pMappedUpdate(uint32_t index, uint32_t internal, uint32_t stored) {
    uint32_t wire = PrConstNumber(index).wireId;
    bool found = false;
    int32_t at = pMappedFind(wire, &found);
    if (stored == internal) {
        if (found) s_mapped.RemoveOrdered(static_cast<uint32_t>(at));
    } else if (found) {
        s_mapped[static_cast<uint32_t>(at)].stored = stored;
    } else {
        s_mapped.Insert(static_cast<uint32_t>(at), PrMapPair{wire, stored});
    }
}

// The number core: rule, compare, set, mapping, schedule.
void pNumberCore(uint32_t index, uint32_t value, uint32_t save) {
    // The rule comes before the comparison, so an out-of-range input that ends at the current
    // value counts as no change.
    uint32_t v = pApplyRule(index, value);
    if (v == s_numbers[index]) return;
    s_numbers[index] = v;
    if (PrConstNumber(index).rule == PR_RULE_MAPPED) {
        uint32_t count = 0;
        const PrMapPair* t = pTable(index, &count);
        uint32_t stored = v;
        if (t != nullptr) {
            uint32_t i = 0;
            while (i < count && t[i].internal != v) ++i;
            // A mapped number has to appear in its table; PrCoreSetNumberStored drops unknown
            // stored values before they get here.
            PR_CHECK(i < count);
            stored = t[i].stored;
        }
        pMappedUpdate(index, v, stored);
    }
    if (save) pSchedule(PrConstNumber(index).store, 0);
}

uint32_t pChoiceIndexOf(uint32_t index, int32_t value) {
    const PrChoiceDef& d = PrConstChoice(index);
    for (uint32_t i = 0; i < d.count; ++i)
        if (d.values[i] == value) return i;
    return 0;
}

// Takes the list index as given, so callers bound it beforehand: pChoiceIndexOf by its search,
// pLoadLocal by its clamp.
void pChoiceCore(uint32_t index, uint32_t listIndex, uint32_t save) {
    if (listIndex == s_choices[index]) return;
    s_choices[index] = listIndex;
    if (save) pSchedule(PrConstChoice(index).store, 0);
}

// Edges are compared as rounded whole numbers: 10.2 and 10.4 are equal, 10.4 and 10.6 are not.
// Flags must match exactly.
bool pWindowsEqual(const PrWindow& a, const PrWindow& b) {
    if (a.flags != b.flags) return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (std::lround(a.rect[i]) != std::lround(b.rect[i])) return false;
    return true;
}

PrWindow pWindowDefault(uint32_t index) {
    // Bit 0 is the open state and bit 1 the default placement, so 3 is open and 2 is closed.
    return PrWindow{PrConstWindow(index).defOpen ? 3u : 2u, {0, 0, 0, 0}};
}

// ---- Defaults ----

void pSetWindowDefaults() {
    for (uint32_t i = 0; i < PR_WINDOWS; ++i) {
        PrWindow w = pWindowDefault(i);
        PrCoreSetWindow(i, &w, 0);
    }
}

void pSetFlagDefaults(uint32_t store) {
    for (uint32_t i = 0; i < PR_FLAGS; ++i) {
        const PrFlagDef& d = PrConstFlag(i);
        // A default above 1 is no flag value and leaves the flag as it is.
        if (d.store == store && d.def <= 1) PrCoreSetFlag(i, d.def, 0);
    }
}

void pSetAccountDefaults() {
    PrCoreSetString(1, u"", 0);
    pSetFlagDefaults(PR_STORE_ACCOUNT);
    for (uint32_t i = 0; i < PR_NUMBERS; ++i) {
        const PrNumberDef& d = PrConstNumber(i);
        if (d.store != PR_STORE_ACCOUNT || d.def == PR_DEF_KEEP) continue;
        uint32_t v = d.def;
        if (v == PR_DEF_MAP_FIRST) {
            uint32_t count = 0;
            const PrMapPair* t = pTable(i, &count);
            v = count != 0 ? t[0].internal : 0;
        }
        pNumberCore(i, v, 0);
    }
    // The built-in key map is handed over even when it is the current one.
    MemCopy(s_keys, PrDefaultKeyMap(), sizeof(s_keys));
    pHooks().setKeyMap(s_keys, PR_KEYS);
}

void pSetLocalDefaults() {
    uint32_t adapter[6];
    PrGetAdapterDefaults(0, adapter);
    for (uint32_t i = 0; i < PR_CHOICES; ++i) {
        const PrChoiceDef& d = PrConstChoice(i);
        uint32_t value = d.def;
        if (value == PR_DEF_ADAPTER) {
            // Slots 2, 3 and 4 of the adapter result carry the defaults for reflections, shadow
            // quality and any other adapter-driven choice.
            value = i == PR_CHOICE_REFLECTIONS      ? adapter[2]
                    : i == PR_CHOICE_SHADOW_QUALITY ? adapter[3]
                                                    : adapter[4];
        }
        pChoiceCore(i, pChoiceIndexOf(i, static_cast<int32_t>(value)), 0);
    }
    for (uint32_t i = 0; i < PR_FLAGS; ++i) {
        const PrFlagDef& d = PrConstFlag(i);
        if (d.store != PR_STORE_LOCAL || d.def == PR_DEF_KEEP) continue;
        PrCoreSetFlag(i, d.def == PR_DEF_ADAPTER ? adapter[1] : d.def, 0);
    }
    for (uint32_t i = 0; i < PR_NUMBERS; ++i) {
        const PrNumberDef& d = PrConstNumber(i);
        // Numbers 3 to 6 get their defaults here whatever store they belong to.
        bool district = i >= 3 && i <= 6;
        if ((d.store != PR_STORE_LOCAL && !district) || d.def == PR_DEF_KEEP) continue;
        uint32_t v = d.def;
        if (v == PR_DEF_ADAPTER) v = adapter[5];
        if (v == PR_DEF_USER_LANG) v = pHooks().getUserLanguage();
        pNumberCore(i, v, 0);
    }
}

// ---- The local store ----

void pLocalName(char16_t* name) { FileMakeName(3, name); }

// Runs over defaults already in place: the current value is passed along with each read, and
// without a file nothing changes. Numbers go through pNumberCore, so the range rules also apply to
// what the file holds.
void pLoadLocal() {
    HProfile p = ProfileCreate();
    char16_t name[3];
    pLocalName(name);
    if (ProfileAddFile(p, name)) {
        for (uint32_t i = 0; i < PR_FLAGS; ++i) {
            const PrFlagDef& d = PrConstFlag(i);
            if (d.store != PR_STORE_LOCAL || d.name == nullptr) continue;
            uint32_t v = ProfileGetUnsigned(p, kSection, d.name, s_flags[i], 0);
            PrCoreSetFlag(i, v != 0 ? 1u : 0u, 0);
        }
        for (uint32_t i = 0; i < PR_CHOICES; ++i) {
            const PrChoiceDef& d = PrConstChoice(i);
            uint32_t v = ProfileGetUnsigned(p, kSection, d.name, s_choices[i], 0);
            // The file is outside input: an index past the list takes its last entry.
            if (v >= d.count) v = d.count - 1;
            pChoiceCore(i, v, 0);
        }
        for (uint32_t i = 0; i < PR_NUMBERS; ++i) {
            const PrNumberDef& d = PrConstNumber(i);
            if (d.store != PR_STORE_LOCAL) continue;
            pNumberCore(i, ProfileGetUnsigned(p, kSection, d.name, s_numbers[i], 0), 0);
        }
        for (uint32_t i = 0; i < PR_STRINGS; ++i) {
            const PrStringDef& d = PrConstString(i);
            if (d.store != PR_STORE_LOCAL) continue;
            const char16_t* v = ProfileGetString(p, kSection, d.name, s_strings[i], 0);
            PrCoreSetString(i, v, 0);
        }
    }
    HandleClose(p);
}

// Builds a new profile from the current values without reading the old file, so the loops must
// cover every local preference that pLoadLocal reads.
void pSaveLocal() {
    HProfile p = ProfileCreate();
    for (uint32_t i = 0; i < PR_FLAGS; ++i) {
        const PrFlagDef& d = PrConstFlag(i);
        if (d.store == PR_STORE_LOCAL && d.name != nullptr)
            ProfileSetUnsigned(p, kSection, d.name, s_flags[i] != 0 ? 1u : 0u, 0);
    }
    for (uint32_t i = 0; i < PR_CHOICES; ++i)
        ProfileSetUnsigned(p, kSection, PrConstChoice(i).name, s_choices[i], 0);
    for (uint32_t i = 0; i < PR_NUMBERS; ++i) {
        const PrNumberDef& d = PrConstNumber(i);
        if (d.store == PR_STORE_LOCAL) ProfileSetUnsigned(p, kSection, d.name, s_numbers[i], 0);
    }
    for (uint32_t i = 0; i < PR_STRINGS; ++i) {
        const PrStringDef& d = PrConstString(i);
        if (d.store == PR_STORE_LOCAL) ProfileSetString(p, kSection, d.name, s_strings[i], 0);
    }
    char16_t name[3];
    pLocalName(name);
    if (!ProfileSave(p, name)) LogPrintfA(2, "Failed to write preferences file to archive.");
    HandleClose(p);
}

}  // namespace IPrApi

using namespace IPrApi;

void PrSetHooks(const PrHooks* hooks) {
    // Marks the table as resolved; otherwise the first later pHooks call would overwrite these
    // hooks with the defaults.
    pHooks();
    s_hooks = pResolve(hooks);
}

void PrLoad() {
    if (s_loaded) return;
    // Set before the defaults because they broadcast, and a receiver that reads a preference would
    // otherwise fail pCheckLoaded.
    s_loaded = 1;
    uint32_t now = pHooks().timeNowMs();
    // Needed even on the first load: a zero delay in the static state would cap every later save
    // delay at 0.
    for (uint32_t s = 0; s < PR_STORES; ++s) pClearSave(s, now);
    pSetWindowDefaults();
    pSetAccountDefaults();
    pSetFlagDefaults(PR_STORE_CHARACTER);
    pSetLocalDefaults();
    // Comes last so that the file's values replace the defaults.
    pLoadLocal();
}

// Drops pending changes without writing them; to keep them, PrFlush has to run before, since it
// returns at once when s_loaded is 0.
void PrUnload() {
    s_loaded = 0;
    MemZero(s_choices, sizeof(s_choices));
    MemZero(s_flags, sizeof(s_flags));
    MemZero(s_numbers, sizeof(s_numbers));
    MemZero(s_strings, sizeof(s_strings));
    MemZero(s_windows, sizeof(s_windows));
    MemZero(s_keys, sizeof(s_keys));
    s_mapped.Free();
    for (uint32_t s = 0; s < PR_STORES; ++s) pClearSave(s, 0);
}

// Returns the account and character stores to their defaults and discards their unsaved changes;
// local flags and the choices stay.
void PrResetAccount() {
    pCheckLoaded();
    const PrHooks& h = pHooks();
    uint32_t now = h.timeNowMs();
    for (uint32_t s = PR_STORE_ACCOUNT; s <= PR_STORE_CHARACTER; ++s) {
        pClearSave(s, now);
        h.timerKill(s);
    }
    pSetWindowDefaults();
    pSetAccountDefaults();
    pSetFlagDefaults(PR_STORE_CHARACTER);
}

// ---- Flags, numbers, choices, strings, key map ----

uint32_t PrGetFlag(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_FLAGS);
    return s_flags[index];
}

void PrCoreSetFlag(uint32_t index, uint32_t value, uint32_t save) {
    PR_CHECK(index < PR_FLAGS);
    // Compares truth, not value: 2 over a stored 1 is no change, and the 1 stays.
    if ((value != 0) == (s_flags[index] != 0)) return;
    s_flags[index] = value;
    if (save) pSchedule(PrConstFlag(index).store, 0);
    pHooks().broadcast(PR_EVENT_FLAG, index, value);
}

void PrSetFlag(uint32_t index, uint32_t value) {
    pCheckLoaded();
    PrCoreSetFlag(index, value, 1);
}

uint32_t PrGetNumber(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_NUMBERS);
    return s_numbers[index];
}

void PrSetNumber(uint32_t index, uint32_t value) {
    pCheckLoaded();
    PR_CHECK(index < PR_NUMBERS);
    if (PrConstNumber(index).flags & PR_NUMBER_STRICT) {
        uint32_t ruled = pApplyRule(index, value);
        if (ruled != value) {
            LogPrintfA(2, "Pref: Client value out of range (pref: %u, value: %u, clamped: %u)",
                       index, value, ruled);
            PR_CHECK(ruled == value);
        }
    }
    pNumberCore(index, value, 1);
    // Sent even when the number did not change, and with the ruled value, not the argument.
    pHooks().broadcast(PR_EVENT_NUMBER, index, s_numbers[index]);
}

int32_t PrGetEnum(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_CHOICES);
    const PrChoiceDef& d = PrConstChoice(index);
    // Clamps on reading because pChoiceCore stores an index unchecked.
    uint32_t i = s_choices[index] < d.count ? s_choices[index] : d.count - 1;
    return d.values[i];
}

uint32_t PrGetEnumIndex(uint32_t index) {
    PR_CHECK(index < PR_CHOICES);
    return s_choices[index];
}

void PrSetEnum(uint32_t index, int32_t value) {
    pCheckLoaded();
    PR_CHECK(index < PR_CHOICES);
    // Choices send no broadcast, and a value outside the list selects its first entry.
    pChoiceCore(index, pChoiceIndexOf(index, value), 1);
}

const char16_t* PrGetString(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_STRINGS);
    return s_strings[index];
}

void PrCoreSetString(uint32_t index, const char16_t* text, uint32_t save) {
    PR_CHECK(index < PR_STRINGS);
    if (text == nullptr) text = u"";
    const PrStringDef& d = PrConstString(index);
    // Without PR_STRING_CASE a change of case alone is ignored: anna over Anna keeps Anna.
    int same = (d.flags & PR_STRING_CASE) ? StrCmpW(text, s_strings[index], PR_STRING_CHARS)
                                          : StrCmpIW(text, s_strings[index], PR_STRING_CHARS);
    if (same == 0) return;
    StrCopyW(s_strings[index], text, PR_STRING_CHARS);
    if (save) pSchedule(d.store, 0);
}

void PrSetString(uint32_t index, const char16_t* text) {
    pCheckLoaded();
    PrCoreSetString(index, text, 1);
}

const uint32_t* PrGetKeyMap() {
    pCheckLoaded();
    return s_keys;
}

const uint32_t* PrDefaultKeyMap() { return pHooks().defaultKeyMap(); }

void PrCoreSetKeyMap(const uint32_t* keys, uint32_t save) {
    if (MemCompare(keys, s_keys, sizeof(s_keys)) == 0) return;
    MemCopy(s_keys, keys, sizeof(s_keys));
    if (save) pSchedule(PR_STORE_ACCOUNT, 0);
    pHooks().setKeyMap(s_keys, PR_KEYS);
}

void PrSetKeyMap(uint32_t count, const uint32_t* keys) {
    pCheckLoaded();
    PR_CHECK(count == PR_KEYS);
    PR_CHECK(keys != nullptr);
    PrCoreSetKeyMap(keys, 1);
}

// ---- Window placements ----

void PrGetWindow(uint32_t index, PrWindow* out) {
    pCheckLoaded();
    PR_CHECK(index < PR_WINDOWS);
    *out = s_windows[index];
}

void PrCoreSetWindow(uint32_t index, const PrWindow* window, uint32_t save) {
    PR_CHECK(index < PR_WINDOWS);
    if (pWindowsEqual(*window, s_windows[index])) return;
    s_windows[index] = *window;
    if (save) pSchedule(PrConstWindow(index).store, 1);
    // The value is the address of the static entry, so it stays valid but shows later changes too.
    pHooks().broadcast(PR_EVENT_WINDOW, index, reinterpret_cast<uintptr_t>(&s_windows[index]));
}

void PrSetWindow(uint32_t index, const PrWindow* window) {
    pCheckLoaded();
    PrCoreSetWindow(index, window, 1);
}

uint32_t PrIsWindowOpen(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_WINDOWS);
    return s_windows[index].flags & 1;
}

void PrSetWindowOpen(uint32_t index, uint32_t open) {
    PR_CHECK(index < PR_WINDOWS);
    PrWindow w = s_windows[index];
    w.flags = (w.flags & ~1u) | (open ? 1u : 0u);
    PrCoreSetWindow(index, &w, 1);
}

void PrResetWindow(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_WINDOWS);
    PrWindow w = pWindowDefault(index);
    PrCoreSetWindow(index, &w, 1);
}

void PrSetWindowDefaultsFor(uint32_t index) {
    PR_CHECK(index < PR_WINDOWS);
    PrWindow w = pWindowDefault(index);
    PrCoreSetWindow(index, &w, 0);
}

// The open state counts: a window open by default that has been closed is not at its default.
uint32_t PrIsWindowDefault(uint32_t index) {
    pCheckLoaded();
    PR_CHECK(index < PR_WINDOWS);
    return pWindowsEqual(s_windows[index], pWindowDefault(index)) ? 1u : 0u;
}

namespace IPrApi {

// {window flag, placement flag}: the default bit and the four anchors.
const uint32_t kPlacementBits[5][2] = {{2, 1}, {4, 2}, {8, 16}, {16, 8}, {32, 4}};

// Maps the bits of one side's flags to the other's (side 0 window, 1 placement).
uint32_t pMapPlacementBits(uint32_t flags, uint32_t from) {
    // Bits without a pair, such as the window's open bit, are dropped. Window flags 10 (2 and 8)
    // become placement flags 17 (1 and 16), and mapping 17 back gives 10.
    uint32_t f = 0;
    for (const auto& pair : kPlacementBits)
        if (flags & pair[from]) f |= pair[1 - from];
    return f;
}

// The two rectangles keep their second and fourth edges in swapped slots.
void pSwapRect(const float in[4], float out[4]) {
    // The swap is its own inverse, so both directions share it: {1, 2, 3, 4} becomes {1, 4, 3, 2}.
    out[0] = in[0];
    out[1] = in[3];
    out[2] = in[2];
    out[3] = in[1];
}

}  // namespace IPrApi

uint32_t PrWindowsEqual(const PrWindow* a, const PrWindow* b) {
    return pWindowsEqual(*a, *b) ? 1u : 0u;
}

void PrWindowToPlacement(const PrWindow* w, PrPlacement* out) {
    out->flags = pMapPlacementBits(w->flags, 0);
    pSwapRect(w->rect, out->rect);
}

void PrWindowFromPlacement(uint32_t index, const PrPlacement* p, PrWindow* out) {
    // Reads the current window first because a placement has no open bit; the line below keeps it.
    PrGetWindow(index, out);
    out->flags = (out->flags & 1) | pMapPlacementBits(p->flags, 1);
    pSwapRect(p->rect, out->rect);
}

// ---- Chat filter and adapter ----

uint32_t PrGetChatFilterLevel() {
    pCheckLoaded();
    uint32_t territory = pHooks().getAccountTerritory();
    if (territory == 5 || territory == 6) return 3;
    if (s_flags[2]) return 2;
    if (!s_flags[3]) return 1;
    return 0;
}

// Writes the two flags that PrGetChatFilterLevel reads: level 2 sets flag 2, level 0 sets flag 3,
// and any other level clears both, which reads back as 1 unless the territory forces 3.
void PrSetChatFilterLevel(uint32_t level) {
    PrSetFlag(2, level == 2 ? 1u : 0u);
    PrSetFlag(3, level == 0 ? 1u : 0u);
}

// Turns adapter capability bits and memory into six default settings. Caps 0x101040 with 64 MiB
// and a = b = 1 give {0, 1, 2, 2, 3, 0}; no caps and no memory give {0, 0, 0, 1, 1, 2}.
void PrGetAdapterDefaults(uint32_t fromDevice, uint32_t out[6]) {
    const PrHooks& h = pHooks();
    uint32_t caps = 0, mem = 0, a = 1, b = 1;
    if (fromDevice == 0) {
        h.adapterQuery(&caps, &mem);
    } else {
        caps = h.devGetSetting(18);
        mem = h.devGetSetting(23);
        a = h.devGetSetting(19);
        b = h.devGetSetting(20);
    }
    // Rounds bytes to the nearest MiB, so 63.5 MiB counts as 64; the sum is 64-bit because it
    // could overflow 32 bits near 4 GiB.
    uint32_t m = static_cast<uint32_t>((static_cast<uint64_t>(mem) + 0x80000) >> 20);
    bool hw = (caps & 0x1000) && (caps & 0x100000);
    out[0] = hw && a >= 2 ? 1 : 0;
    out[1] = hw && m >= 64 && a >= 1 ? 1 : 0;
    out[2] = !((caps & 0x40) && m >= 32) ? 0 : b < 1 ? 1 : b == 1 ? 2 : 3;
    out[3] = m > 32 && b >= 1 ? 2 : 1;
    out[4] = !(m >= 16 && (caps & 0x40) && (a != 0 || b != 0)) ? 1
             : (m > 32 && (caps & 0x1000))                     ? 3
                                                               : 2;
    out[5] = m <= 8 ? 2 : m <= 16 ? 1 : 0;
}

// ---- Record streams and saving ----

void PrLoadAccountData(uint32_t size, const uint8_t* bytes) {
    pCheckLoaded();
    PrDataRead(PR_STORE_ACCOUNT, size, bytes);
}

void PrLoadCharacterData(uint32_t size, const uint8_t* bytes) {
    pCheckLoaded();
    PrDataRead(PR_STORE_CHARACTER, size, bytes);
}

void PrSaveStore(uint32_t store) {
    PR_CHECK(store < PR_STORES);
    const PrHooks& h = pHooks();
    if (store == PR_STORE_LOCAL) {
        pSaveLocal();
    } else if (s_save[store].dirty) {
        Array<uint8_t> stream;
        PrDataWrite(store, stream);
        if (stream.Count() != 0) {
            if (store == PR_STORE_ACCOUNT)
                h.uploadAccount(stream.Data(), stream.Count());
            else
                h.uploadCharacter(stream.Data(), stream.Count());
        }
    }
    // Also lifts the delay cap, so the next change starts a full wait.
    pClearSave(store, h.timeNowMs());
}

void PrFlush() {
    if (!s_loaded) return;
    for (uint32_t s = 0; s < PR_STORES; ++s) {
        if (!s_save[s].pending) continue;
        // Killed first, or the timer would save the store a second time later.
        pHooks().timerKill(s);
        PrSaveStore(s);
    }
}

void PrOnQuit(const EvtDispatchInfo*, const void*) { PrFlush(); }

uint32_t PrIsLoaded() { return s_loaded; }
uint32_t PrStoreIsDirty(uint32_t store) { return store < PR_STORES ? s_save[store].dirty : 0; }
uint32_t PrStoreIsPending(uint32_t store) { return store < PR_STORES ? s_save[store].pending : 0; }

// Inverse of PrNumberStoredValue: finds the table row by stored value and passes on its internal
// one, with save 0. A number without a table is taken as it is.
void PrCoreSetNumberStored(uint32_t index, uint32_t stored) {
    PR_CHECK(index < PR_NUMBERS);
    uint32_t count = 0;
    const PrMapPair* t = pTable(index, &count);
    uint32_t internal = stored;
    if (t != nullptr) {
        uint32_t i = 0;
        while (i < count && t[i].stored != stored) ++i;
        if (i == count) return;  // not a value of the table: outside input, skipped
        internal = t[i].internal;
    }
    pNumberCore(index, internal, 0);
}

uint32_t PrNumberStoredValue(uint32_t index) {
    PR_CHECK(index < PR_NUMBERS);
    bool found = false;
    int32_t at = pMappedFind(PrConstNumber(index).wireId, &found);
    // No entry means that both forms are equal, so the number itself is returned.
    if (PrConstNumber(index).rule == PR_RULE_MAPPED && found)
        return s_mapped[static_cast<uint32_t>(at)].stored;
    return s_numbers[index];
}

uint32_t PrMappedCount() { return s_mapped.Count(); }
PrMapPair PrMappedGet(uint32_t i) { return s_mapped[i]; }
