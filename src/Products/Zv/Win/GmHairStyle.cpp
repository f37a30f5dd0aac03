// The stylist's rules.
#include "Products/Zv/Win/GmHairStyle.h"

#include "Base/rtl/Log.h"
#include "client/game/CharData.h"

namespace {

// The word with one field replaced.
uint32_t pWithField(uint32_t word, uint32_t field, uint32_t value) {
    // Packing all ones yields the field's mask, so its place and width are known only to
    // CharDataAppearancePack.
    const uint32_t mask = CharDataAppearancePack(field, 0xFFFFFFFFu);
    return (word & ~mask) | CharDataAppearancePack(field, value);
}

}  // namespace

// Slider 8 becomes 0, 0 becomes 8 and 15 becomes 7. Modulo 16, taking 8 away twice changes
// nothing, so one formula serves both directions.
uint32_t GmHairStyleScaleToField(uint32_t slider) { return (slider - 8) & 15u; }
uint32_t GmHairStyleScaleFromField(uint32_t field) { return (field - 8) & 15u; }

uint32_t GmHairStyleApply(uint32_t base, uint32_t style, uint32_t hairColour, uint32_t skinColour,
                          uint32_t face, uint32_t scale, bool flipSex) {
    uint32_t word = base;
    // Range tests double as "no choice": GM_HAIR_NO_CHOICE fails each.
    if (style < 64) word = pWithField(word, CHAR_APPEAR_HAIR_STYLE, style);
    if (hairColour < 32) word = pWithField(word, CHAR_APPEAR_HAIR_COLOR, hairColour);
    if (skinColour < 32) word = pWithField(word, CHAR_APPEAR_SKIN, skinColour);
    if (face < 32) word = pWithField(word, CHAR_APPEAR_FACE, face);
    if (scale < 16) word = pWithField(word, CHAR_APPEAR_BODY_SCALE, GmHairStyleScaleToField(scale));
    if (flipSex)
        word = pWithField(word, CHAR_APPEAR_SEX, CharDataAppearanceGet(CHAR_APPEAR_SEX, base) ^ 1u);
    return word;
}

uint32_t GmHairStyleWrapChoice(uint32_t requested, uint32_t highest) {
    // With highest 5, a request of 6 gives 0 and 7 gives 5. Stepping down from 0 gives 0xFFFFFFFF
    // and so lands on 5.
    if (requested == highest + 1) return 0;
    return requested > highest ? highest : requested;
}

uint32_t GmHairStyleRandomChoice(uint32_t random, uint32_t count, uint32_t current) {
    // Modulo by 0 is undefined, hence the early return.
    if (count == 0) {
        LogPrintfA(kLogError, "GmHairStyle: no options to choose from at random");
        return current;
    }
    return random % count;
}
