#include "Engine/Controls/CtlModelRows.h"

#include "Engine/graphics/GrTrans.h"

namespace {

// Identity on the stack times the rows, stored by store, then the stack as it was.
void pStoreRows(uint32_t stack, const float rows[12], HGrModel model, uint32_t slot,
                void (*store)(HGrModel, uint32_t)) {
    GrTransPush(stack);
    GrTransIdentity(stack);
    GrTransMultiply(stack, rows, rows + 4, rows + 8);
    store(model, slot);
    GrTransPop(stack, 1);
}

}  // namespace

void CtlRowsTranslation(float rows[12], float x, float y, float z) {
    const float m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
    for (int i = 0; i < 12; ++i) rows[i] = m[i];
}

void CtlModelSetWorld(HGrModel model, const float rows[12]) {
    pStoreRows(GR_STACK_WORLD, rows, model, 0, GrModelSetTransform);
}

void CtlModelSetTexTransform(HGrModel model, uint32_t slot, const float rows[12]) {
    pStoreRows(GR_STACK_TEXTURE, rows, model, slot, GrModelSetTexTransform);
}
