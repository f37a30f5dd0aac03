/*
 * Keeps, for each team slot, the open state of skill-list groups in a hash table keyed by purpose,
 * sort method and group. A lookup without a record falls back to a computed default, so a record
 * is made only when a group is toggled or set away from that default. Toggles and changes in
 * attribute points both end by broadcasting the new state, which is how lists on screen learn of
 * it. The memory is shared by all callers, is made on first use and lasts until
 * GmCtlSkListContextDestroy.
 */
#include "Products/Zv/Sk/GmCtlSkListContext.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/FrMsg.h"
#include "client/game/CharCli.h"
#include "client/game/MsCli.h"

namespace {

constexpr uint32_t kDeckBuilderPurpose = 1;
constexpr uint32_t kAttributeMethod = 0;

struct GroupKey {
    uint32_t purpose;
    uint32_t sortMethod;
    uint32_t groupKey;
};

struct GroupRecord {
    GroupKey key;
    HashNode<GroupRecord> node;
    uint32_t open;
};

// Hash and Equal must cover the same three fields, or equal keys could land in different buckets.
struct GroupKeyTraits {
    static uint32_t Hash(const GroupKey& k) {
        const uint32_t bytes[3] = {k.purpose, k.sortMethod, k.groupKey};
        return HashKeyBytes(bytes, sizeof bytes);
    }
    static bool Equal(const GroupRecord& r, const GroupKey& k) {
        return r.key.purpose == k.purpose && r.key.sortMethod == k.sortMethod &&
               r.key.groupKey == k.groupKey;
    }
};

using GroupTable = Hash<GroupRecord, GroupKey, GroupKeyTraits>;

struct AgentSlot {
    GroupTable table;
    // Bit n tells whether attribute n had bought points when last checked, so only a step between
    // none and some counts as a change.
    uint64_t attributesWithPoints = 0;  // bit per attribute (51)
};

struct Memory {
    AgentSlot slots[GM_SKLIST_AGENT_SLOTS];
    Memory() {
        // The links sit inside the records, so the table needs the offset of node; the records
        // themselves are owned and deleted here.
        for (AgentSlot& s : slots)
            s.table.Init(static_cast<uint32_t>(offsetof(GroupRecord, node)), 8);
    }
    ~Memory() {
        for (AgentSlot& s : slots) pEmpty(s);
    }
    static void pEmpty(AgentSlot& s) {
        while (GroupRecord* r = s.table.Head()) {
            // Unlinked before the delete, because the link is part of the record.
            s.table.Remove(r);
            delete r;
        }
        // With the bits cleared, the next refresh sees attributes with points as new and opens
        // their groups again.
        s.attributesWithPoints = 0;
    }
};

Memory*& pMemory() {
    static Memory* memory = nullptr;
    return memory;
}

Memory& pGet() {
    if (pMemory() == nullptr) pMemory() = new Memory();
    return *pMemory();
}

// Only the deck builder's attribute groups start closed: purpose 1, method 0, key 3 gives 0, while
// purpose 2 with the same method and key gives 1.
uint32_t pDefaultOpen(const GroupKey& k) {
    return k.purpose == kDeckBuilderPurpose && k.sortMethod == kAttributeMethod &&
                   k.groupKey < CHAR_ATTRIBUTES
               ? 0
               : 1;
}

void pCheckKey(const GroupKey& k) {
    ASSERTMSG(k.purpose < GM_SKLIST_PURPOSES, "GmCtlSkListContext: purpose out of range");
    ASSERTMSG(k.sortMethod < GM_SKLIST_SORT_METHODS,
              "GmCtlSkListContext: sort method out of range");
}

AgentSlot& pSlot(uint32_t agentId) {
    const uint32_t slot = GmCtlSkListContextSlot(agentId);
    ASSERTMSG(slot < GM_SKLIST_AGENT_SLOTS, "GmCtlSkListContext: agent without a slot");
    return pGet().slots[slot];
}

void pAnnounce(uint32_t agentId, const GroupRecord& r) {
    GmSkListGroupState s{agentId, r.key.purpose, r.key.sortMethod, r.key.groupKey, r.open};
    FrBroadcast(GM_SKLIST_EVENT_GROUP_STATE, reinterpret_cast<FrWord>(&s), 0);
}

// Announces only real changes. A record that returns to its default is kept, not deleted.
void pSet(AgentSlot& slot, const GroupKey& k, uint32_t open, uint32_t agentId) {
    pCheckKey(k);
    if (GroupRecord* r = slot.table.Find(k)) {
        if (r->open == open) return;
        r->open = open;
        pAnnounce(agentId, *r);
        return;
    }
    if (open == pDefaultOpen(k)) return;
    GroupRecord* r = new GroupRecord{k, {}, open};
    slot.table.InsertKey(r, k);
    pAnnounce(agentId, *r);
}

}  // namespace

void GmCtlSkListContextCreate() { pGet(); }

