// Material construction for material sets: the effect, translucent and
// second-impostor-pass materials of material records and the blend-shader
// forms.
#include "Engine/model/MdlMat.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/model/MdlDebug.h"
#include "Engine/model/MdlTexMode.h"

namespace {

constexpr uint32_t kCapShaders = 0x1000;  // built-in blend materials allowed
constexpr uint32_t kCapPrograms = 0x80;   // the blend program over the images
constexpr uint32_t kSettingCaps = 18;     // the device capability word
// Added to the material flags only when the blend program is used.
constexpr uint32_t kFlagPrograms = 0x1800000;

// The blend program: seven ps_1_1 instructions over t0, t1, v0 and c0.
constexpr uint32_t kBlendTokens[] = {
    0xFFFF0101,                                      // ps_1_1
    0x00000042, 0xB00F0000,                          // tex t0
    0x00000042, 0xB00F0001,                          // tex t1
    0x00000002, 0x80180000, 0xB2FF0001, 0xB2FF0001,  // add_sat r0.a, t1_bias.a, t1_bias.a
    0x40000005, 0x80070001, 0xB0E40001, 0x90E40000,  // + mul r1.rgb, t1, v0
    0x00000002, 0xB0180001, 0xB0FF0001, 0xB0FF0001,  // add_sat t1.a, t1.a, t1.a
    0x40000004, 0x80070000, 0xB0E40000, 0x80FF0000, 0x80E40001,  // + mad r0.rgb, t0, r0.a, r1
    0x00000005, 0x80080000, 0xB0FF0001, 0xA0FF0000,              // mul r0.a, t1.a, c0.a
    0x0000FFFF,                                                  // end
};
const char* const kBlendConstants[] = {
    "grConstColor", "mdlGlowExtrude", "grCamera",     "mdlGlowAnim",  "mdlGlowColor", "grZhot",
    "grViewProjT0", "grViewProjT1",   "grViewProjT2", "grViewProjT3", "grOne",        "grHalf",
};

uint32_t pTextureMode() { return MdlTexGetMode(); }

// The blend images of blend-shader records (two or three textures in stage
// order), written by tools/matbuild/matbuild.py model.
#include "Engine/model/MdlMatImages.inc"

// Textures go in list order, so the list must have the stage order the image was written for.
HGrMaterial pImage(const uint8_t* image, uint32_t size, const MdlStageList& s, uint32_t flags) {
    return GrMatCreateShader(size, image, s.n, s.tex, 0, nullptr, flags);
}

// Returns a handle of its own, so closing one material does not close the shared built-in.
HGrMaterial pFallback() { return HandleDuplicate(pMdlTexGetBuiltins().matFallback); }

// Both bits must be set: 0x22 and 0x62 pass, 0x20 alone does not.
bool pLit(uint32_t a) { return (a & 0x22) == 0x22; }

// Passes of stages for GrMatCreateMultiPass, filled stage by stage.
struct CIPasses {
    // Stages belong to passes by position, so the stage counts of the passes must add up to n. The
    // largest form here has passes of 1, 2 and 2 stages and appends five.
    uint32_t passCount = 0;
    uint32_t passWord[3] = {}, passStages[3] = {};
    uint32_t n = 0;
    uint32_t word[kMdlMaxStages] = {}, op[kMdlMaxStages] = {}, second[kMdlMaxStages] = {},
             a[kMdlMaxStages] = {}, b[kMdlMaxStages] = {}, c[kMdlMaxStages] = {};
    HGrTexture tex[kMdlMaxStages] = {};

