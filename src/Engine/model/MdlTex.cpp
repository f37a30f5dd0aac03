#include "Engine/model/MdlTex.h"

void MdlTexLoadSlotDefaults(CMdlGeomData*, uint32_t, HGrTexture*, uint32_t) {}
HGrTexture pMdlTexLoadTexture(const char16_t*, const char16_t*, uint32_t, uint32_t) {
    return nullptr;
}
const char16_t* pMdlTexResolveName(const char16_t*, const char16_t* t, char16_t*, uint32_t) {
    return t;
}
HGrTexture pMdlTexStageTexture(uint32_t, uint32_t, const HGrTexture*, uint32_t, const HGrTexture*) {
    return nullptr;
}
const HGrTexture* MdlTexRecordTextures(const CMdlGeomData*) { return nullptr; }
const HGrTexture* MdlTexRecordSlotDefaults(const CMdlGeomData*) { return nullptr; }
void MdlTexSetSlotTexture(CMdlGeomData*, uint32_t, uint32_t, HGrTexture*, uint32_t, HGrTexture,
                          MdlTexSet**, MdlTexSet**, uint32_t*) {}
void MdlTexAcquireSet(CMdlGeomData*, uint32_t, const HGrTexture*, uint32_t, MdlTexSet**,
                      uint32_t*) {}
void MdlTexReleaseSet(CMdlGeomData*, MdlTexSet*) {}
void MdlTexSetDestroy(MdlTexSet*) {}
uint32_t MdlTexAreMaterialsReady(const CMdlGeomData*, const MdlTexSet*) { return 1; }
uint32_t MdlTexRecordSetCount(const CMdlGeomData*) { return 0; }
void MdlTexAdvanceTime(int32_t) {}
int32_t MdlTexGetClock() { return 0; }
void MdlTexFlushCache() {}
void MdlTexSetMode(uint32_t) {}
uint32_t MdlTexGetMode() { return 0; }
void MdlTexSyncLoad(uint32_t) {}
void MdlTexShutdown() {}
void MdlTexForgetRecord(CMdlGeomData*) {}
HGrTexture MdlTexCreateWhiteTexture(uint32_t) { return nullptr; }
HGrTexture ModelTexCreateFallback(uint32_t f) { return MdlTexCreateWhiteTexture(f); }
HGrMaterial pMdlTexCreateMaterial(uint32_t, const HGrTexture*, const uint32_t*, const uint32_t*,
                                  const uint32_t*, const uint32_t*, uint32_t, uint32_t) {
    return nullptr;
}
