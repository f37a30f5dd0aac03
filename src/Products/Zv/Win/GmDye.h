#pragma once
// The rules of the dye window: dye words (colours 1-13, one per nibble from
// the lowest, ending at the first 0), their colour histograms, the colour a
// mix gives, the mix of the four dye slots, why a mix cannot be applied, and
// whether an item may be dyed at all.

#include <cstdint>

constexpr uint32_t GM_DYE_SLOTS = 4;
constexpr uint32_t GM_DYE_MAX_COLOURS = 4;

// Sixteen 2-bit counters, counter c counting (modulo 4) colour c of the word.
uint32_t GmDyeHistogram(uint32_t dyeWord);
// The mixed colour of up to four RGB colours: per channel
// 255 - floor(sum (255 - channel) / n); no colour gives {128, 128, 128}.
void GmDyeMixRgb(const uint8_t (*rgb)[3], uint32_t count, uint8_t out[4]);
// The mixed colour of a dye word as {r, g, b, 255}, the colours' RGB from the
// item constants.
void GmDyeMixColor(uint32_t dyeWord, uint8_t out[4]);
// The mix word of the slots' dye words: each colour in slot order, lowest
// nibble first, shifted in from below; the last four colours stay.
uint32_t GmDyeMixWord(const uint32_t slotWords[GM_DYE_SLOTS]);

// Why a mix cannot be applied: a text id, 0 when it can.
struct GmDyeMixState {
    uint32_t target;  // the item to dye, 0 none
    uint32_t mixWord;
    bool mixedAndSingle;     // a mixed dye and a single dye are both in the slots
    uint32_t targetFlags;    // the target's interaction flags
    uint32_t targetDyeWord;  // the target's current dye
};
uint32_t GmDyeStatusText(const GmDyeMixState& s);

// Puts an item into slot `slot` of four: a stack of quantity q fills at most q
// slots, so the q-th and later slots already holding it are emptied. Returns
// false when the slot holds the item already.
bool GmDyeSetSlot(uint32_t slots[GM_DYE_SLOTS], uint32_t slot, uint32_t item, uint32_t quantity);

// An item the controlled character carries that is no dye and not marked undyeable.
bool GmDyeCanDye(uint32_t itemId);
