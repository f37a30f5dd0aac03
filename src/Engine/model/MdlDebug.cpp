// Debug displays of a model instance: its own materials or the flat set
// coloured by the model's part count.
#include "Engine/model/MdlDebug.h"

#include <map>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgCalc.h"
#include "Engine/model/MdlMat.h"
#include "Engine/model/MdlTexMode.h"

namespace {

// The mip-level textures of each record, one per texture name.
struct MdlDebugState {
    // The record's address is the key, so an entry has to be dropped through
    // pMdlTexForgetMipTextures before its record is freed. A new record at the same address would
    // otherwise be given the old textures.
    std::map<const CMdlGeomData*, Array<HGrTexture>> mipTextures;
};

MdlDebugState& pState() {
    static MdlDebugState s;
    return s;
}

HGrMaterial pFallback() { return HandleDuplicate(pMdlTexGetBuiltins().matFallback); }

// Zero needs its own test because 0 & (0 - 1) is 0 as well. 64 & 63 is 0 and passes, 96 & 95 is 64
// and fails.
bool pPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Returns a handle of the caller's own: a texture over the recoloured image, or a duplicate of the
// white texture when the name is empty, the load fails, a side is no power of two or the format is
// not one of the three handled here.
HGrTexture pMdlTexCreateMipTexture(const char16_t* modelName, const char16_t* textureName) {
    char16_t buffer[FILE_PATH_CHARS];
    const char16_t* name = pMdlTexResolveName(modelName, textureName, buffer, FILE_PATH_CHARS);
    uint8_t* image = nullptr;
    uint32_t format = 0, size[2] = {}, levels = 0;
    if (name && name[0]) {
        char shown[FILE_PATH_CHARS * 3];
        pModelNameForLog(name, shown, sizeof(shown));
        if (!GrImageLoadFile(name, &image, 0, nullptr, &format, size, &levels)) {
            LogPrintfA(kLogError, "MdlTex: can't load texture '%s'", shown);
            image = nullptr;
        } else if (!pPowerOfTwo(size[0]) || !pPowerOfTwo(size[1])) {
            LogPrintfA(kLogError, "MdlTex: Invalid texture dimensions for '%s'", shown);
            MemFree(image);
            image = nullptr;
        }
    }
    if (image && (format == 15 || format == 17 || format == 19)) {
        const ImgSize s = {size[0], size[1]};
        const uint32_t count =
            pMdlTexColorMipLevels(image, format, size, ImgCalcNormalizeLevels(&s, levels));
        // GR_TEX_ADOPT hands the image to the texture, so this path does not free it, unlike the
        // one below.
        return GrTextureCreate(image, format, size, count, GR_TEX_ADOPT);
    }
    if (image) MemFree(image);
    return HandleDuplicate(pMdlTexGetBuiltins().texWhite);
}

// Loads on first use and answers from the map afterwards. A texture that could not be loaded still
// takes its place as a white one, so list positions match the record's texture names and the load
// is not tried again.
const Array<HGrTexture>& pMipTextures(const CMdlGeomData* g) {
    Array<HGrTexture>& t = pState().mipTextures[g];
    if (t.Count() == 0)
        for (uint32_t i = 0; i < g->textureNames.count; ++i)
            t.Append(pMdlTexCreateMipTexture(g->name, g->textureNames.names[i]));
    return t;
}

// The low 7 bits of the word are the index, so 0x83 selects texture 3. The handle is borrowed from
// the cache or the builtins and is not the caller's to close.
HGrTexture pMipTexture(const Array<HGrTexture>& mip, uint32_t textureWord) {
    const uint32_t n = textureWord & 127;
    return n < mip.Count() ? mip[n] : pMdlTexGetBuiltins().texMissing;
}

}  // namespace

