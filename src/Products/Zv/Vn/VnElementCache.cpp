// The crafter's material index.
#include "Products/Zv/Vn/VnElementCache.h"

#include <vector>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "client/game/ItCli.h"

namespace {

// Keeps one sorted linked list of carried stacks per material, with a running total. All lists
// share one node vector and refer to each other by index; removed nodes go to a free list and are
// used again. Create fills the cache from the inventory, after which Add, Update and Remove must
// be called as items change, since totals and walks read only the stored quantities. Apart from
// Create, Destroy and Exists, the public functions need an existing cache and assert it.
constexpr uint32_t kTypeMaterial = 11, kInventoryMax = 54, kNodeStep = 21, kFreeStep = 64;

// Links are indexes, not pointers, so they survive the vector moving its storage when it grows.
struct Node {
    uint32_t itemId, quantity, next;
};
// The total is the sum of the quantities in the list starting at first; pLink and pUnlink keep the
// two in step.
struct Slot {
    uint32_t total, first;
};
struct Cache {
    Slot slots[VN_MATERIALS] = {};
    std::vector<Node> nodes;     // node 0 stays zero: index 0 is "none"
    std::vector<uint32_t> free;  // indexes of removed nodes
};

// Returns a reference so that Create and Destroy can replace the pointer; null means no cache.
Cache*& pCache() {
    static Cache* cache = nullptr;
    return cache;
}

Cache& pGet() {
    ASSERTMSG(pCache(), "VnElementCache: no cache");
    return *pCache();
}

bool pIsMaterial(uint32_t itemId) {
    const ItCliItemData* data =
        itemId && ItCliItemExists(itemId) ? ItCliItemGetData(itemId) : nullptr;
    return data && data->type == kTypeMaterial;
}

// The item's material, or VN_MATERIALS (logged) for one the index cannot hold.
uint32_t pMaterial(uint32_t itemId) {
    const uint32_t m = ItCliItemGetMaterial(itemId);
    if (m >= VN_MATERIALS)
        LogPrintfA(kLogError, "VnElementCache: item %u of material %u not indexed", itemId, m);
    return m;
}

// The node index of an item in its material's list and its predecessor (0 for none).
uint32_t pFind(const Cache& c, uint32_t material, uint32_t itemId, uint32_t* before) {
    uint32_t prev = 0;
    for (uint32_t i = c.slots[material].first; i; i = c.nodes[i].next) {
        if (c.nodes[i].itemId == itemId) {
            if (before) *before = prev;
            return i;
        }
        prev = i;
    }
    return 0;
}

// Links node n into its material's list before the first larger stack.
void pLink(Cache& c, uint32_t material, uint32_t n) {
    Slot& s = c.slots[material];
    uint32_t prev = 0, at = s.first;
    // Equal stacks are passed, so a newcomer goes behind them. Into 5, 10, 10 a stack of 7 lands
    // after the 5, and the total goes from 25 to 32.
    while (at && c.nodes[at].quantity <= c.nodes[n].quantity) {
        prev = at;
        at = c.nodes[at].next;
    }
    c.nodes[n].next = at;
    (prev ? c.nodes[prev].next : s.first) = n;
    s.total += c.nodes[n].quantity;
}

// Needs the predecessor found by pFind, 0 when n is first. It subtracts the quantity stored in the
// node, so it must run before that is overwritten.
void pUnlink(Cache& c, uint32_t material, uint32_t n, uint32_t prev) {
    (prev ? c.nodes[prev].next : c.slots[material].first) = c.nodes[n].next;
    c.slots[material].total -= c.nodes[n].quantity;
    c.nodes[n].next = 0;
}

}  // namespace

