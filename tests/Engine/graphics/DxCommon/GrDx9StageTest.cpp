// Stage-program translation: material stage records into the packed state
// blocks and words of a pass, and the record-count lowering of a pass the
// device cannot express. Expected words are worked out by hand from the
// translation rules and the Direct3D 9 state numbers; mask sums were checked
// with Python (sum(1 << state for the states named)).

#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/DxCommon/GrDx9Stage.h"

namespace {

constexpr uint32_t kStageWords = 0xFFFFFFFFu;

// The tracked states and their defaults after a device reset.
bool RenderDefault(uint32_t s, uint32_t* v) {
    switch (s) {
        case 8:
            *v = 3;
            return true;
        case 15:
        case 24:
        case 27:
        case 34:
            *v = 0;
            return true;
        case 19:
            *v = 2;
            return true;
        case 20:
        case 55:
            *v = 1;
            return true;
        case 22:
            *v = 3;
            return true;
        case 25:
        case 56:
            *v = 8;
            return true;
        default:
            return false;
    }
}
bool SamplerDefault(uint32_t s, uint32_t* v) {
    switch (s) {
        case 1:
        case 2:
        case 5:
        case 6:
        case 10:
            *v = 1;
            return true;
        case 7:
        case 8:
            *v = 0;
            return true;
        default:
            return false;
    }
}
bool StageDefault(uint32_t stage, uint32_t s, uint32_t* v) {
    switch (s) {
        case 1:
            *v = stage == 0 ? 4 : 1;
            return true;
        case 4:
            *v = stage == 0 ? 2 : 1;
            return true;
        case 2:
        case 5:
            *v = 2;
            return true;
        case 3:
        case 6:
            *v = 1;
            return true;
        case 7:
        case 8:
        case 9:
        case 10:
        case 24:
            *v = 0;
            return true;
        case 11:
            *v = stage;
            return true;
        default:
            return false;
    }
}

Dx9StageCaps Caps(uint32_t stages = 2) {
    Dx9StageCaps c;
    c.stageCount = stages;
    c.renderDefault = RenderDefault;
    c.samplerDefault = SamplerDefault;
    c.stageDefault = StageDefault;
    return c;
}

GrMatStage Stage(uint32_t args, uint32_t colorOp, uint32_t alphaOp, uint32_t flags = 0,
                 uint32_t texture = 0, uint32_t uv = 0, uint32_t transform = kStageWords) {
    return {args, colorOp, alphaOp, flags, texture, uv, transform, kStageWords, kStageWords};
}
GrMatStage GrDx9StageEnd(uint32_t blend, uint32_t flags = 0) {
    return {0, blend, 24, flags, kStageWords, 0, kStageWords, kStageWords, kStageWords};
}

std::vector<uint32_t> GrDx9StageWords(const Array<uint32_t>& a) {
    return std::vector<uint32_t>(a.begin(), a.end());
}

std::vector<uint32_t> Build(const std::vector<GrMatStage>& recs, uint32_t pass, uint32_t desc,
                            const Dx9StageCaps& caps, Dx9StageResult* result = nullptr) {
    Array<uint32_t> data;
    Dx9StageResult r =
        Dx9BuildPassBlock(&data, recs.data(), uint32_t(recs.size()), pass, desc, caps);
    if (result) *result = r;
    return GrDx9StageWords(data);
}

TEST(GrDx9StageTest, SingleTextureStagePass) {
    // Stage 0 selects the texture for colour and alpha: only the colour
    // operation (2, default 4) differs from stage 0's defaults. The sampler
    // has magnification 2, minification 2 and point mip filtering; the pass
    // end adds cull mode 1 (none) and stencil pass operation 3.
    Dx9StageResult r;
    auto data = Build({Stage(0x3, 0, 0), GrDx9StageEnd(0)}, 0, 0, Caps(), &r);
    ASSERT_EQ(r, DX9_STAGE_OK);
    const std::vector<uint32_t> expect = {
        0,           0,           0,      // blend, pass flags, key flags
        0,           kStageWords,         // coordinate words
        0,           kStageWords,         // textures
        kStageWords, kStageWords,         // transforms
        0x2,         2,                   // stage 0
        0xE0,        2,           2, 1,   // sampler 0
        0,           0,                   // stage 1: empty
        0x400000,    0x800000,    1, 3};  // cull 1, stencil pass 3
    EXPECT_EQ(data, expect);
}

TEST(GrDx9StageTest, TwoStagePassWithEveryWordKind) {
    // Pass 1 of a description asking for alpha-only writes (0x40), cull 2
    // (0x8), stencil function less (0x2000000) and the kept depth test
    // (0x40000000); anisotropic-capable device with linear mip filtering.
    Dx9StageCaps caps = Caps(4);
    caps.capFlags = 0x2;
    caps.linearMip = true;
    // Stage 0: texture for colour and alpha, anisotropic, clamp U, bias
    // down, alpha reference, set 1 through a two-dimensional transform 2.
    GrMatStage s0 = Stage(0x3, 0, 0, 0x2000 | 0x80 | 0x8000 | 0x40000, 0, 1, 2);
    // Stage 1: op 15 (modulate, complemented first argument) with the
    // diffuse colour complemented by bit 6 (so not complemented) and the
    // texture factor complemented second; alpha op 16 (select argument 2).
    // Projected view-space position through a three-dimensional bump
    // transform 5, clamp V, point mip filter, bias up.
    GrMatStage s1 =
        Stage(0x10 | 0x40 | 0x100 | 0x1000, 15, 16,
              0x1000 | 0x1000000 | 0x100 | 0x10000 | 0x4000 | 0x800000, 1, kStageWords, 5);
    // Pass end: blend 4 (source alpha, one, alpha test), wireframe.
    GrMatStage e = GrDx9StageEnd(4, 0x400000);
    Dx9StageResult r;
    auto data = Build({s0, s1, e}, 1, 0x40000000 | 0x40 | 0x8 | 0x2000000, caps, &r);
    ASSERT_EQ(r, DX9_STAGE_OK);
    const std::vector<uint32_t> expect = {
        4,
        0x10 | 0x8 | 0x800 | 0x400,  // kept depth test, alpha only, transforms, bump
        0x01,                        // diffuse used (args bit 4)
        0x8001,                      // set 1, two-dimensional matrix
        0x2C + 0x100 + 0x10000,      // view position, four components, 3D matrix
        kStageWords, 0, 1, kStageWords, 2, 5 | 0x100, kStageWords,
        // Stage 0: colour op 2; sampler: clamp U, mag 2, min 3, mip 2, bias -0.5, aniso 4.
        0x2, 2, 0x5E2, 3, 2, 3, 2, 0xBF000000u, 4,
        // Stage 1: modulate, diffuse, factor | complement, alpha select 2, projected.
        0x100001E, 4, 0, 0x13, 3, 0x100,
        // Sampler 1: clamp V, mag 2, min 2, point mip, bias +0.5.
        0x1E4, 3, 2, 2, 1, 0x3F000000u, 0, 0,
        // Fill 2, alpha test, blend 5/2, cull 2, reference 192 (stage 0's
        // flag: stage 1's alpha op 16 leaves it), function 7, blend on;
        // stencil function 2.
        0xB588100, 0x1000000, 2, 1, 5, 2, 2, 192, 7, 1, 2};
    EXPECT_EQ(data, expect);
}

TEST(GrDx9StageTest, BlendBlocks) {
    const struct {
        uint32_t mode;
        bool alphaRef;
        uint32_t desc, endFlags;
        std::vector<uint32_t> render;
    } cases[] = {
        // Mode 0 leaves blending and alpha testing alone; cull 3 is the default.
        {0, false, 0x4 | 0x800000, 0, {0, 0x800000, 4}},
        // Mode 2: one/zero are the defaults; less-or-equal against 255 - 128.
        {2, false, 0, 0, {0xB408000, 0x800000, 1, 1, 127, 4, 1, 3}},
        {2, true, 0, 0, {0xB408000, 0x800000, 1, 1, 63, 4, 1, 3}},
        {1, false, 0, 0, {0xB408000, 0x800000, 1, 1, 128, 7, 1, 3}},
        // Mode 5: reference 0 (the default).
        {5, true, 0, 0, {0xA508000, 0x800000, 1, 5, 1, 7, 1, 3}},
        {8, true, 0, 0, {0xB588000, 0x800000, 1, 6, 5, 1, 63, 4, 1, 3}},
        {12, false, 0, 0, {0xB588000, 0x800000, 1, 6, 2, 1, 1, 7, 1, 3}},
        {23, false, 0, 0, {0x8480000, 0x800000, 1, 1, 1, 3}},
        // Additive, wireframe, stencil pass 5.
        {3, false, 0x1000000, 0x400000, {0x8500100, 0x800000, 2, 2, 1, 1, 5}},
        // Stencil function less leaves the pass operation alone.
        {13, false, 0x2000000, 0, {0x8480000, 0x1000000, 9, 1, 1, 2}},
    };
    for (const auto& c : cases) {
        Array<uint32_t> data;
        ASSERT_EQ(Dx9BuildBlendBlock(&data, GrDx9StageEnd(c.mode, c.endFlags), c.desc, c.alphaRef,
                                     Caps()),
                  DX9_STAGE_OK);
        std::vector<uint32_t> expect = {0, 0};
        expect.insert(expect.end(), c.render.begin(), c.render.end());
        EXPECT_EQ(GrDx9StageWords(data), expect) << "mode " << c.mode << " ref " << c.alphaRef;
    }
    Array<uint32_t> data;
    EXPECT_EQ(Dx9BuildBlendBlock(&data, GrDx9StageEnd(24), 0, false, Caps()), DX9_STAGE_BAD_DATA);
}

TEST(GrDx9StageTest, StageOperationsAndArguments) {
    Dx9StageCaps bumpless = Caps();
    bumpless.compatFlags = 0x400;
    Dx9StageCaps aniso = Caps();
    aniso.capFlags = 0x2;
    aniso.setting12 = 1;  // anisotropic and linear mip for every stage
    const struct {
        const char* what;
        uint32_t stage;
        GrMatStage rec;
        const Dx9StageCaps* caps;
        Dx9StageResult result;
        std::vector<uint32_t> block;  // stage block then sampler block
    } cases[] = {
        // Op 15's complement column: bit 6 clear complements the texture.
        {"op 15",
         1,
         Stage(0x3, 15, 0, 0),
         nullptr,
         DX9_STAGE_OK,
         {0x16, 4, 0x12, 2, 0xE0, 2, 2, 1}},
        // Op 19 swaps: colour arg 1 = current, arg 2 = factor (bit 2).
        {"op 19",
         1,
         Stage(0x4 | 0x2, 19, 0, 0),
         nullptr,
         DX9_STAGE_OK,
         {0x1E, 18, 1, 3, 2, 0xE0, 2, 2, 1}},
        // Op 22 swaps the diffuse second argument in front; alpha 21 with
        // texture factor first and diffuse second, complemented.
        {"op 22",
         2,
         Stage(0x1 | 0x8 | 0x800 | 0x2000 | 0x400, 22, 21, 0),
         nullptr,
         DX9_STAGE_OK,
         {0x7E, 16, 0, 2, 16, 3, 0x10, 0xE0, 2, 2, 1}},
        // Bump mapping: op 22 (bump environment); no anisotropy for it.
        {"bump", 1, Stage(0x3, 23, 0, 0x2000), &aniso, DX9_STAGE_OK, {0x12, 22, 2, 0xE0, 2, 2, 2}},
        {"anisotropic",
         1,
         Stage(0x3, 0, 0, 0),
         &aniso,
         DX9_STAGE_OK,
         {0x12, 2, 2, 0x4E0, 2, 3, 2, 4}},
        {"bump refused", 1, Stage(0x3, 0, 23), &bumpless, DX9_STAGE_UNSUPPORTED, {}},
        {"colour op 1", 1, Stage(0x3, 1, 0), nullptr, DX9_STAGE_UNSUPPORTED, {}},
        {"alpha op 12", 1, Stage(0x3, 0, 12), nullptr, DX9_STAGE_UNSUPPORTED, {}},
        {"current on stage 0", 0, Stage(0x2, 13, 0), nullptr, DX9_STAGE_BAD_DATA, {}},
        {"alpha current on stage 0", 0, Stage(0x1, 0, 0), nullptr, DX9_STAGE_BAD_DATA, {}},
        {"op past the table", 1, Stage(0x3, 30, 0), nullptr, DX9_STAGE_BAD_DATA, {}},
        {"projected without 3D",
         1,
         Stage(0x3, 0, 0, 0x1000, 0, kStageWords),
         nullptr,
         DX9_STAGE_BAD_DATA,
         {}},
        // Without a texture, projection and clamps are not looked at.
        {"no texture",
         1,
         Stage(0x3, 0, 0, 0x1000 | 0x80, kStageWords, 0),
         nullptr,
         DX9_STAGE_OK,
         {0x12, 2, 2, 0xE0, 2, 2, 1}},
    };
    for (const auto& c : cases) {
        Array<uint32_t> data;
        bool ref = false;
        EXPECT_EQ(Dx9BuildStageBlocks(&data, c.stage, c.rec, c.caps ? *c.caps : Caps(), &ref),
                  c.result)
            << c.what;
        if (c.result == DX9_STAGE_OK) {
            EXPECT_EQ(GrDx9StageWords(data), c.block) << c.what;
        }
    }
}

TEST(GrDx9StageTest, CoordinateWords) {
    const struct {
        uint32_t uv, flags, transform;
        Dx9StageResult result;
        uint32_t word;
    } cases[] = {
        {0, 0, kStageWords, DX9_STAGE_OK, 0},
        {3, 0, 7, DX9_STAGE_OK, 0x8003},
        {3, 0x1000000, 7, DX9_STAGE_OK, 0x10003},
        {kStageWords, 0, kStageWords, DX9_STAGE_OK, 0x22C},
        {uint32_t(-2), 0x1000000, kStageWords, DX9_STAGE_OK, 0x22B},
        {uint32_t(-3), 0, kStageWords, DX9_STAGE_OK, 0x2228},
        {uint32_t(-2), 0x1000000, 1, DX9_STAGE_OK, 0x1002B},
        {kStageWords, 0x1001000, kStageWords, DX9_STAGE_OK, 0x32C},
        {uint32_t(-4), 0, kStageWords, DX9_STAGE_BAD_DATA, 0},
        {0, 0x1001000, kStageWords, DX9_STAGE_BAD_DATA, 0},         // projected set
        {kStageWords, 0x1000, kStageWords, DX9_STAGE_BAD_DATA, 0},  // projected without bit 24
        {8, 0, kStageWords, DX9_STAGE_BAD_DATA, 0},                 // no ninth set
    };
    for (const auto& c : cases) {
        Dx9StageResult r;
        auto data = Build({Stage(0x3, 0, 0, c.flags, 0, c.uv, c.transform), GrDx9StageEnd(0)}, 0, 0,
                          Caps(), &r);
        EXPECT_EQ(r, c.result) << std::hex << c.uv << " " << c.flags;
        if (r == DX9_STAGE_OK && c.result == DX9_STAGE_OK) {
            EXPECT_EQ(data[3], c.word) << c.uv;
        }
    }
}

TEST(GrDx9StageTest, PassFlags) {
    const struct {
        uint32_t pass, desc, stageFlags;
        uint32_t flags;
    } cases[] = {
        {0, 0x40000000, 0, 0},       // pass 0 never keeps the depth test
        {1, 0x4000000, 0, 0x10},     //
        {1, 0x4000000, 0x80000, 0},  // a stage asks for its own depth test
        {0, 0x20 | 0x40, 0, 0x4},    // no colour wins over alpha only
        {0, 0x800000, 0, 0x4},       //
        {0, 0x40, 0, 0x8},           //
    };
    for (const auto& c : cases) {
        auto data =
            Build({Stage(0x3, 0, 0, c.stageFlags), GrDx9StageEnd(0)}, c.pass, c.desc, Caps());
        ASSERT_GT(data.size(), 2u);
        EXPECT_EQ(data[1], c.flags) << c.pass << " " << std::hex << c.desc;
    }
    // A pass end naming a program cannot be drawn by stages.
    GrMatStage e = GrDx9StageEnd(0);
    e.pixelProgram = 3;
    Dx9StageResult r;
    Build({Stage(0x3, 0, 0), e}, 0, 0, Caps(), &r);
    EXPECT_EQ(r, DX9_STAGE_UNSUPPORTED);
}

// A material stand-in: per pass, record sets by the count asked for.
struct Material {
    std::vector<std::vector<GrMatStage>> byCount[DX9_STAGE_MAX_PASSES];  // index: records - 2
    uint32_t lastPass = 0;
    uint32_t desc = 0;
    std::vector<std::pair<uint32_t, uint32_t>> asked;  // (pass, allowed records)
    int32_t overstate = 0;                             // records claimed beyond what was written
};

uint32_t Records(void* context, uint32_t pass, uint32_t* counts, GrMatStage* out, uint32_t* desc,
                 uint32_t* isLast) {
    auto* m = static_cast<Material*>(context);
    m->asked.push_back({pass, counts[pass]});
    *desc = m->desc;
    const auto& sets = m->byCount[pass];
    if (sets.empty()) return 0;
    // The largest set that fits.
    for (uint32_t i = uint32_t(sets.size()); i-- > 0;) {
        if (sets[i].size() > counts[pass]) continue;
        for (size_t k = 0; k < sets[i].size(); ++k) out[k] = sets[i][k];
        counts[pass] = uint32_t(sets[i].size()) + m->overstate;
        *isLast = pass == m->lastPass;
        return 1;
    }
    return 0;
}

TEST(GrDx9StageTest, CompileLowersTheRecordCountUntilThePassFits) {
    // Two device stages: pass 0 is first asked for three records; its
    // three-record form uses an op the device lacks, so it is asked again
    // for two and the two-record form is translated from an empty pass.
    Material m;
    const std::vector<GrMatStage> two = {Stage(0x3, 13, 0), GrDx9StageEnd(3)};
    m.byCount[0] = {two, {Stage(0x3, 0, 0), Stage(0x3, 2, 0, 0, 1), GrDx9StageEnd(0)}};
    Dx9StagePasses p;
    EXPECT_EQ(Dx9CompilePass(&p, 0, Caps(2), Records, &m), DX9_COMPILE_OK);
    EXPECT_EQ(m.asked, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {0, 2}}));
    EXPECT_EQ(p.passCount, 1u);
    EXPECT_EQ(p.recordCounts[0], 2u);
    EXPECT_EQ(GrDx9StageWords(p.data), Build(two, 0, 0, Caps(2)));
    EXPECT_EQ(p.data.Capacity(), p.data.Count());

    Dx9StagePass view;
    Dx9StageGetPass(p, 0, &view);
    EXPECT_EQ(view.recordCount, 2u);
    EXPECT_EQ(view.blendMode, 3u);
    EXPECT_EQ(view.textures[0], 0u);
    EXPECT_EQ(view.stageCount[0], 1u);  // texture times current: stage 0's defaults
    EXPECT_EQ(view.stageBlock[1][0], 0u);
    EXPECT_EQ(view.samplerCount[1], 1u);
    // Mode 3 (one, one): destination blend, blend on, cull and stencil pass.
    EXPECT_EQ(view.renderCount, 2u + 4u);
}

