/*
 * Keeps one account record in memory, built on first use and freed by AcctCliShutdown. The setters
 * store first and broadcast afterwards, so a listener that queries from inside the event reads the
 * new values; only the offer row changes without an event. A whole unlock set replaces the
 * previous one, while a single skill unlock adds to it.
 */
#include "client/game/AcctCli.h"

#include <map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "client/game/CharCli.h"
#include "client/game/ConstSkill.h"

namespace {

struct Feature {
    uint32_t total;
    uint32_t used;
};

struct State {
    std::map<uint32_t, Feature> features;
    uint32_t offerRow = ACCT_OFFER_ROW_NONE;
    BitArray skills;
    BitArray upgrades;
    bool loaded = false;
};

State*& pSlot() {
    static State* s = nullptr;
    return s;
}
// Creates the record on demand, so even a plain query before any setter works and sees the
// defaults.
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

// Feature kinds are small numbers; the table is bounded all the same.
constexpr size_t kMaxFeatures = 1024;

uint32_t pCut(uint32_t size) {
    if (size <= ACCT_UNLOCK_BYTES_MAX) return size;
    LogPrintfA(kLogError, "AcctCli: unlock set of %u bytes cut", size);
    return ACCT_UNLOCK_BYTES_MAX;
}

}  // namespace

void AcctCliShutdown() {
    State*& s = pSlot();
    delete s;
    // With the slot back at null, a later call starts a fresh State instead of touching the freed
    // one.
    s = nullptr;
    AcctCliTemplateShutdown();
}

void AcctCliSetFeature(uint32_t kind, uint32_t total, uint32_t used) {
    State& s = pS();
    // A full table still accepts new counts for a kind it already holds.
    if (!s.features.count(kind) && s.features.size() >= kMaxFeatures) {
        LogPrintfA(kLogError, "AcctCli: feature %u ignored, table full", kind);
        return;
    }
    s.features[kind] = {total, used};
    CharCliBroadcast(ACCT_EVENT_CHANGED);
}

uint32_t AcctCliGetFeatureTotal(uint32_t kind) {
    auto it = pS().features.find(kind);
    return it == pS().features.end() ? 0 : it->second.total;
}

uint32_t AcctCliGetFeatureRemaining(uint32_t kind) {
    auto it = pS().features.find(kind);
    // Used may exceed total: 5 bought and 7 used answer 0, where the unsigned subtraction would
    // wrap to 4294967294.
    if (it == pS().features.end() || it->second.used >= it->second.total) return 0;
    return it->second.total - it->second.used;
}

void AcctCliSetOfferRow(uint32_t row) { pS().offerRow = row; }
uint32_t AcctCliGetOfferRow() { return pS().offerRow; }

void AcctCliSetUnlockedSkills(const uint8_t* bytes, uint32_t size) {
    State& s = pS();
    s.skills.Clear();
    if (bytes) s.skills.FromBytes(bytes, pCut(size));
    CharCliBroadcast(ACCT_EVENT_SKILLS);
}

void AcctCliOnSkillUnlocked(uint32_t skillId) {
    if (skillId == 0 || skillId >= CONST_SKILL_COUNT) {
        LogPrintfA(kLogError, "AcctCli: unlock of skill %u ignored", skillId);
        return;
    }
    pS().skills.Set(skillId);
    CharCliBroadcast(ACCT_EVENT_SKILL_UNLOCKED, skillId);
    CharCliBroadcast(ACCT_EVENT_SKILLS);
}

void AcctCliGetUnlockedSkills(AcctCliBitWords* out) {
    ASSERT(out);
    // The caller borrows these words and should read them before the set changes again.
    const Array<uint32_t>& w = pS().skills.Words();
    out->words = w.Data();
    out->count = w.Count();
}

uint32_t AcctCliIsSkillUnlocked(uint32_t skillId) { return pS().skills.Test(skillId) ? 1u : 0u; }

void AcctCliSetUnlockBits(const uint8_t* bytes, uint32_t size) {
    State& s = pS();
    s.upgrades.Clear();
    if (bytes) s.upgrades.FromBytes(bytes, pCut(size));
    CharCliBroadcast(ACCT_EVENT_UNLOCKS);
    // Raised before its event and only once until shutdown; a null set counts as an arrival too.
    if (!s.loaded) {
        s.loaded = true;
        CharCliBroadcast(ACCT_EVENT_UNLOCKS_LOADED);
    }
}

const BitArray* AcctCliGetUnlockBits() { return &pS().upgrades; }
uint32_t AcctCliUnlocksLoaded() { return pS().loaded ? 1u : 0u; }
