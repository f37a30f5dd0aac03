// The hero commander registry in the in-game UI context.
#include "Products/Zv/Gm/GmHeroCommander.h"

#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrMsg.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"
#include "client/game/PyCli.h"

namespace {

// Keeps two linked tables in the in-game UI context: records sorted by hero id, and an array that
// gives the hero id in each commander slot, 0 when free. Adding and removing go through pFindOrAdd
// and pRemoveAt, which change both tables together. Party positions are numbered over the player's
// own heroes only and are renewed by Add and Sync, or shifted by Remove. The agent and pet lookups
// at the end build on these records to find the hero or the panel row for an agent.
constexpr uint32_t kPoolAgentWord = 1;

Array<GmCommanderRecord>& pRecords() { return GmContextGet()->commanderRecords; }
uint32_t* pSlots() { return GmContextGet()->commanderSlots; }

// The index of the hero's record, or where it would go.
uint32_t pLowerBound(uint32_t heroId) {
    // With ids 3, 7 and 9, a search for 7 gives 1, for 8 gives 2 and for 10 gives 3, the count.
    // Callers must therefore check both the bound and the id.
    const Array<GmCommanderRecord>& r = pRecords();
    uint32_t lo = 0, hi = r.Count();
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (r[mid].heroId < heroId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The pointer leads into the array, so do not keep it across an insertion or a removal, which can
// move the records.
GmCommanderRecord* pFind(uint32_t heroId) {
    Array<GmCommanderRecord>& r = pRecords();
    const uint32_t at = pLowerBound(heroId);
    return at < r.Count() && r[at].heroId == heroId ? &r[at] : nullptr;
}

GmCommanderRecord* pFindOrAdd(uint32_t heroId) {
    if (GmCommanderRecord* found = pFind(heroId)) return found;
    uint32_t* slots = pSlots();
    uint32_t slot = 0;
    while (slot < GM_COMMANDER_SLOTS && slots[slot] != 0) ++slot;
    if (slot == GM_COMMANDER_SLOTS) {
        // The party reports more heroes than there are commanders.
        LogPrintfA(kLogError, "GmHeroCommander: no commander left for hero %u", heroId);
        return nullptr;
    }
    // The slot and the record are written together; GmHeroCommanderEnum asserts that every
    // occupied slot has a record.
    slots[slot] = heroId;
    const uint32_t at = pLowerBound(heroId);
    // The position stays -1 until the caller sets it. Inserting at the lower bound keeps the order
    // that the binary search relies on.
    pRecords().Insert(at, GmCommanderRecord{-1, slot, heroId});
    return &pRecords()[at];
}

void pRemoveAt(uint32_t index) {
    // The slot is freed first because its number is read from the record about to go.
    pSlots()[pRecords()[index].slot] = 0;
    pRecords().RemoveOrdered(index);
}

// The player's own heroes of the party in party order.
std::vector<uint32_t> pOwnHeroes() {
    std::vector<uint32_t> heroes;
    const uint32_t player = MsCliGetPlayerId();
    for (uint32_t i = 0;; ++i) {
        const PartyClient::Hero* h = PyCliGetHero(0, i);
        if (!h) break;
        // Heroes of other players are skipped without leaving a gap: if the first and third heroes
        // are the player's, they get positions 0 and 1.
        if (h->ownerId == player) heroes.push_back(h->heroId);
    }
    return heroes;
}

}  // namespace

const GmCommanderRecord* GmHeroCommanderFind(uint32_t heroId) { return pFind(heroId); }

const GmCommanderRecord* GmHeroCommanderFindBySlot(uint32_t slot) {
    if (slot >= GM_COMMANDER_SLOTS || pSlots()[slot] == 0) return nullptr;
    return pFind(pSlots()[slot]);
}

const GmCommanderRecord* GmHeroCommanderEnum(uint32_t* cursor) {
    ASSERTMSG(cursor != nullptr, "GmHeroCommander: no cursor");
    for (uint32_t slot = *cursor; slot < GM_COMMANDER_SLOTS; ++slot) {
        if (pSlots()[slot] == 0) continue;
        const GmCommanderRecord* r = pFind(pSlots()[slot]);
        ASSERTMSG(r != nullptr, "GmHeroCommander: an occupied slot without a record");
        *cursor = slot + 1;
        return r;
    }
    *cursor = GM_COMMANDER_SLOTS;
    return nullptr;
}

int32_t GmHeroCommanderGetPartyPosition(uint32_t heroId) {
    const std::vector<uint32_t> heroes = pOwnHeroes();
    for (size_t i = 0; i < heroes.size(); ++i)
        if (heroes[i] == heroId) return int32_t(i);
    return -1;
}

const GmCommanderRecord* GmHeroCommanderFindOrAdd(uint32_t heroId) { return pFindOrAdd(heroId); }

const GmCommanderRecord* GmHeroCommanderAdd(uint32_t heroId) {
    // Checked before anything is added, so a hero who is refused takes up no slot.
    const int32_t position = GmHeroCommanderGetPartyPosition(heroId);
    if (position < 0) {
        LogPrintfA(kLogError, "GmHeroCommander: hero %u is not the player's in the party", heroId);
        return nullptr;
    }
    GmCommanderRecord* r = pFindOrAdd(heroId);
    if (r) r->partyPosition = position;
    return r;
}

void GmHeroCommanderSync() {
    const std::vector<uint32_t> heroes = pOwnHeroes();
    Array<GmCommanderRecord>& records = pRecords();
    // Runs from the end because a removal shifts the records behind it. Doing this before the
    // additions frees slots for newcomers.
    for (uint32_t i = records.Count(); i-- > 0;) {
        bool present = false;
        for (uint32_t h : heroes) present |= h == records[i].heroId;
        if (!present) pRemoveAt(i);
    }
    for (size_t i = 0; i < heroes.size(); ++i) {
        GmCommanderRecord* r = pFindOrAdd(heroes[i]);
        // With every slot taken, this hero is passed over and the rest still get their positions.
        if (!r) continue;
        r->partyPosition = int32_t(i);
        if (PrIsWindowOpen(GmHeroCommanderPrefSlot(r->slot)))
            FrBroadcast(GM_EVENT_COMMANDER_OPEN, heroes[i], 0);
    }
}

void GmHeroCommanderRemove(uint32_t heroId) {
    Array<GmCommanderRecord>& records = pRecords();
    const uint32_t at = pLowerBound(heroId);
    if (at >= records.Count() || records[at].heroId != heroId) return;
    // Read before the removal. A position of -1 turns into the largest unsigned value, so removing
    // a hero without a position moves nobody up.
    const uint32_t removed = uint32_t(records[at].partyPosition);
    pRemoveAt(at);
    for (uint32_t i = 0; i < records.Count(); ++i) {
        GmCommanderRecord& r = records[i];
        if (uint32_t(r.partyPosition) <= removed) continue;
        // Removing position 1 from 0 to 3 turns 2 into 1 and 3 into 2. The position changes even
        // when the hero has no agent; only the event is left out.
        --r.partyPosition;
        const uint32_t* pool = CharCliHeroGetData(r.heroId);
        if (!pool || !pool[kPoolAgentWord]) {
            LogPrintfA(kLogError, "GmHeroCommander: hero %u has no agent", r.heroId);
            continue;
        }
        FrBroadcast(GM_EVENT_COMMANDER_POSITION, pool[kPoolAgentWord], 0);
    }
}

uint32_t GmHeroCommanderFindByAgent(uint32_t agentId) {
    const Array<GmCommanderRecord>& records = pRecords();
    for (uint32_t i = 0; i < records.Count(); ++i) {
        const uint32_t* pool = CharCliHeroGetData(records[i].heroId);
        // Agent 0 stands for no agent, so it must not match a hero whose agent word is 0.
        if (agentId && pool && pool[kPoolAgentWord] == agentId) return records[i].heroId;
    }
    return 0;
}

uint32_t GmHeroCommanderPrefSlot(uint32_t slot) {
    ASSERTMSG(slot < GM_COMMANDER_SLOTS, "GmHeroCommander: a slot out of range");
    return slot < 3 ? slot + 50 : slot + 90;
}

float GmChatLineMargin(uint32_t language) {
    return language == 1 || language == 6 || language == 7 || language == 8 ? 6.0f : 2.0f;
}

uint32_t GmPetCommanderFindPet(uint32_t ownerAgent) {
    if (!ownerAgent) return 0;
    uint32_t cursor = 0;
    while (const uint32_t pet = CharCliPetEnum(&cursor)) {
        // Cleared for each pet, so no words from the previous one remain.
        uint32_t rec[CHAR_PET_WORDS] = {};
        if (CharCliPetGet(pet, rec) && rec[CHAR_PET_WORD_OWNER] == ownerAgent) return pet;
    }
    return 0;
}

uint32_t GmPetCommanderRow(uint32_t petAgent) {
    uint32_t rec[CHAR_PET_WORDS] = {};
    if (!petAgent || !CharCliPetGet(petAgent, rec)) return ~0u;
    const uint32_t owner = rec[CHAR_PET_WORD_OWNER];
    // The controlled character is tried before the heroes, so its pet gets the player row without
    // a registry lookup.
    if (owner && owner == CharCliGetControlledAgentId()) return GM_PET_COMMANDER_ROW_PLAYER;
    const CharCliActiveHero* hero = owner ? CharCliHeroFindByAgent(owner) : nullptr;
    // The registry lives in the context, so it is consulted only while that exists.
    const GmCommanderRecord* r =
        hero && GmContextExists() ? GmHeroCommanderFind(hero->heroId) : nullptr;
    // The bound keeps the result within the hero rows: slot 2 gives the player row plus 3, which
    // is 33.
    if (r && r->slot < GM_PET_COMMANDER_ROWS - 1) return GM_PET_COMMANDER_ROW_PLAYER + 1 + r->slot;
    return ~0u;
}