void GmCtlSkListContextDestroy() {
    delete pMemory();
    pMemory() = nullptr;
}

uint32_t GmCtlSkListContextSlot(uint32_t agentId) {
    // Tested first, because the controlled agent id can itself be 0 when there is none.
    if (agentId == 0) return GM_SKLIST_AGENT_SLOTS;
    if (agentId == CharCliGetControlledAgentId()) return 0;
    const CharCliActiveHero* hero = CharCliHeroFindByAgent(agentId);
    // Hero 37 gets slot 38, the last one; hero 38 would need slot 39 and so has none.
    if (hero == nullptr || hero->heroId + 1 >= GM_SKLIST_AGENT_SLOTS) return GM_SKLIST_AGENT_SLOTS;
    return hero->heroId + 1;
}

uint32_t GmCtlSkListContextGetOpen(uint32_t agentId, uint32_t purpose, uint32_t sortMethod,
                                   uint32_t groupKey) {
    // Must come before pCheckKey, which would reject purpose 5.
    if (agentId == 0 || purpose == GM_SKLIST_PURPOSES) return 1;
    const GroupKey k{purpose, sortMethod, groupKey};
    pCheckKey(k);
    const GroupRecord* r = pSlot(agentId).table.Find(k);
    return r ? r->open : pDefaultOpen(k);
}

void GmCtlSkListContextToggle(uint32_t agentId, uint32_t purpose, uint32_t sortMethod,
                              uint32_t groupKey) {
    const GroupKey k{purpose, sortMethod, groupKey};
    pCheckKey(k);
    AgentSlot& slot = pSlot(agentId);
    GroupRecord* r = slot.table.Find(k);
    if (r == nullptr) {
        // The new record starts at the default so that the flip below gives its opposite: 1 for a
        // deck builder attribute group, 0 for others.
        r = new GroupRecord{k, {}, pDefaultOpen(k)};
        slot.table.InsertKey(r, k);
    }
    r->open ^= 1;
    pAnnounce(agentId, *r);
}

void GmCtlSkListAttributeChanged(uint32_t agentId, uint32_t attribute) {
    if (attribute >= CHAR_ATTRIBUTES) {
        LogPrintfA(kLogError, "GmCtlSkList: attribute %u of agent %u ignored", attribute, agentId);
        return;
    }
    const uint32_t slotIndex = GmCtlSkListContextSlot(agentId);
    if (slotIndex >= GM_SKLIST_AGENT_SLOTS) return;
    AgentSlot& slot = pGet().slots[slotIndex];
    const CharCliAttribute* a = CharCliAttributeGet(agentId, attribute);
    const uint64_t bit = 1ull << attribute;
    const bool points = a != nullptr && a->bought != 0;
    // Going from 3 to 5 points stops here, so a group the player toggled by hand stays as it is
    // until the points reach or leave zero.
    if (points == ((slot.attributesWithPoints & bit) != 0)) return;
    slot.attributesWithPoints ^= bit;
    pSet(slot, GroupKey{kDeckBuilderPurpose, kAttributeMethod, attribute}, points ? 1 : 0, agentId);
}

void GmCtlSkListRefreshAgent(uint32_t agentId) {
    ASSERTMSG(GmCtlSkListContextSlot(agentId) < GM_SKLIST_AGENT_SLOTS,
              "GmCtlSkListContext: refresh of an agent without a slot");
    for (uint32_t a = CHAR_ATTRIBUTES; a-- > 0;) GmCtlSkListAttributeChanged(agentId, a);
}

// Nothing is broadcast, so lists already on screen keep their groups as they are.
void GmCtlSkListResetGroups() {
    if (pMemory() == nullptr) return;
    for (AgentSlot& s : pMemory()->slots) Memory::pEmpty(s);
}

void GmCtlSkListRefreshGroups() {
    if (const uint32_t agent = CharCliGetControlledAgentId()) GmCtlSkListRefreshAgent(agent);
    uint32_t cursor = 0;
    // Heroes without a slot are skipped, since GmCtlSkListRefreshAgent asserts that there is one.
    while (const CharCliActiveHero* hero = CharCliHeroEnumActive(&cursor))
        if (GmCtlSkListContextSlot(hero->agentId) < GM_SKLIST_AGENT_SLOTS)
            GmCtlSkListRefreshAgent(hero->agentId);
}

void GmCtlSkListPlayerUpdated(uintptr_t, uintptr_t word1) {
    const uint32_t* member = reinterpret_cast<const uint32_t*>(word1);
    if (member == nullptr || member[1] != MsCliGetPlayerId()) return;
    if (GmCtlSkListContextSlot(member[0]) >= GM_SKLIST_AGENT_SLOTS) {
        LogPrintfA(kLogError, "GmCtlSkList: player update of agent %u without a slot", member[0]);
        return;
    }
    GmCtlSkListRefreshAgent(member[0]);
}
