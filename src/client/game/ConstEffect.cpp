/*
 * Looks up effect data by index: music state and value from a table built into the code, and model
 * rows from the loaded constant tables. Both lookups assert their range before reading.
 */
#include "client/game/ConstEffect.h"

#include "Base/rtl/EdAssert.h"
#include "client/game/ConstTable.h"

namespace {

struct ConstEffectMusic {
    uint32_t state;
    uint32_t value;
};

// The row position is the index passed to ConstEffectGetMusic. Rows 0 to 21 have state 4; only the
// last, row 22, has state 0.
constexpr ConstEffectMusic s_music[CONST_EFFECT_MUSIC_COUNT] = {
    {4, 0x3060A72D}, {4, 0x30000644}, {4, 0xDEC204ED}, {4, 0x301455B5}, {4, 0x8F9F524F},
    {4, 0x38971ACC}, {4, 0x38AD32DA}, {4, 0x746F4345}, {4, 0x8F7126FE}, {4, 0x9CF5CEBB},
    {4, 0x30028B4E}, {4, 0xF87CE8BA}, {4, 0x36E8942E}, {4, 0x30034C44}, {4, 0x30079165},
    {4, 0x300BD686}, {4, 0x36F128D3}, {4, 0x3FC40204}, {4, 0x4896DB35}, {4, 0x5169B466},
    {4, 0x5A3C8D97}, {4, 0x5443E1CD}, {0, 0x3000074B},
};

}  // namespace

void ConstEffectGetMusic(uint32_t index, uint32_t* state, uint32_t* value) {
    // The caller drops indexes outside the table; one that slips through
    // stops here instead of reading past the table.
    ASSERT(index < CONST_EFFECT_MUSIC_COUNT);
    *state = s_music[index].state;
    *value = s_music[index].value;
}

const uint32_t* ConstEffectGet(uint32_t id) {
    ASSERTMSG(id < CONST_EFFECT_COUNT, "ConstEffect: effect id out of range");
    return ConstTableRow(CONST_TABLE_EFFECT, id);
}
