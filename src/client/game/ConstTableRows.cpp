/*
 * Writes the cells that the program fixes in the effect and agreement tables into row storage the
 * caller passes in; other tables pass through untouched. The stores never read what the storage
 * held, so applying them again, for example after a load, gives the same result.
 */
#include "client/game/ConstTableRows.h"

namespace {

struct EffectRow {
    uint32_t id, model, alternative;
};

// The effect rows that the program fixes; word 2 is set in these rows only.
constexpr EffectRow kEffectRows[] = {
    {0, 78727, 0},       {1, 78730, 0},        {184, 47251, 32051},
    {209, 52380, 61623}, {264, 61641, 14821},  {277, 62090, 42100},
    {280, 14888, 47711}, {885, 156214, 47711}, {2076, 369351, 0},
};
constexpr uint32_t kEffectRowCount = 2077;
constexpr uint32_t kEffectWord3 = 0x64000000;

// Agreement versions by territory 0-6.
constexpr uint32_t kEulaVersions[7] = {17, 1, 23, 10, 0, 0, 0};

void pFixEffects(uint32_t* words) {
    for (uint32_t id = 0; id < kEffectRowCount; ++id) {
        uint32_t* row = words + id * 4;
        row[0] = id;
        row[2] = 0;
        row[3] = kEffectWord3;
    }
    // These rows come after the loop because it clears word 2 everywhere. Row 184 ends as 184,
    // 47251, 32051, 0x64000000, while row 2, not listed, keeps the word 1 it had.
    for (const EffectRow& r : kEffectRows) {
        words[r.id * 4 + 1] = r.model;
        words[r.id * 4 + 2] = r.alternative;
    }
}

void pFixEula(uint32_t* words) {
    for (uint32_t t = 0; t < 7; ++t) {
        words[t * 13 + 0] = t;
        words[t * 13 + 1] = kEulaVersions[t];
    }
}

}  // namespace

namespace IConst {

void ConstTableApplyFixed(ConstTableId table, uint32_t* words) {
    switch (table) {
        case CONST_TABLE_EFFECT:
            pFixEffects(words);
            break;
        case CONST_TABLE_EULA:
            pFixEula(words);
            break;
        default:
            break;
    }
}

}  // namespace IConst
