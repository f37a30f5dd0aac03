// The store's purchase limits: how many more of a product the account may
// buy, from what it owns, what the cart holds and one rule row per product.
#include <bit>

#include "Products/Zv/Store/StoreCart.h"

namespace {

// One rule row: the games and features a product grants and the entitlement
// the server counts for it.
struct StoreProductRule {
    uint32_t gameMask;
    // Zero in each row the table builds; step 10 of the limit code treats a non-zero value like a
    // game bit.
    uint32_t reserved;
    uint32_t featureLow;
    uint32_t featureHigh;
    // Zero means the server counts nothing for this product, so the owned number is taken as 0 and
    // the entitlement switch falls through to the plain limit.
    uint32_t entitlement;
};

// Rules by product; products without a row (20-26, 30, 84-86) have valid 0.
struct RuleTable {
    StoreProductRule rule[STORE_PRODUCTS];
    bool valid[STORE_PRODUCTS];
};

const RuleTable& pRules() {
    // Built once, on the first call, and shared read-only afterwards. The zeroed start leaves
    // valid false for each product that no set() call covers.
    static const RuleTable table = [] {
        RuleTable t{};
        auto set = [&t](uint32_t first, uint32_t last, uint32_t game, uint32_t low, uint32_t high,
                        uint32_t ent, uint32_t entStep) {
            // The range is inclusive and not checked, so last must stay below STORE_PRODUCTS.
            for (uint32_t p = first; p <= last; ++p) {
                // The entitlement climbs by entStep along the range: set(70, 79, ..., 101, 1)
                // gives product 72 the entitlement 101 + 2 = 103. An ent of 0 stays 0 for the
                // whole range.
                t.rule[p] =
                    StoreProductRule{game, 0, low, high, ent ? ent + (p - first) * entStep : 0};
                t.valid[p] = true;
            }
        };
        set(0, 6, 1, 0, 0, 0, 0);
        set(7, 13, 2, 0, 0, 0, 0);
        set(14, 15, 4, 0, 0, 0, 0);
        set(16, 16, 0, 0x10000, 0, 0, 0);
        set(17, 17, 0, 0x20000, 0, 0, 0);
        set(18, 18, 1, 0x20000, 0, 0, 0);
        set(64, 64, 1, 0x20000, 0, 0, 0);
        set(65, 65, 2, 0x20000, 0, 0, 0);
        set(66, 66, 4, 0x20000, 0, 0, 0);
        set(67, 67, 7, 0x20000, 0, 0, 0);
        set(63, 63, 7, 0, 0, 0, 0);
        set(31, 36, 1, 0x3f80, 0, 0, 0);
        set(43, 48, 1, 0x3f80, 0, 0, 0);
        set(37, 42, 0, 0x3f80, 0, 0, 0);
        set(56, 56, 0, 0, 2, 0, 0);
        set(19, 19, 0, 0, 0, 1, 0);
        set(27, 27, 0, 0, 0, 15, 0);
        set(28, 28, 0, 0, 0, 17, 0);
        set(29, 29, 0, 0, 0, 18, 0);
        set(49, 53, 0, 0, 0, 28, 1);
        set(54, 54, 0, 0, 0, 88, 0);
        set(55, 55, 0, 0, 0, 33, 0);
        set(57, 57, 0, 0, 0, 87, 0);
        set(58, 58, 0, 0, 0, 91, 0);
        set(59, 59, 0, 0, 0, 92, 0);
        set(60, 60, 0, 0, 0, 89, 0);
        set(61, 61, 0, 0, 0, 90, 0);
        set(62, 62, 0, 0, 0, 93, 0);
        set(68, 69, 0, 0, 0, 98, 1);
        set(70, 79, 0, 0, 0, 101, 1);
        set(80, 80, 0, 0, 0, 112, 0);
        set(81, 81, 0, 0, 0, 114, 0);
        set(82, 82, 0, 0, 0, 115, 0);
        set(83, 83, 0, 0, 0, 117, 0);
        set(87, 95, 0, 0, 0, 118, 1);
        set(96, 99, 0, 0, 0, 129, 1);
        return t;
    }();
    return table;
}

// The products of each game group bit.
constexpr uint32_t kGroup2[] = {31, 32, 33, 34, 35, 36, 63, 18, 64, 67};
// Bundle 63 stands in the lists for 2, 4 and 8, and 67 in all four, so a single bundle in the cart
// satisfies several masks at once.
constexpr uint32_t kGroup4[] = {7, 8, 9, 10, 11, 12, 63, 65, 67};
constexpr uint32_t kGroup8[] = {14, 63, 66, 67};
constexpr uint32_t kGroup16[] = {17, 18, 64, 65, 66, 67};

template <size_t N>
bool pHoldsAny(const StoreCart* cart, const uint32_t (&list)[N]) {
    for (uint32_t p : list)
        if (StoreCartCount(cart, p) > 0) return true;
    return false;
}

// One call's view of the account and the cart.
struct Ctx {
    const StoreCart* cart;
    // The account's access bits cut to six, 0 to 63. Bits 1, 2 and 4 are compared with a rule's
    // gameMask; the higher ones are tested one by one in the entitlement cases.
    uint32_t G;
    // The low and high halves of the 64-bit feature set, matched against featureLow and
    // featureHigh.
    uint32_t FL, FH;
    uint32_t own(uint32_t e) const { return StoreGetAccountHooks().entitlement(uint16_t(e)); }
    uint32_t qty(uint32_t p) const { return StoreCartCount(cart, p); }
    bool group(uint32_t mask) const { return StoreCartHasGroup(cart, mask) != 0; }
};

Ctx pCtx(const StoreCart* cart) {
    const StoreAccountHooks& h = StoreGetAccountHooks();
    const uint64_t features = h.features(0);
    return Ctx{cart, uint32_t(h.access(0) & 63), uint32_t(features), uint32_t(features >> 32)};
}

// Subtraction that stops at zero: limit 3 with 5 used gives 0 instead of wrapping to a huge
// unsigned count.
uint32_t pDiff(uint32_t limit, uint32_t used) { return limit > used ? limit - used : 0; }

}  // namespace

