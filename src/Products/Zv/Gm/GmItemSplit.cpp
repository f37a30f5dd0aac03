// The item split dialog's count rules.
#include "Products/Zv/Gm/GmItemSplit.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/ItCli.h"

GmItemSplitState GmItemSplitBegin(uint32_t itemId) {
    ASSERTMSG(itemId, "GmItemSplit: no item");
    // The placeholder maximum differs from any real quantity, so the first read stores one.
    GmItemSplitState s{itemId, 1, 0xFFFFFFFFu};
    GmItemSplitReadMaximum(&s);
    ASSERTMSG(s.maximum >= 2, "GmItemSplit: not a stack");
    return s;
}

bool GmItemSplitReadMaximum(GmItemSplitState* s) {
    const uint32_t quantity = ItCliItemGetQuantity(s->itemId);
    if (quantity == s->maximum) return false;
    s->maximum = quantity;
    // If the stack shrinks from 20 to 5 while the count is 12, the count becomes 5.
    if (s->count > quantity) s->count = quantity;
    return true;
}

uint32_t GmItemSplitEdited(GmItemSplitState* s, const char16_t* text) {
    // Digits only, at most 7 of them (the field's limit); anything else ends the number.
    uint64_t v = 0;
    for (uint32_t i = 0; text && text[i] >= u'0' && text[i] <= u'9' && i < 8; ++i)
        v = v * 10 + uint32_t(text[i] - u'0');
    // With a maximum of 20, "12a" gives 12, "" gives 0 and "99" leaves the count alone.
    if (v <= s->maximum) s->count = uint32_t(v);
    return s->count;
}

void GmItemSplitSpin(GmItemSplitState* s, bool up) {
    // The 64-bit sum cannot wrap. Stepping down from 1 gives 0, which is refused, so only typing
    // or an emptied stack brings the count to 0.
    const uint64_t next = up ? uint64_t(s->count) + 1 : (s->count ? s->count - 1 : 0);
    if (next != 0 && next <= s->maximum) s->count = uint32_t(next);
}

void GmItemSplitFormat(uint32_t count, char16_t out[9]) {
    char16_t digits[10];
    uint32_t n = 0;
    // Digits come out lowest first, so 250 is gathered as 0, 5, 2 and reversed below. Zero yields
    // no digits and an empty string.
    for (uint32_t v = count; v && n < 8; v /= 10) digits[n++] = char16_t(u'0' + v % 10);
    for (uint32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = 0;
}
