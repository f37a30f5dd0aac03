// The logged-in account's state as the auth server reports it.

#include "client/net/GcAccount.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "client/net/GcApi.h"
#include "client/net/GcAuthCmd.h"

namespace {

// Keeps one heap-allocated record of what the auth server reported about the account, and answers
// the client's questions from it. The record is created on first use and destroyed by
// GcAccountShutdown; a later call starts again with default values. A login answer fills the sets,
// territories and keys, later answers update parts of them, and logout clears some fields while
// leaving others. Access and feature sets are held twice, as received and as widened by the
// territory rule. Nothing here takes a lock, so callers have to stay on one thread.
struct State {
    char16_t account[GC_ACCOUNT_NAME_CHARS] = {};
    char16_t character[GC_CHAR_NAME_CHARS] = {};
    char16_t security[GC_CHAR_NAME_CHARS] = {};
    uint32_t accountTerritory = 0;
    uint32_t accountType = 0;
    uint32_t territory = 0;
    uint32_t region = 0;
    uint32_t counter = 0;
    uint64_t access = 0, features = 0;
    uint64_t accessEffective = 0, featuresEffective = 0;
    Array<GcEntitlement> entitlements;
    Array<GcCharInfo> characters;
    uint8_t sessionValue[16] = {};
    uint8_t gameKey[16] = {};
    uint32_t extraValue = 0;
    Array<uint8_t> prefsCopy;
    uint32_t uploadState = GC_UPLOAD_NO_COPY;
    uint32_t ping[GC_PING_SLOTS] = {};
    Array<GcContact> contacts;
    uint32_t renamesUsed = 0;  // paid renames during this login
};

// Returns the pointer by reference so that pS can fill it and GcAccountShutdown can set it back to
// null. GcAccountShutdown uses it directly because pS would allocate a record just to delete it.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}

State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

const uint32_t kRegion2Languages[] = {0, 2, 3, 4, 5, 9, 10};
const uint32_t kLanguage0[] = {0};

// Groups of regions 0-6: 0-4 share one, 5 and 6 are each alone.
uint32_t pGroup(uint32_t region) { return region <= 4 ? 0 : region; }

}  // namespace

void GcWipe(void* data, uint32_t size) { MemWipe(data, size); }

// Called only for its side effect of creating the record.
void GcAccountInit() { pS(); }

void GcAccountShutdown() {
    State*& s = pSlot();
    if (!s) return;
    // The keys are wiped before the delete because freeing memory does not erase it. Pointers
    // handed out earlier, such as those from GcAccountName, dangle after this.
    GcWipe(s->sessionValue, sizeof(s->sessionValue));
    GcWipe(s->gameKey, sizeof(s->gameKey));
    delete s;
    s = nullptr;
}

void GcGetAccountName(char16_t* buffer, uint32_t size) {
    ASSERTMSG(buffer != nullptr && size != 0, "GcApi: account name buffer missing");
    StrCopyW(buffer, pS().account, size);
}

// These three return pointers into the record itself, so the text changes with the next login or
// character change. Copy it if it has to last.
const char16_t* GcAccountName() { return pS().account; }
const char16_t* GcCurrentCharacter() { return pS().character; }
const char16_t* GcSecurityName() { return pS().security; }

void GcAccountSetCurrentCharacter(const char16_t* name) {
    StrCopyW(pS().character, name ? name : u"", GC_CHAR_NAME_CHARS);
}

void GcAccountKeepLogin(const char16_t* account, const char16_t* security) {
    State& s = pS();
    StrCopyW(s.account, account ? account : u"", GC_ACCOUNT_NAME_CHARS);
    StrCopyW(s.security, security ? security : u"", GC_CHAR_NAME_CHARS);
}

// Does nothing unless access bit 62 is set. With that bit, region 2 gains access bits 0 to 5
// (0x3F) and feature bits 17 and 32, while region 10 gains only access bits 0, 2, 3 and 5 (0x2D)
// and no features. Bits are only added, never removed.
void GcApplyTerritoryRule(uint64_t* access, uint64_t* features, uint32_t region) {
    if (!(*access & (1ull << 62))) return;
    if (region != 10 && region != 12) {
        *access |= 0x3F;
        *features |= (1ull << 17) | (1ull << 32);
    } else {
        *access |= (1ull << 0) | (1ull << 2) | (1ull << 3) | (1ull << 5);
    }
}

