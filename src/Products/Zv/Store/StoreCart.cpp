// The store's cart, price tables and discount rules.
#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreHooks.h"
#include "Products/Zv/Store/StorePages.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Store/StoreCtl.h"
#include "client/net/GcAccount.h"

namespace {

// Keeps the cart's lines, the price tables and the discount rules in step, and announces cart
// changes through the cart's broadcast so that pages can follow. A catalogue answer is checked
// with StoreCatalogIsValid, then StoreCatalogApply fills the process-wide tables and sets the
// cart's currency and discount mode. Adding, removing and clearing lines also maintain
// leadProduct, which StoreCartIsDiscounted combines with the entry flags and discount mode.
// Account data passes through pAccount, where a test hook can stand in for a server getter.
uint32_t pNotOffered(uint32_t) { return 0; }
uint32_t pLanguage() { return TextGetLanguage(); }

// What the store reads of the account: the server client's getters where the
// store's table has none.
StoreAccountHooks pAccount() {
    const StoreAccountHooks& h = StoreGetHooks().account;
    // Each member falls back on its own, so a test may replace just one. The set is rebuilt on
    // every call, so a hook installed later is seen by the next query.
    return {h.access ? h.access : GcGetAccountAccess,
            h.features ? h.features : GcGetAccountFeatures,
            h.entitlement ? h.entitlement : GcGetAccountEntitlement,
            h.territory ? h.territory : GcGetAccountTerritory,
            h.language ? h.language : pLanguage,
            h.productOffered ? h.productOffered : StoreProductInCatalog,
            h.productOnSale ? h.productOnSale : pNotOffered};
}

// Lead games in priority order, and the products whose requirement a removal rechecks.
constexpr uint32_t kLeadList[13] = {14, 7, 8, 9, 10, 11, 12, 31, 32, 33, 34, 35, 36};
// pRemove walks this list from the front, so its order is also the order in which dependent lines
// go and their events are sent.
constexpr uint32_t kRemovalCheck[37] = {87, 88, 89, 84, 80, 85, 81, 82, 86, 83, 74, 75, 76,
                                        77, 78, 79, 73, 71, 72, 70, 68, 69, 61, 58, 59, 60,
                                        62, 19, 56, 17, 49, 50, 51, 52, 53, 55, 57};

struct PriceTables {
    float rows[3][STORE_PRODUCTS][STORE_CURRENCIES];
};
// Zeroed on first use and shared by all carts, so every price reads 0 until a catalogue answer has
// been applied.
PriceTables& pPrices() {
    static PriceTables tables{};
    return tables;
}

bool pIsLeadGame(uint32_t p) {
    for (uint32_t q : kLeadList)
        if (q == p) return true;
    return false;
}

// Priority comes from kLeadList, not from the order of adding: with 31 and 8 in the cart the
// answer is 8. A line with quantity 0 does not count. Passing STORE_PRODUCT_NONE as skip excludes
// nothing, since 100 is not in the list.
uint32_t pFirstLead(const StoreCart* cart, uint32_t skip) {
    for (uint32_t q : kLeadList)
        if (q != skip && StoreCartCount(cart, q) > 0) return q;
    return STORE_PRODUCT_NONE;
}

bool pHasLine(const StoreCart* cart, uint32_t q) { return StoreCartFind(cart, q) >= 0; }

// Removes one line, then any line whose required game went with it, by calling itself. Each call
// takes out a line, so the recursion ends. leadProduct is corrected before the event goes out, so
// listeners already see the new lead.
void pRemove(StoreCart* cart, uint32_t product) {
    const int32_t i = StoreCartFind(cart, product);
    ASSERTMSG(i >= 0, "StoreCart: removing a product without a line");
    cart->lines.RemoveOrdered(uint32_t(i));
    if (cart->leadProduct == product) cart->leadProduct = pFirstLead(cart, STORE_PRODUCT_NONE);
    cart->broadcast(StoreEvtCartRemoved, FrWord(product), 0);
    for (uint32_t q : kRemovalCheck) {
        // Tested afresh on each pass because a nested removal may already have taken this line
        // out, and removing a missing line asserts.
        if (!pHasLine(cart, q)) continue;
        // Only answers above STORE_ADD_REFUSED drop the line. A plain refusal, such as a limit
        // already reached, says nothing about a missing game and leaves it in place.
        if (StoreCartCanAdd(cart, q) > STORE_ADD_REFUSED) pRemove(cart, q);
    }
}

}  // namespace

StoreAccountHooks StoreGetAccountHooks() { return pAccount(); }