    // Room is not checked: the arrays hold three passes, and callers must not add more.
    void Pass(uint32_t w, uint32_t stages) {
        passWord[passCount] = w;
        passStages[passCount++] = stages;
    }
    void Stage(uint32_t w, HGrTexture t, uint32_t o, uint32_t o2, uint32_t aw, uint32_t bw,
               uint32_t cw) {
        word[n] = w, tex[n] = t, op[n] = o, second[n] = o2, a[n] = aw, b[n] = bw, c[n] = cw;
        ++n;
    }
    // The coordinate sets the stages read form one run from set 0, as the
    // engine's multi-pass materials require; file data can break that.
    bool UvSetsContiguous() const {
        // Builds a bit mask of the sets in use and compares it with a full run. Sets 0, 1, 1 give
        // mask 3 and count 2, which matches; sets 0 and 2 give mask 5 and count 3, where 7 is
        // needed, and fail. Without a stage that reads a set, both sides are 0 and the test
        // passes.
        uint32_t used = 0, count = 0;
        for (uint32_t i = 0; i < n; ++i) {
            // A negative value marks a stage that reads no coordinate set, such as the clear stage
            // of pMdlTexBuildPass2Material.
            if (static_cast<int32_t>(b[i]) < 0) continue;
            // Must come before the shift below, which is undefined for 32 and more.
            if (b[i] >= 32) return false;
            used |= 1u << b[i];
            if (b[i] + 1 > count) count = b[i] + 1;
        }
        // A count of 32 has its own case because shifting a 32-bit value by 32 is undefined.
        return used == (count == 32 ? 0xFFFFFFFFu : (1u << count) - 1);
    }
    // The material, kept only when the back end can prepare its shaders.
    HGrMaterial Create(uint32_t flags, uint32_t blend) const {
        if (!UvSetsContiguous()) {
            LogPrintfA(kLogError, "MdlTex: material stages with gaps in their coordinate sets");
            return nullptr;
        }
        HGrMaterial m = GrMatCreateMultiPass(passCount, passWord, passStages, n, word, tex, op,
                                             second, a, b, c, flags, blend);
        // Closed here, so a null result leaves the caller nothing to release and free to try
        // another form.
        if (m && !GrDevPrecacheMaterial(nullptr, m)) {
            HandleClose(m);
            return nullptr;
        }
        return m;
    }
};

bool pBlendShader(uint32_t kind) { return kind == 1 || kind == 2; }

}  // namespace

HHandle pMdlTexCreateBlendProgram() {
    // By the instructions listed at the table, t1's alpha is used in two halves. At 0.75 the t0
    // colour gets weight 2 * 0.75 - 1 = 0.5 and the output alpha is c0's in full; at 0.25 the
    // weight clamps to 0 and the output alpha is half of c0's.
    return GrMatProgramCreate(0, sizeof(kBlendTokens), kBlendTokens,
                              uint32_t(sizeof(kBlendConstants) / sizeof(kBlendConstants[0])),
                              const_cast<const char**>(kBlendConstants));
}

HGrMaterial pMdlTexCreateBinaryMaterial(const char16_t* base, const char16_t* file,
                                        uint32_t textureCount, const HGrTexture* textures,
                                        uint32_t slotCount, const uint32_t* slots,
                                        uint32_t materialFlags) {
    char16_t buffer[FILE_PATH_CHARS];
    const char16_t* name = pMdlTexResolveName(base, file, buffer, FILE_PATH_CHARS);
    if (pTextureMode() == 0) materialFlags |= 0x4000;
    return GrMatCreateFromFile(name, textureCount, textures, slotCount, slots, materialFlags);
}

uint32_t pMdlTexTranslucentBlendMode(uint32_t recordBlend, uint32_t firstOp) {
    // The two-stage and swapped-op forms pass a fixed first op of 0 or 3, so for them only a
    // record blend of 11 leads to 15.
    if (recordBlend == 11 || firstOp == 1 || firstOp == 2 || firstOp == 7 || firstOp == 8)
        return 15;
    return 11;
}

