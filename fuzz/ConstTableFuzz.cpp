// Feeds arbitrary bytes to the game-rule table loader, then checks that the
// tables it leaves keep their shape: every pool reference inside its pool and
// the rows the program fixes unchanged.
#include <cstddef>
#include <cstdint>

#include "client/game/ConstEffect.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstTable.h"

namespace {

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x200000) return 0;
    ConstTableReset();
    uint8_t empty = 0;
    ConstTableLoad(size ? data : &empty, static_cast<uint32_t>(size));
    pCheck(ConstEffectGet(184)[2] == 32051);
    pCheck(ConstEffectGet(2076)[1] == 369351);
    pCheck(ConstEula(0)[1] == 17);
    uint32_t modifiers = ConstTableRowCount(CONST_TABLE_PVP_MODIFIER);
    for (uint32_t i = 0; i < 340; ++i) {
        const ConstPvpItemRow* row = ConstItemPvpGetItem(i);
        pCheck(row->words[7] <= modifiers);
        for (uint32_t k = 0; k < row->words[7]; ++k) (void)row->modifiers[k];
    }
    for (uint32_t i = 0; i < CONST_FORMULA_COUNT; ++i) {
        const ConstFormulaRow* row = ConstItemGetFormula(i);
        for (uint32_t k = 0; k < row->materialCount; ++k) (void)row->materials[k].material;
    }
    uint32_t cursor = 0;
    while (ConstCreditsNext(2, &cursor) != nullptr) {
    }
    return 0;
}