uint32_t StoreRowId(const ConstStoreRow* row) { return row[0]; }
// Word 1 is packed, with the group in the low byte and the limit in the next: 0x0203 means group
// 3, limit 2.
uint32_t StoreRowGroup(const ConstStoreRow* row) { return row[1] & 0xFF; }
uint32_t StoreRowLimit(const ConstStoreRow* row) { return (row[1] >> 8) & 0xFF; }
uint32_t StoreRowRegion(const ConstStoreRow* row) { return row[2]; }
uint32_t StoreRowName(const ConstStoreRow* row) { return row[3]; }
uint32_t StoreRowFile(const ConstStoreRow* row, uint32_t index) {
    ASSERT(index < 4);
    return row[7 + index];
}

uint32_t StoreAccountRegion() {
    return ConstStoreRegion(pAccount().territory(), pAccount().language());
}

// The index holds only until the next removal, because RemoveOrdered shifts later lines down.
int32_t StoreCartFind(const StoreCart* cart, uint32_t product) {
    for (uint32_t i = 0; i < cart->lines.Count(); ++i)
        if (StoreRowId(cart->lines[i].product) == product) return int32_t(i);
    return -1;
}

// Gives 0 both for a missing line and for a line with quantity 0; use StoreCartFind to tell them
// apart.
uint32_t StoreCartCount(const StoreCart* cart, uint32_t product) {
    const int32_t i = StoreCartFind(cart, product);
    return i < 0 ? 0 : cart->lines[uint32_t(i)].quantity;
}

uint32_t StoreCartItems(const StoreCart* cart) {
    uint32_t n = 0;
    for (const StoreCartLine& line : cart->lines) n += line.quantity;
    return n;
}

uint32_t StoreCartIsUsable(const StoreCart* cart) {
    if (cart->lines.Empty()) return 0;
    for (const StoreCartLine& line : cart->lines)
        if (line.quantity == 0) return 0;
    return 1;
}

// Applies no purchase limit itself, so the caller asks StoreCartCanAdd first. A product already in
// the cart gains one on its line and is announced as a quantity change, not as an addition.
void StoreCartAdd(StoreCart* cart, uint32_t product) {
    ASSERTMSG(product < STORE_PRODUCTS, "StoreCart: product out of range");
    const int32_t i = StoreCartFind(cart, product);
    if (i >= 0) {
        StoreCartLine& line = cart->lines[uint32_t(i)];
        ++line.quantity;
        // The event carries the address of this local, so a listener must copy the values during
        // the broadcast and not keep the pointer.
        StoreCartPair pair{product, line.quantity};
        cart->broadcast(StoreEvtCartQuantity, reinterpret_cast<FrWord>(&pair), 0);
        return;
    }
    cart->lines.Append(StoreCartLine{ConstStoreGetRow(product), 1});
    // Runs after the append so that the new line takes part in the choice: with 31 as lead, adding
    // 8 makes 8 the lead, while adding 32 leaves 31.
    if (pIsLeadGame(product))
        cart->leadProduct = cart->leadProduct == STORE_PRODUCT_NONE
                                ? product
                                : pFirstLead(cart, STORE_PRODUCT_NONE);
    cart->broadcast(StoreEvtCartAdded, FrWord(product), 0);
}

// Stores the request cut down to the buyable maximum, so 5 against a maximum of 3 becomes 3, and
// the event reports the stored value. Quantity 0 keeps the line, which makes StoreCartIsUsable
// answer 0 until it is raised or removed.
void StoreCartSetQuantity(StoreCart* cart, uint32_t product, uint32_t quantity) {
    const int32_t i = StoreCartFind(cart, product);
    ASSERTMSG(i >= 0, "StoreCart: quantity of a product without a line");
    const uint32_t most = StoreCartMaxBuyable(cart, product, 0);
    StoreCartLine& line = cart->lines[uint32_t(i)];
    line.quantity = quantity < most ? quantity : most;
    StoreCartPair pair{product, line.quantity};
    cart->broadcast(StoreEvtCartQuantity, reinterpret_cast<FrWord>(&pair), 0);
}

void StoreCartRemove(StoreCart* cart, uint32_t product) { pRemove(cart, product); }