HGrMaterial pMdlTexTranslucentMultiPass(const MdlStageList& s, uint32_t flags,
                                        uint32_t recordBlend) {
    // Null here and below means that the stages do not have this form's shape, and the caller goes
    // on to the next form.
    if (s.n == 0 || s.n > 4) return nullptr;
    const uint32_t op0 = s.op[0];
    if (!(op0 == 0 || op0 == 1 || op0 == 2 || op0 == 7 || op0 == 8)) return nullptr;
    for (uint32_t k = 1; k < s.n; ++k)
        if (s.op[k] != 13 && s.op[k] != 14) return nullptr;
    // Looks at all stages, including those the loop further down leaves out, so a dropped stage
    // can still make the first one lit.
    bool lit = false;
    for (uint32_t k = 0; k < s.n; ++k) lit = lit || pLit(s.a[k]);
    const uint32_t q = pTextureMode() == 1 ? 14 : 13;
    CIPasses p;
    // A lit first stage with op 0 gets the word 0x621, an unlit one with another op 0x203. The
    // mask takes out the bits pLit tests, as the stage word now carries that choice: 0x26 becomes
    // 0x4.
    p.Stage((lit ? 0x601u : 0x201u) | (op0 == 0 ? 0x20u : 0x2u), s.tex[0], lit ? q : 0, 13,
            s.a[0] & ~0x4007Bu, s.b[0], s.c[0]);
    // Stages with all the bits of 0x200022 set are left out; the others follow in list order.
    for (uint32_t k = 1; k < s.n; ++k)
        if ((s.a[k] & 0x200022) != 0x200022)
            p.Stage(1, s.tex[k], s.op[k], 16, s.a[k] & ~0x4007Bu, s.b[k], s.c[k]);
    // Added last, because the number of stages is known only after the loop.
    p.Pass(7, p.n);
    return p.Create(flags, pMdlTexTranslucentBlendMode(recordBlend, op0));
}

HGrMaterial pMdlTexTranslucentTwoStage(const MdlStageList& s, uint32_t flags,
                                       uint32_t recordBlend) {
    // Accepts one exact shape: two stages with ops 0 and 5, the second one lit.
    if (s.n != 2 || s.op[0] != 0 || s.op[1] != 5 || !pLit(s.a[1])) return nullptr;
    const uint32_t q = pTextureMode() == 1 ? 14 : 13;
    CIPasses p;
    // The order is reversed: the lit second stage is drawn first and the record's first texture
    // follows. Unlike the multi-pass form, this mask keeps bit 0x40000.
    p.Stage(0xC03, s.tex[1], q, 0, s.a[1] & ~0x7Bu, s.b[1], s.c[1]);
    p.Stage(9, s.tex[0], 19, 0, s.a[0] & ~0x7Bu, s.b[0], s.c[0]);
    p.Pass(7, 2);
    return p.Create(flags, pMdlTexTranslucentBlendMode(recordBlend, 0));
}

HGrMaterial pMdlTexTranslucentSwapOp(const MdlStageList& s, uint32_t flags, uint32_t recordBlend) {
    if (s.n == 0) return nullptr;
    // Each stage must have op 3 and the low three bits of its a word clear, so setting 0x12 below
    // overwrites no low bit that was in use.
    for (uint32_t k = 0; k < s.n; ++k)
        if (s.op[k] != 3 || (s.a[k] & 7) != 0) return nullptr;
    uint32_t ops[kMdlMaxStages], a[kMdlMaxStages];
    // Written to local arrays because the caller's list is const and is used again if this form
    // fails. An a word of 0x20 becomes 0x32, which also satisfies pLit.
    for (uint32_t k = 0; k < s.n; ++k) ops[k] = 4, a[k] = s.a[k] | 0x12;
    return GrMatCreate(s.n, s.tex, ops, a, s.b, s.c, flags,
                       pMdlTexTranslucentBlendMode(recordBlend, 3));
}

