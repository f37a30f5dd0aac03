#include "Engine/graphics/GrMaterial.h"

#include "Base/rtl/EdAssert.h"

GrMaterial::~GrMaterial() {
    if (desc.texSet) desc.texSet->Release();
}

HGrMaterial GrMaterialCreateFromDesc(const GrMaterialDesc* desc) {
    ASSERT(desc != nullptr);
    ASSERTMSG(desc->bucket < 17, "render bucket out of range");
    auto* m = new GrMaterial;
    m->desc = *desc;
    if (m->desc.texSet) m->desc.texSet->AddRef();
    return HandleCreate(m, "HGrMaterial", HANDLE_KEY_GRMATERIAL, nullptr, nullptr);
}

GrMaterial* GrMaterialResolve(HGrMaterial material) {
    return static_cast<GrMaterial*>(HandleGet(material, HANDLE_KEY_GRMATERIAL));
}

void GrMaterialGetProgramInfo(const GrMaterial* m, uint32_t* key, uint32_t* programFlags,
                              uint32_t* texSetId, uint32_t* stateWord, uint32_t* bucket) {
    *key = m->desc.stateKey;
    *programFlags = m->desc.programFlags;
    *texSetId = m->desc.texSet ? m->desc.texSet->Id() : GR_ID_NONE;
    *stateWord = m->desc.stateWord;
    *bucket = m->desc.bucket;
}

uint32_t GrMaterialGetTexSetCount(const GrMaterial* m) { return m->desc.texSetCount; }

uint32_t GrMaterialGetSlotCount(const GrMaterial* m) { return m->desc.slotCount; }

uint32_t GrMaterialIsReady(GrMaterial* m) {
    if (!m->usable) return 0;
    if (!(m->desc.stateWord & 0x2)) return 1;
    if (!m->desc.texSet) return 0;
    return GrTexSetIsReady(m->desc.texSet);
}

void GrMaterialPrepareFrame(GrMaterial* m, uint32_t deviceId, uint32_t, float distance) {
    if (!m->desc.texSet) return;
    uint32_t n;
    const uint32_t* ids;
    GrTexSetGetIds(m->desc.texSet, &n, &ids);
    if (n) GrIdMarkUsed(deviceId, n, ids, 0xFFFFFFFFu, distance);
}