void StoreCartClear(StoreCart* cart) {
    // Lines are announced while they are still in the array, so a listener must not change the
    // cart here. The final event with -1 comes once the array is empty.
    for (const StoreCartLine& line : cart->lines)
        cart->broadcast(StoreEvtCartRemoved, FrWord(StoreRowId(line.product)), 0);
    cart->lines.Free();
    cart->broadcast(StoreEvtCartRemoved, FrWord(-1), 0);
    if (cart->leadProduct != STORE_PRODUCT_NONE) {
        cart->leadProduct = STORE_PRODUCT_NONE;
        // In mode 2 with no lead product, the strict rule in StoreCartIsDiscounted accepts any
        // lead game again, provided entry flag 4 is set. After a purchase the mode stays as it
        // was.
        if (cart->purchased == 0) cart->discountMode = 2;
    }
}

// Swaps each line's row for the one with the same item code that fits the account's region,
// keeping the quantity.
void StoreCartApplyRegion(StoreCart* cart) {
    const uint32_t region = StoreAccountRegion();
    // Only the first line is tested. If it already has the region, no event is sent at all; an
    // empty cart goes on and sends just StoreEvtCartRegionDone.
    if (!cart->lines.Empty() && StoreRowRegion(cart->lines[0].product) == region) return;
    for (StoreCartLine& line : cart->lines) {
        const uint32_t old = StoreRowId(line.product);
        const uint32_t code = StoreItemCode(old);
        uint32_t first = 0, last = 0;
        ConstStoreGetGroup(StoreRowGroup(line.product), &first, &last);
        // The group's range includes its last row. The first row with the same code and either
        // this region or region 0 wins; without a match the line keeps its old row.
        for (uint32_t r = first; r <= last && r < STORE_PRODUCTS; ++r) {
            const ConstStoreRow* row = ConstStoreGetRow(r);
            const uint32_t rowRegion = StoreRowRegion(row);
            if (StoreItemCode(StoreRowId(row)) != code || (rowRegion != region && rowRegion != 0))
                continue;
            line.product = row;
            const uint32_t now = StoreRowId(row);
            if (cart->leadProduct == old) cart->leadProduct = now;
            StoreCartPair pair{old, now};
            cart->broadcast(StoreEvtCartReplaced, reinterpret_cast<FrWord>(&pair), 0);
            break;
        }
    }
    cart->broadcast(StoreEvtCartRegionDone, 0, 0);
}

void StoreCartSetEntryFlags(StoreCart* cart, uint32_t flags) { cart->entryFlags = flags; }
// Returns the matching bits themselves, not 1, so test the result against zero.
uint32_t StoreCartHasEntryFlag(const StoreCart* cart, uint32_t mask) {
    return cart->entryFlags & mask;
}

void StoreCartSetPhoneProduct(StoreCart* cart, uint32_t product) {
    cart->phoneProduct = product;
    cart->broadcast(StoreEvtPhoneProduct, FrWord(product), 0);
}
uint32_t StoreCartGetPhoneProduct(const StoreCart* cart) { return cart->phoneProduct; }
uint32_t StoreCartGetPhoneCode(const StoreCart* cart) { return StoreItemCode(cart->phoneProduct); }

void StoreCartSetPurchased(StoreCart* cart, const GcStoreWordsRecord* answer) {
    // Word 6 of the answer (the record's words[5]) is the amount, a float.
    float amount = 0;
    const uint32_t bits = answer->words[5];
    static_assert(sizeof(amount) == sizeof(bits));
    // Copies the bits instead of converting the number: 0x41200000 must be read as 10.0, not as a
    // huge integer. The flag is only ever set here, so a later answer of zero does not clear it.
    __builtin_memcpy(&amount, &bits, sizeof(amount));
    if (amount > 0) cart->purchased = 1;
}

// Lead games depend on the entry flags and, when strict is set, on the cart; the other listed
// products depend on entry flags alone. Anything else gets 0.
uint32_t StoreCartIsDiscounted(const StoreCart* cart, uint32_t p, uint32_t strict) {
    if (p < 7 || p > 98) return 0;
    if (pIsLeadGame(p)) {
        if (cart->entryFlags & 16) return 1;
        if (!(cart->entryFlags & 4)) return 0;
        if (!strict) return 1;
        if (cart->discountMode == 2)
            return cart->leadProduct == p || cart->leadProduct == STORE_PRODUCT_NONE;
        if (p == cart->leadProduct) return 0;
        // Outside mode 2 the discount belongs to a second game. With lead 7 and 31 also in the
        // cart, only 31 qualifies; with 7 alone, every other lead game does, and with no lead none
        // does.
        const uint32_t q = pFirstLead(cart, cart->leadProduct);
        if (q != STORE_PRODUCT_NONE) return p == q;
        return cart->leadProduct != STORE_PRODUCT_NONE;
    }
    if (p == 17 || p == 63) return (cart->entryFlags & 16) ? 1 : 0;
    if ((p >= 49 && p <= 53) || p == 87) return (cart->entryFlags & 2048) ? 1 : 0;
    if (p == 61) return (cart->entryFlags & (8 | 8192)) ? 1 : 0;
    if (p == 19) return (cart->entryFlags & 8192) ? 1 : 0;
    if (p == 70 || p == 79 || p == 98) return (cart->entryFlags & 4096) ? 1 : 0;
    return 0;
}