HGrMaterial pMdlTexCreateBlendMultiPass(const MdlStageList& s, uint32_t flags, uint32_t blend,
                                        const void* entry, uint32_t translucent) {
    // The first pass draws stage 1 alone. Each later pass pairs one overlay stage with stage 1's
    // texture again, so three stages make passes of 1 + 2 and four make 1 + 2 + 2. Stage 0's
    // texture takes no part in this form.
    if (s.n < 2) return nullptr;
    // The special case for blend 2 applies only to opaque sets; a translucent request uses pass
    // word 7 whatever the blend.
    const bool blend2 = blend == 2 && !translucent;
    const uint32_t v = blend2 ? 0 : 7;
    const uint32_t q = pTextureMode() == 1 ? 14 : 13;
    // The tint changes only the last overlay: stage 2 of three, or stage 3 of four.
    const bool t = (pMdlTexEntryFlags(entry) & MDL_HMET_EFFECT_TINT) != 0;
    // As a pass word, op 3 is replaced by 4 and other ops go through unchanged.
    auto o = [&](uint32_t k) { return s.op[k] == 3 ? 4u : s.op[k]; };
    auto f = [&](uint32_t k) { return s.op[k] == 7 ? 21u : 16u; };
    constexpr uint32_t kStar = 0x80000;
    CIPasses p;
    if (s.n == 2) {
        p.Pass(v, 1);
        p.Stage(0x603, s.tex[1], 14, 14, s.a[1], s.b[1], s.c[1]);
    } else if (s.n == 3) {
        p.Pass(v, 1);
        p.Pass(o(2), 2);
        p.Stage(0xC03, s.tex[1], q, 14, s.a[1], s.b[1], s.c[1]);
        p.Stage(t ? 0x303 : 3, s.tex[2], t ? 13 : 0, f(2), s.a[2] | kStar, s.b[2], s.c[2]);
        p.Stage(2, s.tex[1], 16, 14, s.a[1] | kStar, s.b[1], s.c[1]);
    } else {
        p.Pass(v, 1);
        p.Pass(o(2), 2);
        p.Pass(o(3), 2);
        p.Stage(0xC03, s.tex[1], q, 14, s.a[1], s.b[1], s.c[1]);
        p.Stage(3, s.tex[2], 0, f(2), s.a[2] | kStar, s.b[2], s.c[2]);
        p.Stage(2, s.tex[1], 16, 14, s.a[1] | kStar, s.b[1], s.c[1]);
        p.Stage(t ? 0x303 : 3, s.tex[3], t ? 13 : 0, f(3), s.a[3] | kStar, s.b[3], s.c[3]);
        p.Stage(2, s.tex[1], 16, 14, s.a[1] | kStar, s.b[1], s.c[1]);
    }
    return p.Create(flags, blend);
}

HGrMaterial pMdlTexCreateBlendMaterial(const MdlStageList& s, uint32_t flags, uint32_t blend,
                                       const void* entry, uint32_t translucent) {
    // The capability word picks the route. With 0x1000 alone the built-in images are tried, with
    // 0x1080 a two-stage list uses the blend program, and what matches neither becomes a
    // multi-pass material. Only the multi-pass route looks at the effect entry.
    const uint32_t caps = GrDevGetSetting(nullptr, kSettingCaps);
    const bool blend2 = blend == 2 && !translucent;
    if ((caps & kCapShaders) && !(caps & kCapPrograms)) {
        // The built-in images; one image serves both texture mode flags.
        if (s.n == 2)
            return blend2 ? pImage(kMatImageBlend2B, sizeof kMatImageBlend2B, s, flags)
                          : pImage(kMatImageBlend2, sizeof kMatImageBlend2, s, flags);
        // Three stages use an image only with op 14 on the last stage and texture mode 1;
        // otherwise they go on to the multi-pass form.
        if (s.n == 3 && s.op[2] == 14 && pTextureMode() == 1)
            return pImage(kMatImageBlend3, sizeof kMatImageBlend3, s, flags);
    }
    if ((caps & kCapShaders) && (caps & kCapPrograms) && s.n == 2) {
        const MdlTexBuiltins& b = pMdlTexGetBuiltins();
        const uint32_t textures = 2, pass = blend2 ? 0 : 7;
        // One pass that takes both textures, so the pass and texture counts are single values
        // passed by address.
        return GrMatCreateFromPrograms(1, &b.progBlend, nullptr, &textures, s.tex, s.a, s.b, s.c,
                                       &pass, flags | kFlagPrograms, blend);
    }
    return pMdlTexCreateBlendMultiPass(s, flags, blend, entry, translucent);
}

