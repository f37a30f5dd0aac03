#include "Engine/graphics/GrMaterial.h"

#include <initializer_list>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrTex.h"

GrMaterial::~GrMaterial() {
    if (desc.texSet) desc.texSet->Release();
    for (CIGrTextureRef* r : textureRefs) r->Release();
}

HGrMaterial GrMaterialCreateFromDesc(const GrMaterialDesc* desc) {
    ASSERT(desc != nullptr);
    ASSERTMSG(desc->bucket < 17, "render bucket out of range");
    auto* m = new GrMaterial;
    m->desc = *desc;
    if (m->desc.texSet) m->desc.texSet->AddRef();
    return HandleCreate(m, "HGrMaterial", HANDLE_KEY_GRMATERIAL, nullptr, nullptr);
}

namespace {

bool pIsOneOf(uint32_t v, std::initializer_list<uint32_t> set) {
    for (uint32_t x : set)
        if (v == x) return true;
    return false;
}

// Whether layered ops and flags describe a translucent material.
bool pLayersTranslucent(uint32_t count, const uint32_t* ops, const uint32_t* layerFlags,
                        uint32_t descFlags) {
    if (descFlags & 0x4000000) return true;
    if (ops[0] == 0) return false;
    if (pIsOneOf(ops[0], {1, 2}) || pIsOneOf(ops[count - 1], {1, 2})) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t f = layerFlags ? layerFlags[i] : 0;
        if (!pIsOneOf(ops[i], {1, 2, 4, 5, 7, 8})) f &= ~(1u << 18);
        if (!(f & (1u << 18))) return true;
    }
    return false;
}

// The render bucket of a layered material from its blend argument.
uint32_t pSortOrder(uint32_t blend, uint32_t flags, bool translucent) {
    if (blend != 0) {
        if (translucent && pIsOneOf(blend, {1, 2, 3})) {
            LogPrintfA(2, "Sort order %u not valid for translucent material\n", blend);
            return 11;
        }
        if (!translucent && !pIsOneOf(blend, {1, 2, 3, 12, 13, 14})) {
            LogPrintfA(2, "Sort order %u not valid for opaque material\n", blend);
            return 2;
        }
        return blend;
    }
    if (flags & (1u << 20)) return 12;
    if (flags & (1u << 21)) return 13;
    if (flags & (1u << 22)) return 14;
    return translucent ? 11 : 2;
}

}  // namespace

HGrMaterial GrMatCreate(uint32_t count, const HHandle* textures, const uint32_t* ops,
                        const uint32_t* layerFlags, const uint32_t*, const uint32_t*,
                        uint32_t flags, uint32_t blend) {
    ASSERTMSG(count >= 1 && textures != nullptr && ops != nullptr, "material without layers");
    ASSERTMSG(blend < 17, "material blend mode out of range");
    uint32_t first = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ASSERTMSG(ops[i] < 16, "material layer op out of range");
        if (i > 0 && ops[i] == 0) first = i;
    }
    GrIdObject* data[16];
    uint32_t n = 0;
    for (uint32_t i = first; i < count; ++i) {
        ASSERTMSG(n < 16, "too many material layers");
        data[n++] = GrTextureGetRef(textures[i])->Data();
    }
    GrMaterialDesc desc{};
    desc.texSet = GrTexSetCreate(n, data);
    desc.stateWord = GrMatTranslateFlags(flags, blend);
    bool translucent =
        pLayersTranslucent(count - first, ops + first, layerFlags ? layerFlags + first : nullptr,
                           desc.stateWord & 0x3381B9FEu);
    desc.bucket = pSortOrder(blend, flags, translucent);
    desc.texSetCount = 1;
    HGrMaterial h = GrMaterialCreateFromDesc(&desc);
    GrMaterial* m = GrMaterialResolve(h);
    for (uint32_t i = 0; i < count; ++i) {
        CIGrTextureRef* r = GrTextureGetRef(textures[i]);
        r->AddRef();
        m->textureRefs.Append(r);
    }
    return h;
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