// These limits protect the table indexing in StoreCatalogApply, which asserts them, so check an
// answer here before applying it.
uint32_t StoreCatalogIsValid(const GcCatalogRecord* a) {
    return a->second < STORE_CURRENCIES && a->first < STORE_DISCOUNT_MODES &&
           a->count <= STORE_CATALOG_ENTRIES;
}

void StoreCatalogApply(StoreCart* cart, const GcCatalogRecord* a) {
    ASSERTMSG(StoreCatalogIsValid(a), "StoreCatalog: answer outside its limits");
    PriceTables& t = pPrices();
    cart->currency = a->second;
    // Clears old list prices, so a product this answer leaves out reads 0. The two phone tables
    // are not cleared.
    for (auto& row : t.rows[STORE_PRICE_LIST])
        for (float& v : row) v = 0;
    for (uint32_t k = 0; k < a->count; ++k) {
        bool known = false;
        for (uint32_t p = 0; p < STORE_PRODUCTS; ++p) {
            // The scan does not stop at a match, because several products can share an item code
            // and each needs the prices.
            if (StoreItemCode(p) != a->word[k]) continue;
            known = true;
            for (uint32_t i = 0; i < STORE_CURRENCIES; ++i) {
                // The answer is ordered by currency then entry, the tables by product then
                // currency. Copying four raw bytes keeps the float's bits unchanged.
                __builtin_memcpy(&t.rows[0][p][i], &a->block1[i][k], 4);
                __builtin_memcpy(&t.rows[1][p][i], &a->block2[i][k], 4);
                __builtin_memcpy(&t.rows[2][p][i], &a->block3[i][k], 4);
            }
        }
        if (!known)
            LogPrintfA(kLogError, "StoreCatalog: entry %u names item code %u of no product", k,
                       a->word[k]);
    }
    cart->discountMode = a->first;
}

uint32_t StorePurchaseIsValid(const GcStoreWordsRecord* a) {
    // Record word 2 (the words follow the status).
    return a->words[1] < 4;
}

// Points into the live tables, so the values change with the next catalogue answer or reset.
const float* StorePriceGet(uint32_t table, uint32_t product) {
    ASSERTMSG(table < 3 && product < STORE_PRODUCTS, "StorePrice: table or product out of range");
    return pPrices().rows[table][product];
}

void StorePriceReset() { pPrices() = PriceTables{}; }

// Matches exact float values per currency: 4.49 gives 8.99 in currency 2 but 5.99 in currency 3. A
// result of 0 means no regular price is known for that sale price.
float StoreRegularPrice(uint32_t currency, float sale) {
    switch (currency) {
        case 0:
        case 1:
            if (sale == 4.95f) return 9.95f;
            if (sale == 4.99f || sale == 7.49f) return 9.99f;
            return 0;
        case 2:
            if (sale == 4.49f || sale == 6.74f) return 8.99f;
            return 0;
        case 3:
            if (sale == 2.99f || sale == 4.49f) return 5.99f;
            return 0;
    }
    return 0;
}

uint32_t StoreProductIsOffered(uint32_t product) { return pAccount().productOffered(product); }

uint32_t StoreProductIsAvailable(uint32_t product) {
    // The range test must come before the row lookup below. Region 0 there marks a product
    // available in every region.
    if (!StoreProductIsOffered(product) || product >= STORE_PRODUCTS) return 0;
    const uint32_t region = StoreRowRegion(ConstStoreGetRow(product));
    return region == 0 || region == StoreAccountRegion();
}

uint32_t StoreProductOnSale(uint32_t product) { return pAccount().productOnSale(product); }

uint32_t StoreProductHasPhonePrice(const StoreCart* cart, uint32_t product) {
    if (!StoreProductIsOffered(product) || product >= STORE_PRODUCTS) return 0;
    // An out-of-range currency falls back to index 0, keeping the read inside the four prices.
    const uint32_t c = cart->currency < STORE_CURRENCIES ? cart->currency : 0;
    return StorePriceGet(STORE_PRICE_PHONE1, product)[c] > 0;
}