HGrMaterial pMdlTexBuildEffectMaterial(const CMdlGeomData* g, const HGrTexture* perName,
                                       uint32_t record, uint32_t first, uint32_t key,
                                       const HGrTexture* textures, uint32_t coordIndex,
                                       uint32_t keyFlags, uint32_t* outFlags) {
    const uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * record;
    MdlStageList list;
    pMdlTexStageList(g, perName, record, first, textures, &list);
    const uint32_t blend = rec[MDL_MAT_SORT_ORDER];
    const void* entry = nullptr;
    // Key 0 asks for the record's own look. Records with blend 11 or a first op of 3 keep their
    // plain stages under an effect key too, while an empty list still takes the effect.
    if (key != 0 && blend != 11 && (list.n == 0 || list.op[0] != 3)) {
        // The merge edits the list in place, so the stages used from here on already include the
        // effect.
        if (!pMdlTexMergeEffect(MdlTexEffectTableFor(g), key, &list, coordIndex, outFlags,
                                &entry)) {
            LogPrintfA(kLogPerf, "no effect found for 0x%x", key);
            return pFallback();
        }
    }
    const uint32_t flags = keyFlags | rec[MDL_MAT_BLEND_FLAGS];
    const uint32_t kind = rec[MDL_MAT_BYTE];
    if (pBlendShader(kind)) {
        // When the blend form cannot be made, control falls through to the plain stages below, by
        // now with the effect merged in.
        if (HGrMaterial m = pMdlTexCreateBlendMaterial(list, flags, blend, entry, 0)) return m;
    } else if (kind > 2) {
        LogPrintfA(kLogError, "MdlTex: material %u of shader kind %u drawn with its stages", record,
                   kind);
    }
    HGrMaterial m =
        pMdlTexCreateMaterial(list.n, list.tex, list.op, list.a, list.b, list.c, flags, blend);
    if (!m) {
        LogPrintfA(kLogError, "MdlTex: material %u refused", record);
        return pFallback();
    }
    return m;
}

HGrMaterial pMdlTexBuildTranslucentMaterial(const CMdlGeomData* g, const HGrTexture* perName,
                                            uint32_t record, uint32_t first,
                                            const HGrTexture* textures, uint32_t coordIndex,
                                            uint32_t keyFlags, uint32_t* outFlags) {
    const uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * record;
    MdlStageList list;
    pMdlTexStageList(g, perName, record, first, textures, &list);
    const uint32_t flags = keyFlags | rec[MDL_MAT_BLEND_FLAGS];
    const uint32_t blend = rec[MDL_MAT_SORT_ORDER];
    HGrMaterial m = nullptr;
    // Blend shaders are asked for with a fixed blend of 15, not the record's own.
    if (pBlendShader(rec[MDL_MAT_BYTE]))
        m = pMdlTexCreateBlendMaterial(list, flags, 15, nullptr, 1);
    // The three forms accept different first or second ops, so at most one fits a given list. If
    // that one matches but cannot be created, the others refuse the list and the plain material
    // below is used.
    if (!m) m = pMdlTexTranslucentMultiPass(list, flags, blend);
    if (!m) m = pMdlTexTranslucentTwoStage(list, flags, blend);
    if (!m) m = pMdlTexTranslucentSwapOp(list, flags, blend);
    // Key 0 keeps the effect lookup out, so the record falls back to its own stages.
    if (!m)
        m = pMdlTexBuildEffectMaterial(g, perName, record, first, 0, textures, coordIndex, keyFlags,
                                       outFlags);
    return m;
}

