// Placeholder bodies until the translation arrives.

#include "Engine/graphics/Dx8/DxShadXlat.h"

uint32_t DxShadFindConstName(const char*) { return 0xFFFFFFFFu; }
bool DxShadTranslatePixel(uint32_t, const uint8_t*, uint32_t, const char* const*,
                          DxMatConstRegisterProc, Array<uint32_t>* out, Array<DxConstUse>* uses) {
    out->Clear();
    uses->Clear();
    return false;
}
bool DxShadTranslateVertex(uint32_t, const DxShadKey&, uint32_t, uint32_t, const uint8_t*, uint32_t,
                           const char* const*, DxMatConstRegisterProc, Array<uint32_t>* tokens,
                           Array<DxConstUse>* uses, uint32_t*) {
    tokens->Clear();
    uses->Clear();
    return false;
}