namespace {
void pSetEntitlements(const GcEntitlement* e, uint32_t count) {
    State& s = pS();
    s.entitlements.SetCount(0);
    // Entries past the limit are dropped in the order received, before sorting.
    const uint32_t n = std::min(count, GC_ENTITLEMENTS_MAX);
    for (uint32_t i = 0; i < n; ++i) s.entitlements.Append(e[i]);
    // GcGetAccountEntitlement does a binary search by id, so the list has to be in ascending
    // order.
    std::sort(s.entitlements.Data(), s.entitlements.Data() + s.entitlements.Count(),
              [](const GcEntitlement& x, const GcEntitlement& y) { return x.id < y.id; });
}
}  // namespace

void GcAccountApplyLogin(const GcLoginAnswer* a) {
    State& s = pS();
    s.accountTerritory = a->territory;
    s.accountType = a->type;
    // Starts equal to the account's own territory; GcSetTerritory may change this one later, while
    // accountTerritory keeps the login value.
    s.territory = a->territory;
    s.region = a->region;
    MemCopy(s.sessionValue, a->sessionValue, 16);
    MemCopy(s.gameKey, a->gameKey, 16);
    s.access = s.accessEffective = a->access;
    s.features = s.featuresEffective = a->features;
    s.counter = a->counter;
    pSetEntitlements(a->entitlements, a->entitlementCount);
    s.renamesUsed = 0;
    // Runs last because it needs the new region and the freshly copied effective sets.
    GcApplyTerritoryRule(&s.accessEffective, &s.featuresEffective, s.region);
}

void GcAccountSetAccess(uint64_t access, uint64_t features, const GcEntitlement* entitlements,
                        uint32_t count) {
    State& s = pS();
    // The effective sets restart from the received values, so bits the rule added to the previous
    // sets do not linger. The rule then uses the region kept from the login.
    s.access = s.accessEffective = access;
    s.features = s.featuresEffective = features;
    pSetEntitlements(entitlements, count);
    GcApplyTerritoryRule(&s.accessEffective, &s.featuresEffective, s.region);
}

void GcAccountAddContact(const GcContact* contact) { pS().contacts.Append(*contact); }

uint32_t GcAccountContactCount() { return pS().contacts.Count(); }

// Compares all 16 key bytes and returns the first match. GcAccountAddContact appends without
// looking for duplicates, so the earliest record of a key is the one found.
uint32_t GcFindContact(const uint32_t key[4], GcContact* out) {
    ASSERTMSG(out != nullptr, "GcApi: contact output missing");
    const Array<GcContact>& c = pS().contacts;
    for (uint32_t i = 0; i < c.Count(); ++i) {
        if (MemCompare(c[i].key, key, 16) == 0) {
            *out = c[i];
            return 1;
        }
    }
    return 0;
}

void GcAccountForgetCharacter() {
    State& s = pS();
    s.character[0] = 0;
    GcWipe(s.gameKey, sizeof(s.gameKey));
}

// Leaves the character list, the session value and the access sets alone; GcAccountLogoutClear
// handles those.
void GcAccountClear() {
    State& s = pS();
    GcAccountForgetCharacter();
    s.uploadState = GC_UPLOAD_NO_COPY;
    s.entitlements.Free();
    s.contacts.Free();
}

// The account name, territories, region and counter keep their values after logout.
void GcAccountLogoutClear() {
    State& s = pS();
    GcAccountClear();
    GcWipe(s.sessionValue, sizeof(s.sessionValue));
    s.characters.Free();
    s.renamesUsed = 0;
    s.accountType = 0;
    s.access = s.features = s.accessEffective = s.featuresEffective = 0;
}

uint32_t GcGetRenamesUsed() { return pS().renamesUsed; }

void GcNoteRenameUsed() { ++pS().renamesUsed; }

uint32_t GcGetCharacterCount() { return pS().characters.Count(); }