uint32_t pMdlTexColorMipLevels(uint8_t* image, uint32_t format, const uint32_t size[2],
                               uint32_t present) {
    const uint32_t blockBytes = format == 15 ? 8 : 16;
    // The 16-byte blocks carry 8 bytes of alpha ahead of the colour part; those stay as loaded.
    const uint32_t colourAt = format == 15 ? 0 : 8;
    const ImgSize s = {size[0], size[1]};
    uint64_t offset = ImgCalcLevelBytes(format, &s, 0);
    uint32_t w = size[0] / 2, h = size[1] / 2, level = 1;
    // The walk stops when either side reaches 0. A 64x16 image with 7 levels passes 32x8, 16x4,
    // 8x2 and 4x1, stops at 2x0 and returns 5, the number of levels the texture is then created
    // with.
    for (; w != 0 && h != 0 && level < present; ++level, w /= 2, h /= 2) {
        const uint16_t first = level == 1 ? 0xF800 : level == 2 ? 0x07E0 : 0x001F;
        const uint16_t second = level == 1 ? 0xF000 : level == 2 ? 0x07D0 : 0x001E;
        // A block covers 4x4 texels, so a 32x32 level has 1024 / 16 = 64 blocks. A level of fewer
        // than 16 texels gives 0 and keeps its data, though it is still counted and its bytes are
        // still skipped.
        const uint64_t blocks = uint64_t(w) * h / 16;
        const uint64_t levelBlocks = ImgCalcLevelBytes(format, &s, level) / blockBytes;
        for (uint64_t b = 0; b < blocks && b < levelBlocks; ++b) {
            uint8_t* p = image + offset + b * blockBytes + colourAt;
            uint16_t c0 = first, c1 = second;
            if (format == 15) {
                const uint16_t old0 = uint16_t(p[0] | p[1] << 8), old1 = uint16_t(p[2] | p[3] << 8);
                // In DXT1 the order of the two end colours selects the block's mode: first greater
                // means four colours, otherwise three and a transparent one. Keeping the old order
                // keeps transparent texels transparent. Each first value above is greater than its
                // second, so a swap is enough.
                if (!(old0 > old1)) {
                    c0 = second;
                    c1 = first;
                }
            }
            p[0] = uint8_t(c0), p[1] = uint8_t(c0 >> 8), p[2] = uint8_t(c1),
            p[3] = uint8_t(c1 >> 8);
        }
        offset += ImgCalcLevelBytes(format, &s, level);
    }
    return level;
}

void pMdlTexForgetMipTextures(const CMdlGeomData* geom) {
    pMdlTexForgetOverlayCaches(geom);
    auto& m = pState().mipTextures;
    for (auto it = m.begin(); it != m.end();) {
        if (geom && it->first != geom) {
            ++it;
            continue;
        }
        // The map holds bare handles, and erasing an entry would not close them.
        for (HGrTexture t : it->second) HandleCloseSafe(t);
        it = m.erase(it);
    }
}

void pMdlTexBuildMipSet(const CMdlGeomData* g, MdlTexSet* set) {
    const Array<HGrTexture>& mip = pMipTextures(g);
    uint32_t stage = 0;
    for (uint32_t i = 0; i < g->materialCount && i < set->count; ++i) {
        const uint32_t* rec = &g->materialRecords[MDL_MAT_WORDS * i];
        const uint32_t n = rec[MDL_MAT_STAGE_COUNT];
        set->entries[i] = nullptr;
        set->rangeStart[i] = set->rangeEnd[i] = set->indexList.Count();
        // The sum is taken in 64 bits so that a huge stage count cannot wrap round and pass the
        // test.
        if (n >= kMdlMaxStages || uint64_t(stage) + n > g->stageTotal) {
            LogPrintfA(kLogError, "MdlTex: material %u has %u stages", i, n);
            set->materials[i] = pFallback();
            continue;
        }
        MdlStageList list;
        list.n = n;
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t st = stage + k;
            list.tex[k] = pMipTexture(mip, g->stageArrays[MDL_STAGE_TEX_REFS][st]);
            list.op[k] = g->stageArrays[MDL_STAGE_TEX_OPS][st];
            list.a[k] = g->stageArrays[MDL_STAGE_FLAGS][st] | 0x10000;
            list.b[k] = g->stageArrays[MDL_STAGE_COORD_SOURCES][st];
            list.c[k] = g->stageArrays[MDL_STAGE_ZERO][st];
        }
        HGrMaterial m = pMdlTexCreateMaterial(n, list.tex, list.op, list.a, list.b, list.c,
                                              rec[MDL_MAT_BLEND_FLAGS], rec[MDL_MAT_SORT_ORDER]);
        set->materials[i] = m ? m : pFallback();
        stage += n;
    }
    uint32_t ref = 0, slot = 0;
    for (uint32_t i = 0; i < g->namedCount && g->materialCount + i < set->count; ++i) {
        const uint32_t k = g->materialCount + i;
        const MdlNamedMaterial& rec = g->named[i];
        set->entries[k] = nullptr;
        set->rangeStart[k] = set->rangeEnd[k] = set->indexList.Count();
        if (rec.nameIndex >= g->materialNames.count ||
            uint64_t(ref) + rec.stageCount > g->namedStageCount ||
            uint64_t(slot) + rec.referenceCount > g->refRecordCount) {
            LogPrintfA(kLogError, "MdlTex: binary material %u refused", i);
            set->materials[k] = pFallback();
            // A refused record still moves both running positions past its stages and references;
            // the next record would otherwise read those of this one.
            ref += rec.stageCount;
            slot += rec.referenceCount;
            continue;
        }
        Array<HGrTexture> textures;
        for (uint32_t j = 0; j < rec.stageCount; ++j)
            textures.Append(pMipTexture(mip, g->namedStages[ref + j].texRef));
        Array<uint32_t> slots;
        for (uint32_t j = 0; j < rec.referenceCount; ++j)
            slots.Append(g->refRecords[slot + j].zero);
        HGrMaterial m = pMdlTexCreateBinaryMaterial(g->name, g->materialNames.names[rec.nameIndex],
                                                    textures.Count(), textures.Data(),
                                                    slots.Count(), slots.Data(), rec.blendFlags);
        if (!m) LogPrintfA(kLogError, "MdlTex: binary material %u refused", i);
        set->materials[k] = m ? m : pFallback();
        // The constants are written out one by one and the entry keeps their range in the shared
        // list. With 4 indexes already there, constants 10 up to but not including 13 give the
        // range 4 to 7.
        for (uint32_t c = rec.firstConstant; c < rec.endConstant; ++c) set->indexList.Append(c);
        set->rangeEnd[k] = set->indexList.Count();
        ref += rec.stageCount;
        slot += rec.referenceCount;
    }
}