// Returns 1 as soon as one requested group has a product in the cart. Only bits 2, 4, 8 and 16
// mean anything here, so ~0u and 30 ask the same question, and 14 leaves out group 16.
uint32_t StoreCartHasGroup(const StoreCart* cart, uint32_t mask) {
    if ((mask & 2) && pHoldsAny(cart, kGroup2)) return 1;
    if ((mask & 4) && pHoldsAny(cart, kGroup4)) return 1;
    if ((mask & 8) && pHoldsAny(cart, kGroup8)) return 1;
    if ((mask & 16) && pHoldsAny(cart, kGroup16)) return 1;
    return 0;
}

// Runs the numbered steps in order and the first one that returns decides, so moving a step
// changes results. With countCart 0 the product's own cart quantity is left out of inCart, but the
// group tests and the direct qty() calls still look at the cart. Unknown products and products
// without a rule give 0.
uint32_t StoreCartMaxBuyable(const StoreCart* cart, uint32_t p, uint32_t countCart) {
    if (p >= STORE_PRODUCTS || !pRules().valid[p]) return 0;
    const StoreProductRule& r = pRules().rule[p];
    const Ctx c = pCtx(cart);
    const uint32_t limit = StoreRowLimit(ConstStoreGetRow(p));
    const uint32_t inCart = countCart ? c.qty(p) : 0;
    const uint32_t n = r.entitlement ? c.own(r.entitlement) : 0;
    const uint32_t def = pDiff(limit, inCart);
    // For products that can be held once: 1 while neither the account nor the counted cart has it,
    // otherwise 0.
    const uint32_t single = (n == 0 && inCart == 0) ? 1 : 0;
    const bool anyGroup = c.group(~0u);
    const bool has54 = c.qty(54) > 0;
    const bool base = c.G != 0 || anyGroup;
    const bool base54 = base || has54;

    // 2. The game bundles.
    if (p == 63 || p == 67) {
        // One owned game still lets a bundle through, two do not: G & 7 of 4 has one bit set and
        // passes, 3 has two and is refused.
        if (std::popcount(c.G & 7) > 1) return 0;
        // Both bundles are in these group lists themselves, so a bundle already in the cart
        // refuses a second one here.
        if (c.group(2 | 4 | 8)) return 0;
        return def;
    }
    // 3. A game whose group is already in the cart.
    if (((r.gameMask & 1) && c.group(2)) || ((r.gameMask & 2) && c.group(4)) ||
        ((r.gameMask & 4) && c.group(8)))
        return 0;
    // 4. A game the product grants is owned.
    if (r.gameMask & c.G) return 0;
    // 5.
    if (p >= 31 && p <= 36) return def;
    // 6.
    if (p == 57) return (c.G == 0 || c.group(30) || n > 0) ? 0 : def;
    // 7.
    if (p >= 64 && p <= 66) {
        // Group bits sit one place above game bits: game 1 pairs with group 2, 2 with 4, and 4
        // with 8.
        const uint32_t mask = p == 64 ? 2 : p == 65 ? 4 : 8;
        return (n > 0 || c.qty(17) > 0 || c.group(mask)) ? 0 : def;
    }
    // 8. A feature the product grants is owned.
    if ((r.featureLow & c.FL & 0x33f80) || (r.featureHigh & c.FH & 3)) return 0;
    // 9.
    bool baseTest = false;
    // Product 17 grants this feature alone, while 18 and 64 to 67 grant it together with a game.
    // The two kinds shut each other out of the cart, so the feature is not bought twice.
    if (r.featureLow & 0x20000) {
        const bool has17 = c.qty(17) > 0;
        if (r.gameMask & 1) {
            if ((has17 || c.group(2)) && p != 64) return 0;
        } else if (r.gameMask & 2) {
            if ((has17 || c.group(4)) && p != 65) return 0;
        } else if (r.gameMask & 4) {
            if ((has17 || c.group(8)) && p != 66) return 0;
        } else {
            if (c.qty(18) || c.qty(64) || c.qty(65) || c.qty(66) || c.qty(67)) return 0;
            baseTest = true;
        }
    } else if (r.featureHigh & 2) {
        baseTest = true;
    }
    // Products 17 and 56 extend a game, so one must be owned or in the cart. StoreCartCanAdd
    // repeats this condition for its message; keep the two in step.
    if (baseTest && (c.G & 7) == 0 && !c.group(14)) return 0;
    // 10.
    if (r.featureLow & 0x3f80) {
        if (r.gameMask || r.reserved) return c.qty(18) ? 0 : def;
        // Products 37 to 42 grant no game and need game 1 on the account already; one waiting in
        // the cart does not count.
        return (c.G & 1) ? def : 0;
    }
    // 11. By entitlement.
    auto P = [&]() { return n == 0 && inCart == 0 && base; };
    // True when entitlement e is owned or product q, the one that grants it, is in the cart. The
    // two arguments must match the rule table, as 132 and 99 do.
    auto pos = [&](uint32_t e, uint32_t q) { return c.own(e) > 0 || c.qty(q) > 0; };
    switch (r.entitlement) {
        case 1: {
            if (!base) return 0;
            // Each game after the first, with feature 0x20000 counted as one, brings two free
            // units that do not use up the limit. Two games plus the feature give 2 + 1 - 1 = 2,
            // so 4 are free, and owning 6 counts as 2 bought. The sum is signed because it is -1
            // when nothing is owned.
            const int32_t games = std::popcount(c.G & 7) + ((c.FL & 0x20000) ? 1 : 0) - 1;
            const uint32_t free = 2 * uint32_t(games > 0 ? games : 0);
            const uint32_t bought = n > free ? n - free : 0;
            return inCart + bought < limit ? limit - bought : 0;
        }
        case 15:
        case 17:
        case 18:
            return single;
        case 28:
            if (c.own(15) || c.own(17) || c.own(18)) return 0;
            return base54 ? single : 0;
        case 29:
            if (c.own(15)) return 0;
            return ((c.G & 8) || c.group(2) || has54) ? single : 0;
        case 30:
            if (c.own(17)) return 0;
            return ((c.G & 16) || c.group(4) || has54) ? single : 0;
        case 31:
            if (c.own(18)) return 0;
            // G has six bits, so 32 or more means exactly that its top bit is set.
            return (c.G >= 32 || c.group(8) || has54) ? single : 0;
        case 32:
            return ((c.FH & 1) || c.group(16) || has54) ? single : 0;
        case 33:
            return base54 ? single : 0;
        case 88:
            // Product 54 is refused once all four parts are owned, where 15, 17 and 18 stand in
            // for 29, 30 and 31. With one part still open it can be bought.
            if ((c.own(15) || c.own(29)) && (c.own(17) || c.own(30)) && (c.own(18) || c.own(31)) &&
                c.own(32))
                return 0;
            return single;
        case 89:
        case 90:
        case 91:
        case 92:
        case 93:
            if (!base) return 0;
            return n + inCart < limit ? limit - n : 0;
        case 98:
        case 99:
            if (!P() || pos(132, 99)) return 0;
            return (c.own(101) == 0 && c.qty(70) == 0) ? 1 : 0;
        case 101:
            if (!P() || pos(132, 99)) return 0;
            // 101 covers both 98 and 99, so holding one of them still allows it and holding both
            // does not. Cases 110 and 131 work the same way.
            if (c.own(99) == 0 && c.qty(69) == 0) return 1;
            return (c.own(98) == 0 && c.qty(68) == 0) ? 1 : 0;
        case 102:
        case 103:
            if (!P()) return 0;
            return (c.own(104) == 0 && c.qty(73) == 0) ? 1 : 0;
        case 104:
            if (!P() || pos(102, 71)) return 0;
            // Stricter than 101: either of 102 and 103, owned or in the cart, is enough to refuse
            // 104. Cases 123 and 126 follow this form.
            return (c.own(103) == 0 && c.qty(72) == 0) ? 1 : 0;
        case 105:
        case 106:
            if (!P()) return 0;
            return (c.own(107) == 0 && c.qty(76) == 0) ? 1 : 0;
        case 107:
            if (!P() || pos(105, 74)) return 0;
            return (c.own(106) == 0 && c.qty(75) == 0) ? 1 : 0;
        case 108:
        case 109:
            if (!P() || pos(132, 99)) return 0;
            return (c.own(110) == 0 && c.qty(79) == 0) ? 1 : 0;
        case 110:
            if (!P() || pos(132, 99)) return 0;
            if (c.own(108) == 0 && c.qty(77) == 0) return 1;
            return (c.own(109) == 0 && c.qty(78) == 0) ? 1 : 0;
        case 112:
        case 114:
        case 115:
            if (!P()) return 0;
            return (c.own(117) == 0 && c.qty(83) == 0) ? 1 : 0;
        case 117: {
            if (!P()) return 0;
            const uint32_t pairs =
                (pos(112, 80) ? 1 : 0) + (pos(114, 81) ? 1 : 0) + (pos(115, 82) ? 1 : 0);
            // One of the three parts may already be held; with two or more, 117 is refused.
            return pairs < 2 ? 1 : 0;
        }
        case 118:
        case 119: {
            if (!base || pos(120, 89)) return 0;
            // Counts in units of 118, with 119 worth three. One 88 in the cart and two owned 118
            // give k = 5, so one more 88 may be added, bringing k to 8; from 6 on, 88 is refused.
            const uint32_t k = c.qty(87) + 3 * (c.qty(88) + c.own(119)) + c.own(118);
            if (r.entitlement == 118) return k >= 9 ? 0 : pDiff(limit, k);
            if (k >= 6) return 0;
            return k < 3 ? 2 : 1;
        }
        case 120:
            if (!base || c.own(118) || c.qty(87) || c.own(119) || c.qty(88)) return 0;
            return (c.own(120) == 0 && c.qty(89) == 0) ? 1 : 0;
        case 121:
        case 122:
            if (!P()) return 0;
            return (c.own(123) == 0 && c.qty(92) == 0) ? 1 : 0;
        case 123:
            if (!P() || pos(122, 91)) return 0;
            return (c.own(121) == 0 && c.qty(90) == 0) ? 1 : 0;
        case 124:
        case 125:
            if (!P()) return 0;
            return (c.own(126) == 0 && c.qty(95) == 0) ? 1 : 0;
        case 126:
            if (!P() || pos(124, 93)) return 0;
            return (c.own(125) == 0 && c.qty(94) == 0) ? 1 : 0;
        case 129:
        case 130:
            if (!P() || pos(132, 99)) return 0;
            return (c.own(131) == 0 && c.qty(98) == 0) ? 1 : 0;
        case 131:
            if (!P() || pos(132, 99)) return 0;
            if (c.own(129) == 0 && c.qty(96) == 0) return 1;
            return (c.own(130) == 0 && c.qty(97) == 0) ? 1 : 0;
        case 132: {
            if (!P()) return 0;
            uint32_t count = 0;
            // Six owned parts make up 132: the singles count 1, and 131, 110 and 101 count 2.
            // Owning 101, 110 and 129 gives 5 and it is still offered; adding 130 gives 6 and it
            // is not.
            for (uint32_t e : {99u, 98u, 108u, 109u, 129u, 130u}) count += c.own(e) > 0 ? 1 : 0;
            for (uint32_t e : {131u, 110u, 101u}) count += c.own(e) > 0 ? 2 : 0;
            for (uint32_t q : {68u, 69u, 70u, 77u, 78u, 79u, 96u, 97u, 98u})
                if (c.qty(q)) return 0;
            return count < 6 ? 1 : 0;
        }
    }
    return def;
}