bool VnElementCacheCreate() {
    if (pCache()) {
        LogPrintfA(kLogError, "VnElementCache: a second crafter's cache refused");
        return false;
    }
    pCache() = new Cache;
    Cache& c = *pCache();
    c.nodes.reserve(kNodeStep);
    c.free.reserve(kFreeStep);
    // Takes index 0 before any stack is added, so no real stack can get the index that means none.
    c.nodes.push_back(Node{0, 0, 0});
    // Without an inventory the cache starts empty and still counts as created.
    if (!ItCliHasInventory()) return true;
    uint32_t ids[kInventoryMax] = {}, count = 0;
    ItCliInventoryGetItems(ItCliGetInventoryId(), kInventoryMax, ids, &count);
    for (uint32_t i = 0; i < count && i < kInventoryMax; ++i) VnElementCacheAdd(ids[i]);
    return true;
}

void VnElementCacheDestroy() {
    delete pCache();
    pCache() = nullptr;
}

bool VnElementCacheExists() { return pCache() != nullptr; }

uint32_t VnElementCacheTotal(uint32_t material) {
    ASSERTMSG(material < VN_MATERIALS, "VnElementCache: material out of range");
    return pGet().slots[material].total;
}

bool VnElementCacheAdd(uint32_t itemId) {
    Cache& c = pGet();
    if (!pIsMaterial(itemId)) return false;
    const uint32_t material = pMaterial(itemId);
    // A second node for the same item would count its quantity twice.
    if (material >= VN_MATERIALS || pFind(c, material, itemId, nullptr)) return false;
    uint32_t n = 0;
    if (!c.free.empty()) {
        n = c.free.back();
        c.free.pop_back();
    } else {
        if (c.nodes.size() == c.nodes.capacity()) c.nodes.reserve(c.nodes.size() + kNodeStep);
        n = static_cast<uint32_t>(c.nodes.size());
        c.nodes.push_back(Node{});
    }
    // The quantity must be in place before pLink, which sorts and totals by it.
    c.nodes[n] = Node{itemId, ItCliItemGetQuantity(itemId), 0};
    pLink(c, material, n);
    return true;
}

bool VnElementCacheUpdate(uint32_t itemId) {
    Cache& c = pGet();
    if (!pIsMaterial(itemId) || !ItCliItemHasFlag4(itemId)) return false;
    const uint32_t material = pMaterial(itemId);
    if (material >= VN_MATERIALS) return false;
    uint32_t prev = 0;
    const uint32_t n = pFind(c, material, itemId, &prev);
    const uint32_t quantity = ItCliItemGetQuantity(itemId);
    if (!n || c.nodes[n].quantity == quantity) return false;
    // A stack going from 10 to 4 first takes 10 off the total, then adds 4 at its new place in the
    // order.
    pUnlink(c, material, n, prev);
    c.nodes[n].quantity = quantity;
    pLink(c, material, n);
    return true;
}

// Call this while the item still exists: its type and material are looked up by id to find the
// list.
bool VnElementCacheRemove(uint32_t itemId) {
    Cache& c = pGet();
    if (!pIsMaterial(itemId)) return false;
    const uint32_t material = pMaterial(itemId);
    if (material >= VN_MATERIALS) return false;
    uint32_t prev = 0;
    const uint32_t n = pFind(c, material, itemId, &prev);
    if (!n) return false;
    pUnlink(c, material, n, prev);
    // The index is kept for reuse instead of erasing the node, which would shift the indexes of
    // later ones.
    c.nodes[n] = Node{0, 0, 0};
    if (c.free.size() == c.free.capacity()) c.free.reserve(c.free.size() + kFreeStep);
    c.free.push_back(n);
    return true;
}

uint32_t VnElementCacheNext(uint32_t material, uint32_t* cursor) {
    ASSERTMSG(material < VN_MATERIALS && cursor, "VnElementCache: bad walk");
    const Cache& c = pGet();
    if (*cursor == VN_CACHE_END) return 0;
    // The cursor names the node to return next. For a list of nodes 3 and 1, the first call
    // returns node 3's item and leaves 1, the second returns node 1's and leaves VN_CACHE_END, the
    // third returns 0. The list should not change between calls.
    const uint32_t at = *cursor ? *cursor : c.slots[material].first;
    if (!at || at >= c.nodes.size()) {
        *cursor = VN_CACHE_END;
        return 0;
    }
    *cursor = c.nodes[at].next ? c.nodes[at].next : VN_CACHE_END;
    return c.nodes[at].itemId;
}