uint32_t GcGetCharacterInfoAt(uint32_t index, GcCharInfo* out) {
    ASSERT(out != nullptr);
    State& s = pS();
    if (index >= s.characters.Count()) {
        // An index past the end still gives the caller a defined, zeroed record along with the 0
        // result.
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = s.characters[index];
    return 1;
}

const GcCharInfo* GcGetCharacterInfo(const char16_t* name, GcCharInfo* out) {
    State& s = pS();
    if (!name) name = s.character;
    for (uint32_t i = 0; i < s.characters.Count(); ++i) {
        if (StrCmpW(s.characters[i].name, name, GC_CHAR_NAME_CHARS) == 0) {
            if (out) *out = s.characters[i];
            // Points into the list itself, so it is valid only until the list grows or is freed.
            return &s.characters[i];
        }
    }
    return nullptr;
}

// Adding an entry may move the array, so entry pointers obtained before this call must not be used
// after it.
GcCharInfo* GcAccountCharacter(const char16_t* name) {
    State& s = pS();
    if (const GcCharInfo* c = GcGetCharacterInfo(name, nullptr)) return const_cast<GcCharInfo*>(c);
    GcCharInfo info;
    MemZero(&info, sizeof(info));
    StrCopyW(info.name, name, GC_CHAR_NAME_CHARS);
    s.characters.Append(info);
    return &s.characters[s.characters.Count() - 1];
}

// Unlike GcAccountCharacter it never adds an entry, so an answer about an unknown character cannot
// create one.
GcCharInfo* GcAccountFindCharacter(const char16_t* name, const char* what) {
    if (const GcCharInfo* c = GcGetCharacterInfo(name, nullptr)) return const_cast<GcCharInfo*>(c);
    LogPrintfA(kLogError, "GcAccount: %s of a character not in the list ignored", what);
    return nullptr;
}

uint64_t GcGetAccountAccess(uint32_t effective) {
    return effective ? pS().accessEffective : pS().access;
}
uint64_t GcGetAccountFeatures(uint32_t effective) {
    return effective ? pS().featuresEffective : pS().features;
}

uint32_t GcGetAccountEntitlement(uint16_t id) {
    const Array<GcEntitlement>& e = pS().entitlements;
    // Searches the half-open range from lo to hi. With ids 3, 7, 9 and a search for 9, mid is 1
    // (id 7, too small), lo becomes 2, and mid 2 matches. The result 0 means either a missing id
    // or a stored count of 0.
    uint32_t lo = 0, hi = e.Count();
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (e[mid].id == id) return e[mid].count;
        if (e[mid].id < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

uint32_t GcGetAccountTerritory() { return pS().accountTerritory; }
uint32_t GcGetAccountType() { return pS().accountType; }
uint32_t GcGetTerritory() { return pS().territory; }
void GcSetTerritory(uint32_t territory) {
    // GC_TERRITORY_CURRENT means keep the present territory, so it is not stored.
    if (territory != GC_TERRITORY_CURRENT) pS().territory = territory;
}
uint32_t GcGetAccountRegion() { return pS().region; }
uint32_t GcPasswordCheckLength(const char16_t* password) {
    if (!password) return 0;
    // Stops at the seventh character, so longer passwords are not read further. A six-character
    // one ends with n at 6 and gives 0.
    uint32_t n = 0;
    while (n < 7 && password[n] != 0) ++n;
    return n >= 7 ? 1 : 0;
}

int32_t GcGetServerRegion(int32_t* region) {
    uint32_t value = 0;
    // 0xFFFFFFFF is treated as no region, since as a signed value it would be the same -1 that
    // reports failure.
    if (GcGetSessionValue(&value) != 0 || value == 0xFFFFFFFFu) {
        if (region) *region = -1;
        return -1;
    }
    if (region) *region = static_cast<int32_t>(value);
    return 0;
}

uint32_t GcGetAccountCounter() { return pS().counter; }
void GcIncAccountCounter() { ++pS().counter; }

void GcGetSessionValues(uint8_t* sessionValue, uint8_t* gameKey) {
    if (sessionValue) MemCopy(sessionValue, pS().sessionValue, 16);
    if (gameKey) MemCopy(gameKey, pS().gameKey, 16);
}

void GcAccountSetGameKey(const uint8_t* key) { MemCopy(pS().gameKey, key, 16); }

uint32_t GcGetExtraValue() { return pS().extraValue; }
void GcAccountSetExtraValue(uint32_t value) { pS().extraValue = value; }

uint32_t GcAccountUploadState() { return pS().uploadState; }
void GcAccountSetUploadState(uint32_t state) { pS().uploadState = state; }

void GcAccountSetPrefsCopy(const uint8_t* data, uint32_t size) {
    State& s = pS();
    s.prefsCopy.SetCount(0);
    for (uint32_t i = 0; i < size; ++i) s.prefsCopy.Append(data[i]);
    // Leaves the GC_UPLOAD_NO_COPY state, as a server copy is now held. GcAccountKeepUpload
    // replaces the same bytes but does not touch this state.
    s.uploadState = 0;
}

void GcGetAccountPrefs(Array<uint8_t>* out) {
    ASSERTMSG(out != nullptr, "GcApi: preference copy output missing");
    out->SetCount(0);
    const Array<uint8_t>& c = pS().prefsCopy;
    for (uint32_t i = 0; i < c.Count(); ++i) out->Append(c[i]);
}

uint32_t GcAccountUploadEquals(const uint8_t* data, uint32_t size) {
    const Array<uint8_t>& u = pS().prefsCopy;
    if (u.Count() != size) return 0;
    // The size test comes first so that the compare stays within both buffers, and two empty
    // copies are equal without reading data.
    return size == 0 || MemCompare(u.Data(), data, size) == 0 ? 1u : 0u;
}

void GcAccountKeepUpload(const uint8_t* data, uint32_t size) {
    Array<uint8_t>& u = pS().prefsCopy;
    u.SetCount(0);
    for (uint32_t i = 0; i < size; ++i) u.Append(data[i]);
}

void GcAddPing(uint32_t value) {
    State& s = pS();
    if (value <= GC_PING_MAX) {
        // Shifts from the oldest slot down, so each value is copied before it is overwritten; the
        // oldest one falls out.
        for (uint32_t i = GC_PING_SLOTS - 1; i > 0; --i) s.ping[i] = s.ping[i - 1];
        s.ping[0] = value;
    }
    // Posted even for a value above GC_PING_MAX, which is left out of the history.
    GcApiPost(GC_EVENT_PING, &value, sizeof(value));
}

void GcClearPing() { MemZero(pS().ping, sizeof(pS().ping)); }

// A zero slot counts as unused and ends the average. Slots 40, 60, 0 give latest 40 and average
// 100 / 2 = 50; an empty history gives 0 for both and avoids a division by zero.
void GcGetPing(uint32_t* latest, uint32_t* average) {
    State& s = pS();
    uint32_t n = 0;
    uint64_t sum = 0;
    while (n < GC_PING_SLOTS && s.ping[n]) sum += s.ping[n++];
    if (latest) *latest = s.ping[0];
    if (average) *average = n ? uint32_t(sum / n) : 0;
}

// Regions 1 and 4 are in the same group, 5 and 6 are not, and a region above 6 matches nothing.
// The value 0xFFFFFFFE for b stands for the shared group of regions 0 to 4.
uint32_t GcRegionSameGroup(uint32_t a, uint32_t b) {
    if (a > 6) return 0;
    if (b == 0xFFFFFFFEu) return a != 5 && a != 6 ? 1u : 0u;
    if (b > 6) return 0;
    return pGroup(a) == pGroup(b) ? 1u : 0u;
}

const uint32_t* GcRegionLanguages(uint32_t region, uint32_t* count) {
    if (region == 2) {
        // Has to equal the length of kRegion2Languages, since callers use it to walk the table.
        if (count) *count = 7;
        return kRegion2Languages;
    }
    if (count) *count = 1;
    return kLanguage0;
}

// Returns the language itself when region 2 lists it, otherwise 0: in region 2, language 4 gives 4
// and language 7 gives 0. Any other region gives 0, the one entry in its list.
uint32_t DistrictLanguageCheck(uint32_t region, uint32_t language) {
    if (region != 2) return 0;
    for (uint32_t l : kRegion2Languages)
        if (l == language) return language;
    return 0;
}