HGrMaterial pMdlTexBuildPass2Material(const CMdlGeomData* g, const HGrTexture* perName,
                                      uint32_t first, const HGrTexture* textures, uint32_t record,
                                      uint32_t keyFlags) {
    const uint32_t* rec = g->materialRecords + MDL_MAT_WORDS * record;
    MdlStageList list;
    pMdlTexStageList(g, perName, record, first, textures, &list);
    // Kept from before the extra stage is added, since the choice further down depends on the
    // record's own stages.
    const uint32_t n = list.n;
    const uint32_t flags = keyFlags | 0x10;
    // The extra stage that clears what the pass leaves.
    list.tex[n] = pMdlTexGetBuiltins().texClear;
    list.op[n] = 1, list.a[n] = 0, list.b[n] = 0xFFFFFFFF, list.c[n] = 0;
    list.n = n + 1;
    HGrMaterial m = nullptr;
    const uint32_t kind = rec[MDL_MAT_BYTE];
    // The extra stage counts here: a two-stage record arrives with three stages and a last op of
    // 1, so neither the images nor the two-texture program fit and it becomes a multi-pass
    // material.
    if (pBlendShader(kind))
        m = pMdlTexCreateBlendMaterial(list, flags, rec[MDL_MAT_SORT_ORDER], nullptr, 0);
    if (m) return m;
    // A record whose first op is 0 is drawn as plain white with its first stage's states. Others
    // keep all their stages plus the clear stage, and a record without stages gets the clear stage
    // alone.
    if (n == 0 || list.op[0] != 0) {
        m = pMdlTexCreateMaterial(list.n, list.tex, list.op, list.a, list.b, list.c, flags, 0);
    } else {
        const HGrTexture white = pMdlTexGetBuiltins().texWhite;
        m = pMdlTexCreateMaterial(1, &white, list.op, list.a, list.b, list.c, flags, 0);
    }
    if (!m) {
        LogPrintfA(kLogError, "MdlTex: material %u refused", record);
        return pFallback();
    }
    return m;
}