// Three ramps of five steps of 51: 3 parts give 0xFF66FF66, 5 green, 8 gives 0xFF99FF00, 10
// yellow, 12 gives 0xFFFF9900 and 15 red.
GrColor pMdlTexPartCountColor(uint32_t c) {
    if (c > 15) c = 15;
    uint32_t b, g, r;
    if (c <= 5) {
        b = r = 255 - 51 * c;
        g = 255;
    } else if (c <= 10) {
        b = 0;
        g = 255;
        r = 51 * (c - 5);
    } else {
        b = 0;
        g = 255 - 51 * (c - 10);
        r = 255;
    }
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

void pMdlTexBuildFlatSet(const CMdlGeomData* geom, MdlTexSet* set) {
    const HGrMaterial flat = pMdlTexGetBuiltins().matFlat;
    const uint32_t n = geom->materialCount + geom->namedCount;
    for (uint32_t i = 0; i < n && i < set->count; ++i) {
        set->materials[i] = HandleDuplicate(flat);
        set->entries[i] = nullptr;
        set->rangeStart[i] = set->rangeEnd[i] = 0;
    }
}

uint32_t MdlTexSetDebugDisplay(ModelInstance* inst, uint32_t mode) {
    if (mode > 2) return 0;
    CMdlGeomData* g = inst->geomData;
    // Before the instance is ready the mode is only stored; there are no materials to exchange
    // yet.
    if (!(inst->flags & MDL_FLAG_READY)) {
        inst->debugDisplay = mode;
        return 1;
    }
    const uint32_t key = mode == 0   ? MdlTexModesKey(inst->textureModes)
                         : mode == 1 ? MDL_TEX_KEY_MIP_DISPLAY
                                     : MDL_TEX_KEY_FLAT_DISPLAY;
    MdlTexAcquireSet(g, key, inst->textures, inst->animData->texAnimCount, &inst->materials,
                     &inst->flags);
    if (mode == 2 && inst->grModel) {
        GrModel* m = GrModelResolve(inst->grModel);
        const GrColor colour = pMdlTexPartCountColor(m->parts.Count());
        for (uint32_t i = 0; i < g->meshCount; ++i) GrModelSetPartColor(inst->grModel, i, &colour);
        // Cloth parts come after the mesh and cloud parts, so with 4 meshes and 2 clouds the first
        // cloth is part 6. Cloud parts are not given the colour.
        const uint32_t first = g->meshCount + inst->clouds.Count();
        for (uint32_t i = 0; i < inst->cloths.Count(); ++i)
            GrModelSetPartColor(inst->grModel, first + i, &colour);
        inst->flags |= MDL_FLAG_TINT;
    }
    inst->debugDisplay = mode;
    pModelApplyMaterials(inst);
    return 1;
}

uint32_t ModelSetDebugDisplay(HModel model, uint32_t mode) {
    ModelInstance* inst = MDL_RESOLVE(model);
    // The flag is set again below whenever display 2 is in force. That covers an instance that is
    // not ready, where the call only stores the mode.
    if (mode == 2) inst->flags &= ~uint32_t(MDL_FLAG_TINT);
    const uint32_t done = MdlTexSetDebugDisplay(inst, mode);
    if (inst->debugDisplay == 2) inst->flags |= MDL_FLAG_TINT;
    return done;
}
