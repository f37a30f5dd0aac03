// Placeholder bodies until the builder arrives.

#include "Engine/graphics/Dx8/DxShadAsm.h"

void DxShadBuild(uint32_t, const DxShadKey&, uint32_t, Array<uint32_t>* tokens,
                 Array<DxConstUse>* uses, uint32_t* matrixNeeds) {
    tokens->Clear();
    uses->Clear();
    *matrixNeeds = 0;
}
uint32_t DxShadMapConst(DxConstMap*, uint32_t, uint32_t, Array<DxConstUse>*) { return 0xFFFFFFFFu; }