TEST(GrDx9StageTest, CompileStartsAtSevenRecordsAtMost) {
    Material m;
    m.byCount[0] = {{Stage(0x3, 0, 0), GrDx9StageEnd(0)}};
    Dx9StagePasses p;
    EXPECT_EQ(Dx9CompilePass(&p, 0, Caps(8), Records, &m), DX9_COMPILE_OK);
    ASSERT_EQ(m.asked.size(), 1u);
    EXPECT_EQ(m.asked[0].second, 7u);
}

TEST(GrDx9StageTest, MultiPassDataFollowsEachOther) {
    Material m;
    m.lastPass = 1;
    m.desc = 0x4000000;
    m.byCount[0] = {{Stage(0x3, 0, 0), GrDx9StageEnd(0)}};
    m.byCount[1] = {{Stage(0x3, 0, 0, 0, 2), Stage(0x3, 13, 0, 0, 3), GrDx9StageEnd(9)}};
    Dx9StagePasses p;
    ASSERT_EQ(Dx9CompilePass(&p, 0, Caps(2), Records, &m), DX9_COMPILE_OK);
    EXPECT_EQ(p.passCount, 0u);
    const uint32_t first = p.data.Count();
    ASSERT_EQ(Dx9CompilePass(&p, 1, Caps(2), Records, &m), DX9_COMPILE_OK);
    EXPECT_EQ(p.passCount, 2u);
    EXPECT_EQ(p.positions[1], first);
    Dx9StagePass view;
    Dx9StageGetPass(p, 1, &view);
    EXPECT_EQ(view.blendMode, 9u);
    EXPECT_EQ(view.flags, 0x10u);
    EXPECT_EQ(view.recordCount, 3u);
    EXPECT_EQ(view.textures[1], 3u);
    EXPECT_EQ(view.renderBlock + view.renderCount, p.data.Data() + p.data.Count());
}