void pMdlTexBuildSet(const CMdlGeomData* g, const HGrTexture* perName, uint32_t coordIndex,
                     MdlTexSet* set) {
    if (set->key == MDL_TEX_KEY_FLAT_DISPLAY) {
        pMdlTexBuildFlatSet(g, set);
        return;
    }
    if (set->key == MDL_TEX_KEY_MIP_DISPLAY) {
        pMdlTexBuildMipSet(g, set);
        return;
    }
    const MdlEffectTable* table = MdlTexEffectTableFor(g);
    // The debug displays draw the records' own materials here.
    const bool debug = set->key == MDL_TEX_KEY_MIP_DISPLAY || set->key == MDL_TEX_KEY_FLAT_DISPLAY;
    const uint32_t key = debug ? 0 : set->key;
    set->effectData = table->data;
    // Sum of the stage counts of the records before this one, which is where the record's stages
    // start in the geometry's shared list.
    uint32_t stage = 0;
    for (uint32_t i = 0; i < g->materialCount; ++i) {
        const uint32_t n = g->materialRecords[MDL_MAT_WORDS * i + MDL_MAT_STAGE_COUNT];
        HGrMaterial m = nullptr;
        // Checked before a builder reads the stages. With stage 10, n 3 and a total of 12 the end
        // would be 13, so the record gets the fallback. The 64-bit sum keeps a huge count from
        // wrapping past the test.
        if (n >= kMdlMaxStages || uint64_t(stage) + n > g->stageTotal) {
            LogPrintfA(kLogError, "MdlTex: material %u has %u stages", i, n);
            m = pFallback();
        } else if (key == MDL_TEX_KEY_TRANSLUCENT) {
            m = pMdlTexBuildTranslucentMaterial(g, perName, i, stage, set->textures, coordIndex,
                                                set->keyFlags, &set->outFlags);
        } else if (key == MDL_TEX_KEY_PASS2) {
            m = pMdlTexBuildPass2Material(g, perName, stage, set->textures, i, set->keyFlags);
        } else {
            m = pMdlTexBuildEffectMaterial(g, perName, i, stage, key, set->textures, coordIndex,
                                           set->keyFlags, &set->outFlags);
        }
        set->materials[i] = m ? m : pFallback();
        // Record materials have no effect entry; only the named ones after them can.
        set->entries[i] = nullptr;
        stage += n;
    }
    bool found = false;
    // The call fills found, so found has to stand to the right of it in this condition.
    const bool tint = (pMdlTexEffectFlags(table, key, &found) & MDL_HMET_EFFECT_TINT) != 0 && found;
    // Running offsets of the named materials: ref moves by their stage counts, slot by their
    // reference counts.
    uint32_t ref = 0, slot = 0;
    for (uint32_t i = 0; i < g->namedCount; ++i) {
        // Named materials follow the records in the set's arrays: with 5 records, the third named
        // one is at index 7.
        const uint32_t k = g->materialCount + i;
        const MdlNamedMaterial& rec = g->named[i];
        const void* entry = nullptr;
        set->materials[k] = pMdlTexBuildBinaryMaterial(g, i, ref, set->textures, slot,
                                                       set->keyFlags, key, table, perName, &entry);
        set->entries[k] = entry;
        ref += rec.stageCount;
        slot += rec.referenceCount;
        if (key != MDL_TEX_KEY_TRANSLUCENT && key != MDL_TEX_KEY_PASS2 && table->data && tint)
            set->outFlags |= MDL_INST_TINT;
        // Start and end mark a half-open range in the index list shared by the whole set. A
        // material that appends nothing, as in the second pass, has equal ends.
        set->rangeStart[k] = set->indexList.Count();
        if (key == MDL_TEX_KEY_PASS2) {
            // no material-animation records in the second pass
        } else if (entry != nullptr) {
            const CHmetView v = MdlTexEffectView(entry);
            // The view is read by offset, so the entry pointer is turned into its distance from
            // the start of the data.
            const int64_t b = static_cast<const uint8_t*>(entry) - v.Data();
            const uint32_t values = v.U32(b + MDL_HMET_AT_BIN_VALUE_COUNT);
            for (uint32_t j = 0; j < values; ++j) {
                if (v.Elem(b + MDL_HMET_AT_BIN_VALUE_KINDS, j) != MDL_HMET_VALUE_ANIM) continue;
                // Effect indexes count from the material's first constant: index 3 with
                // firstConstant 20 means constant 23. The sum is 64-bit so that it cannot wrap
                // back into range.
                const uint64_t n =
                    uint64_t(v.Elem(b + MDL_HMET_AT_BIN_VALUE_INDEXES, j)) + rec.firstConstant;
                // An index past the constants becomes 0 for an effect set, so the entries after it
                // keep their positions; a translucent set leaves it out.
                if (n < g->constCount)
                    set->indexList.Append(uint32_t(n));
                else if (key != MDL_TEX_KEY_TRANSLUCENT)
                    set->indexList.Append(0);
            }
        } else if (key != MDL_TEX_KEY_TRANSLUCENT) {
            // Without an entry the material lists all its own constants, from firstConstant up to
            // but not including endConstant.
            for (uint32_t n = rec.firstConstant; n < rec.endConstant; ++n) set->indexList.Append(n);
        }
        set->rangeEnd[k] = set->indexList.Count();
    }
    // Set for each translucent set, even when its records fell back to plain materials.
    if (key == MDL_TEX_KEY_TRANSLUCENT) set->outFlags |= 0x20000000;
}
