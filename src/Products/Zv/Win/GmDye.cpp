// The dye window's rules.
#include "Products/Zv/Win/GmDye.h"

#include <algorithm>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Products/Zv/Gm/GmItemHelpers.h"
#include "client/game/CharCli.h"
#include "client/game/ConstColor.h"
#include "client/game/ItCli.h"

namespace {

constexpr uint32_t kTextNoTarget = 56451, kTextNoDye = 56450, kTextMixedAndSingle = 56400;
constexpr uint32_t kTextAllSame = 56453, kTextAlreadyDyed = 56452;

// The colours of a dye word, lowest nibble first, up to the first 0; the
// nibbles 14 and 15 name no colour and are left out.
uint32_t pColours(uint32_t word, uint32_t out[8]) {
    uint32_t n = 0;
    for (; word & 15u; word >>= 4) {
        const uint32_t c = word & 15u;
        if (c >= CONST_DYE_COLORS) {
            LogPrintfA(kLogError, "GmDye: dye nibble %u ignored", c);
            continue;
        }
        out[n++] = c;
    }
    return n;
}

}  // namespace

// Packs a two-bit count per colour at bit 2 * colour, so words with the same colours in another
// order compare equal: 0x335 and 0x533 both give 0x480.
uint32_t GmDyeHistogram(uint32_t dyeWord) {
    uint32_t colours[8], histogram = 0;
    const uint32_t n = pColours(dyeWord, colours);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t shift = 2 * colours[i];
        const uint32_t count = ((histogram >> shift) + 1) & 3u;
        histogram = (histogram & ~(3u << shift)) | (count << shift);
    }
    return histogram;
}

void GmDyeMixRgb(const uint8_t (*rgb)[3], uint32_t count, uint8_t out[4]) {
    ASSERTMSG(count <= GM_DYE_MAX_COLOURS, "GmDye: more than four colours in a mix");
    out[3] = 255;
    for (uint32_t c = 0; c < 3; ++c) {
        if (count == 0) {
            out[c] = 128;
            continue;
        }
        uint32_t sum = 0;
        for (uint32_t i = 0; i < count; ++i) sum += 255u - rgb[i][c];
        // Averages the distance from white and inverts back, so the division rounds the result up:
        // 255 and 0 give 255 - 255 / 2 = 128. The zero count was handled above, before it could
        // divide.
        out[c] = uint8_t(std::min(255u, 255u - sum / count));
    }
}

void GmDyeMixColor(uint32_t dyeWord, uint8_t out[4]) {
    uint32_t colours[8];
    const uint32_t n = pColours(dyeWord, colours);
    // Must precede the loop, because rgb has room for four colours while a dye word can name
    // eight.
    ASSERTMSG(n <= GM_DYE_MAX_COLOURS, "GmDye: more than four colours in a mix");
    uint8_t rgb[GM_DYE_MAX_COLOURS][3] = {};
    for (uint32_t i = 0; i < n; ++i)
        ConstColorDyeToRgb(ConstItemGetDyeColorRow(colours[i], 0), rgb[i]);
    GmDyeMixRgb(rgb, n, out);
}

uint32_t GmDyeMixWord(const uint32_t slotWords[GM_DYE_SLOTS]) {
    uint32_t mix = 0;
    for (uint32_t s = 0; s < GM_DYE_SLOTS; ++s) {
        uint32_t colours[8];
        const uint32_t n = pColours(slotWords[s], colours);
        // Empty slots add no nibble, so no gap can end a later reading early. Slots holding 5,
        // nothing and 3 give 0x53; past four colours the mask keeps the last four added.
        for (uint32_t i = 0; i < n; ++i) mix = (mix << 4) | colours[i];
    }
    return mix & 0xFFFFu;
}

// Returns the first objection in this order, or 0 if there is none. The target and mix checks come
// first because the later ones compare their contents.
uint32_t GmDyeStatusText(const GmDyeMixState& s) {
    if (!s.target) return kTextNoTarget;
    if (!s.mixWord) return kTextNoDye;
    if (s.mixedAndSingle) return kTextMixedAndSingle;
    uint32_t colours[8];
    const uint32_t n = pColours(s.mixWord, colours);
    // A single colour is accepted; the complaint needs at least two, all equal.
    if (n > 1 && std::all_of(colours, colours + n, [&](uint32_t c) { return c == colours[0]; }))
        return kTextAllSame;
    if ((s.targetFlags & ITEM_DATA_FLAG_KEEPS_DYE) &&
        GmDyeHistogram(s.targetDyeWord) == GmDyeHistogram(s.mixWord))
        return kTextAlreadyDyed;
    return 0;
}

// Returns whether the slots changed, and limits an item to as many slots as its quantity. With
// quantity 2 and the item in slots 0 and 1, setting slot 2 keeps slot 0 and clears slot 1.
bool GmDyeSetSlot(uint32_t slots[GM_DYE_SLOTS], uint32_t slot, uint32_t item, uint32_t quantity) {
    ASSERTMSG(slot < GM_DYE_SLOTS, "GmDye: a slot out of range");
    if (slots[slot] == item) return false;
    slots[slot] = item;
    if (!item) return true;
    uint32_t seen = 0;
    for (uint32_t s = 0; s < GM_DYE_SLOTS; ++s) {
        if (slots[s] != item) continue;
        // The new slot counts first: it keeps the item, older copies make way.
        if (s == slot) continue;
        // Counting the other copies from 1 leaves room for the new slot. Quantity 0 is treated as
        // 1, which clears every other copy.
        if (++seen >= std::max(quantity, 1u)) slots[s] = 0;
    }
    return true;
}

bool GmDyeCanDye(uint32_t itemId) { return GmDyeItemIsDyeable(itemId) != 0; }
