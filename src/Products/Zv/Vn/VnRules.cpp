// The vendor panes' shared rules.
#include "Products/Zv/Vn/VnRules.h"

#include "Base/rtl/RtlMath.h"

namespace {

// Indexed by interaction kind, so the order must follow the kind numbers. Entry 7, VN_KIND_NONE,
// holds the same no-text id that VnPageTabText gives for kinds out of range.
constexpr uint32_t kTabTexts[VN_KIND_COUNT] = {58765, 964,    968,   972,  977,  980,
                                               1008,  100267, 1023,  1036, 1038, 1045,
                                               1049,  1056,   36206, 1071, 1077};

constexpr uint32_t kTextOther = 1084;
constexpr uint32_t kBuyCapStackable = 250, kBuyCapSingle = 10;

}  // namespace

uint32_t VnPageTabText(uint32_t kind) { return kind < VN_KIND_COUNT ? kTabTexts[kind] : 100267; }

bool VnKindHasPage(uint32_t kind) { return kind < VN_KIND_COUNT && kind != VN_KIND_NONE; }

uint32_t VnItemResultText(uint32_t type, uint32_t code) {
    switch (code) {
        case 1:
            return 58771;
        case 2:
            // The only code whose text depends on the transaction type: type 0 and type 8 have
            // their own, the rest get the general one.
            return type == 0 ? 58770 : type == 8 ? 1033 : kTextOther;
        case 3:
            return 1083;
        case 5:
            return 1085;
        case 6:
            return 1086;
        case 7:
            return 1088;
        case 8:
            return 1089;
        case 9:
            return 1087;
        case 10:
            return 1055;
        case 11:
            return 1064;
        case 12:
            return 1035;
        case 14:
            return 1034;
        case 15:
            return 1091;
        case 17:
            return 1090;
        case 18:
            return 1092;
        case 19:
            return 1093;
        // Codes 0, 4, 13, 16 and those above 19 share the general text.
        default:
            return kTextOther;
    }
}

bool VnBuyUnitPrice(uint32_t value, float factor, uint32_t* price) {
    // Value 100 with factor 1.5 gives 300. Value 2097152 with factor 1 gives 4194304, one above
    // the limit, and is refused. The negated comparison below also catches NaN.
    const float raw = 2.0f * static_cast<float>(value) * factor;
    // Checked before rounding: the rounding asserts above VN_PRICE_MAX.
    if (!(raw >= 0.0f) || raw > static_cast<float>(VN_PRICE_MAX)) return false;
    *price = MathRoundU(raw);
    return true;
}

uint32_t VnBuyQuantityLimit(uint32_t gold, uint32_t unitPrice, bool stackable) {
    uint32_t limit = 0xFFFFFFFFu;
    if (unitPrice != 0) {
        limit = gold / unitPrice;
        // At least one is offered even when the gold falls short, so a result of 1 does not prove
        // that the player can pay. Gold 45 at price 20 gives 2; gold 10 gives 1. A free item is
        // held only by the cap.
        if (limit < 1) limit = 1;
    }
    const uint32_t cap = stackable ? kBuyCapStackable : kBuyCapSingle;
    return limit < cap ? limit : cap;
}

bool VnSellUnitPrice(uint32_t value, uint32_t* price) {
    // Values up to the limit fit a float exactly, so the conversion below loses nothing.
    if (value > VN_PRICE_MAX) return false;
    *price = MathRoundU(static_cast<float>(value));
    return true;
}