TEST(GrDx9StageTest, CompileFailuresLeaveEarlierPassesAlone) {
    const GrMatStage unsupported = Stage(0x3, 1, 0);
    const struct {
        const char* what;
        std::vector<GrMatStage> records;  // pass 1's only form
        int32_t overstate;
        Dx9CompileResult result;
        size_t asks;
    } cases[] = {
        {"bad data fails at once",
         {Stage(0x2, 0, 0), GrDx9StageEnd(0)},
         0,
         DX9_COMPILE_BAD_DATA,
         1},
        {"unsupported down to two records",
         {unsupported, GrDx9StageEnd(0)},
         0,
         DX9_COMPILE_UNSUPPORTED,
         1},
        {"more records than allowed",
         {Stage(0x3, 0, 0), GrDx9StageEnd(0)},
         5,
         DX9_COMPILE_BAD_DATA,
         1},
        {"fewer than two", {Stage(0x3, 0, 0), GrDx9StageEnd(0)}, -1, DX9_COMPILE_BAD_DATA, 1},
        {"no such pass", {}, 0, DX9_COMPILE_NO_PASS, 1},
    };
    for (const auto& c : cases) {
        Material m;
        m.lastPass = 1;
        m.byCount[0] = {{Stage(0x3, 0, 0), GrDx9StageEnd(0)}};
        if (!c.records.empty()) m.byCount[1] = {c.records};
        Dx9StagePasses p;
        ASSERT_EQ(Dx9CompilePass(&p, 0, Caps(2), Records, &m), DX9_COMPILE_OK);
        const std::vector<uint32_t> before = GrDx9StageWords(p.data);
        m.asked.clear();
        m.overstate = c.overstate;
        EXPECT_EQ(Dx9CompilePass(&p, 1, Caps(2), Records, &m), c.result) << c.what;
        EXPECT_EQ(m.asked.size(), c.asks) << c.what;
        EXPECT_EQ(GrDx9StageWords(p.data), before) << c.what;
        EXPECT_EQ(p.passCount, 0u) << c.what;
    }
    // The two-stage device asks for three, then two records.
    Material m;
    m.byCount[0] = {{unsupported, GrDx9StageEnd(0)}, {unsupported, unsupported, GrDx9StageEnd(0)}};
    Dx9StagePasses p;
    EXPECT_EQ(Dx9CompilePass(&p, 0, Caps(2), Records, &m), DX9_COMPILE_UNSUPPORTED);
    EXPECT_EQ(m.asked, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 3}, {0, 2}}));
    EXPECT_EQ(p.data.Count(), 0u);
    EXPECT_EQ(Dx9CompilePass(&p, DX9_STAGE_MAX_PASSES, Caps(2), Records, &m), DX9_COMPILE_TOO_MANY);
}

}  // namespace