uint32_t StoreCartCanAdd(const StoreCart* cart, uint32_t p) {
    // Tested before the product rules, so a full cart is reported even for a product that would be
    // refused anyway.
    if (!cart->lines.Empty() && StoreCartItems(cart) >= STORE_CART_ITEMS)
        return STORE_ADD_CART_FULL;
    if (StoreCartMaxBuyable(cart, p, 1) > 0) return STORE_ADD_OK;
    // The product is refused from here on; what follows only picks the reason. NEEDS codes are for
    // a missing prerequisite, and REFUSED covers the rest.
    const Ctx c = pCtx(cart);
    if (p < 17 || p > 99) return STORE_ADD_REFUSED;
    // If the cart already meets the requirement, through the group or through product 54, the
    // refusal has another cause and no game is asked for.
    auto maskTest = [&](uint32_t mask) {
        return (StoreCartHasGroup(cart, mask) || c.qty(54) > 0) ? STORE_ADD_REFUSED
                                                                : STORE_ADD_NEEDS_GAME_OR_54;
    };
    if (p == 17 || p == 56)
        return ((c.G & 7) || c.group(14)) ? STORE_ADD_REFUSED : STORE_ADD_NEEDS_GAME;
    if (p == 19 || (p >= 58 && p <= 62) || (p >= 68 && p <= 83) || p == 87 || (p >= 90 && p <= 99))
        return (c.G || c.group(~0u)) ? STORE_ADD_REFUSED : STORE_ADD_NEEDS_GAME;
    if (p >= 37 && p <= 42) return (c.G & 1) ? STORE_ADD_REFUSED : STORE_ADD_NEEDS_GAME1;
    if (p == 49 || p == 55) return c.G ? STORE_ADD_REFUSED : maskTest(~0u);
    if (p == 50) return (c.G & 8) ? STORE_ADD_REFUSED : maskTest(2);
    if (p == 51) return (c.G & 16) ? STORE_ADD_REFUSED : maskTest(4);
    if (p == 52) return c.G >= 32 ? STORE_ADD_REFUSED : maskTest(8);
    if (p == 53) return (c.FH & 1) ? STORE_ADD_REFUSED : maskTest(16);
    if (p == 57) return ((c.G & 7) || c.group(30)) ? STORE_ADD_REFUSED : STORE_ADD_NEEDS_GAME;
    return STORE_ADD_REFUSED;
}
