// Direct3D 8 stage-program translation: material stage records into the pass
// data the back end applies. Expected words are worked out by hand from the
// translation rules and the Direct3D 8 state numbers; mask sums were checked
// with Python (sum(1 << state for the states named)).

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Engine/graphics/DxCommon/GrDx8Stage.h"

namespace {

constexpr uint32_t N = 0xFFFFFFFFu;

GrMatStage Rec(uint32_t args, uint32_t colorOp, uint32_t alphaOp, uint32_t flags, uint32_t texture,
               uint32_t uvSet, uint32_t transform = N) {
    return GrMatStage{args, colorOp, alphaOp, flags, texture, uvSet, transform, N, N};
}
GrMatStage End(uint32_t blend, uint32_t flags = 0) {
    return GrMatStage{0, blend, kGrStagePassEnd, flags, N, 0, N, N, N};
}

std::vector<uint32_t> Words(const Array<uint32_t>& a) {
    return std::vector<uint32_t>(a.Data(), a.Data() + a.Count());
}

// Reads a block written with the values of the highest state first.
std::map<uint32_t, uint32_t> Decode(const uint32_t* block, uint32_t maskWords) {
    std::map<uint32_t, uint32_t> out;
    const uint32_t* v = block + maskWords;
    for (int w = static_cast<int>(maskWords) - 1; w >= 0; --w)
        for (int b = 31; b >= 0; --b)
            if ((block[w] >> b) & 1) out[32 * w + b] = *v++;
    return out;
}

uint32_t BlockWords(const uint32_t* block, uint32_t maskWords) {
    uint32_t n = maskWords;
    for (uint32_t w = 0; w < maskWords; ++w) n += __builtin_popcount(block[w]);
    return n;
}

// The render block of a translated pass of n records.
std::map<uint32_t, uint32_t> RenderOf(const Array<uint32_t>& data, uint32_t n) {
    DxPassView v;
    EXPECT_TRUE(DxParsePass(data.Data(), data.Count(), 0, n, &v));
    const uint32_t* b = v.firstStageBlock;
    for (uint32_t s = 0; s < n; ++s) b += BlockWords(b, 1);
    EXPECT_EQ(b + BlockWords(b, 2), data.Data() + data.Count());
    return Decode(b, 2);
}

TEST(GrDx8Stage, OneTexturedStageWordForWord) {
    // Texture modulated, alpha from the texture, blend mode 7 (source alpha,
    // inverse source alpha, alpha test).
    const GrMatStage recs[] = {Rec(0x3, 13, 0, 0, 0, 0), End(7)};
    Array<uint32_t> data;
    ASSERT_EQ(DxTranslatePass(&data, recs, 2, 0, 0, DxStageCaps{}), DX_STAGE_OK);
    const std::vector<uint32_t> expect = {
        7, N, N, 0x800,  // blend, no programs, a textured record
        0, 1,            // coordinate index: set 0; the untextured end its own number
        0, 0,            // transform flags
        0, N,            // textures
        0, 0,            // stage flags
        N, N,            // transforms
        // Stage 0: magnification 2, minification 2, mip 1 (states 16..18);
        // modulate texture with current, select texture alpha are defaults.
        0x70000, 1, 2, 2,
        0,  // stage 1: empty
        // Render states 15, 19, 20, 22, 24, 25, 27 and 55 (bit 23 of the second mask).
        0xB588000, 0x800000, 3, 1, 7, 1, 1, 6, 5, 1};
    EXPECT_EQ(Words(data), expect);
}

TEST(GrDx8Stage, RenderBlockRules) {
    struct Case {
        const char* name;
        uint32_t blend, endFlags, pass, descFlags;
        std::map<uint32_t, uint32_t> expect;
    };
    const Case cases[] = {
        // Mode 12 tests alpha only when the material asks for it (flag bit 1),
        // then with less-or-equal against 255 - 1.
        {"mode 12", 12, 0, 0, 0, {{19, 6}, {20, 2}, {27, 1}, {22, 1}, {55, 3}}},
        {"mode 12, alpha test asked",
         12,
         0,
         0,
         0x2,
         {{19, 6}, {20, 2}, {27, 1}, {15, 1}, {24, 254}, {25, 4}, {22, 1}, {55, 3}}},
        {"mode 2", 2, 0, 0, 0, {{27, 1}, {15, 1}, {24, 127}, {25, 4}, {22, 1}, {55, 3}}},
        {"mode 5", 5, 0, 0, 0, {{20, 5}, {27, 1}, {15, 1}, {25, 7}, {22, 1}, {55, 3}}},
        // Wireframe: fill mode 2 and depth bias = pass number.
        {"wireframe pass 3", 0, 0x400000, 3, 0x4, {{8, 2}, {47, 3}, {55, 3}}},
        {"wireframe pass 0", 0, 0x400000, 0, 0x8, {{8, 2}, {22, 2}, {55, 3}}},
        {"stencil func", 0, 0, 0, 0x2000000, {{22, 1}, {56, 2}}},
        {"stencil incr", 0, 0, 0, 0x800000 | 0x4, {{55, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrMatStage recs[] = {Rec(0x3, 13, 0, 0, 0, 0), End(c.blend, c.endFlags)};
        Array<uint32_t> data;
        ASSERT_EQ(DxTranslatePass(&data, recs, 2, c.pass, c.descFlags, DxStageCaps{}), DX_STAGE_OK);
        EXPECT_EQ(RenderOf(data, 2), c.expect);
        DxPassView v;
        ASSERT_TRUE(DxParsePass(data.Data(), data.Count(), 0, 2, &v));
        const uint32_t* rb = v.firstStageBlock + BlockWords(v.firstStageBlock, 1) + 1;
        EXPECT_EQ(rb[0] & ~DX_VALID_RS0_MASK, 0u);
        EXPECT_EQ(rb[1] & ~DX_VALID_RS1_MASK, 0u);
    }
}

TEST(GrDx8Stage, StageBlockStates) {
    struct Case {
        const char* name;
        GrMatStage stage1;
        DxStageCaps caps;
        uint32_t coord, xform;  // words of record 1
        std::map<uint32_t, uint32_t> expect;
    };
    DxStageCaps aniso;
    aniso.capFlags = 0x2;
    DxStageCaps linear;
    linear.linearMip = true;
    const Case cases[] = {
        // Stage 1 adds the current colour to the texture; its defaults differ
        // from stage 0's (operations disabled), and set 1 is not its number.
        {"add, set 0",
         Rec(0x3, 3, 3, 0, 1, 0),
         DxStageCaps{},
         0,
         0,
         {{1, 7}, {4, 7}, {11, 0}, {16, 2}, {17, 2}, {18, 1}}},
        // Camera-space position, projected: three coordinates, projected flags.
        {"projected position",
         Rec(0x3, 13, 0, 0x1000 | 0x1000000, 1, static_cast<uint32_t>(-1)),
         DxStageCaps{},
         0x20000,
         0x103,
         {{1, 4}, {4, 2}, {11, 0x20000}, {16, 2}, {17, 2}, {18, 1}, {24, 0x103}}},
        // Reflection vector with a transform, clamped in U and V.
        {"reflection, transform, clamp",
         Rec(0x3, 13, 0, 0x80 | 0x100, 1, static_cast<uint32_t>(-3), 5),
         DxStageCaps{},
         0x30000,
         2,
         {{1, 4}, {4, 2}, {11, 0x30000}, {13, 3}, {14, 3}, {16, 2}, {17, 2}, {18, 1}, {24, 2}}},
        // Anisotropy needs the stage flag and the adapter; linear mip from the
        // device unless the stage asks for point mips; bias -0.5.
        {"anisotropic",
         Rec(0x3, 13, 0, 0x2000 | 0x8000, 1, 1),
         aniso,
         1,
         0,
         {{1, 4}, {4, 2}, {16, 2}, {17, 3}, {18, 1}, {19, 0xBF000000}, {21, 4}}},
        {"anisotropy flag without adapter support",
         Rec(0x3, 13, 0, 0x2000, 1, 1),
         DxStageCaps{},
         1,
         0,
         {{1, 4}, {4, 2}, {16, 2}, {17, 2}, {18, 1}}},
        {"linear mip",
         Rec(0x3, 13, 0, 0, 1, 1),
         linear,
         1,
         0,
         {{1, 4}, {4, 2}, {16, 2}, {17, 2}, {18, 2}}},
        {"point mip wins",
         Rec(0x3, 13, 0, 0x10000 | 0x20000, 1, 1),
         linear,
         1,
         0,
         {{1, 4}, {4, 2}, {16, 2}, {17, 2}, {18, 1}}},
        // An untextured stage: diffuse selected, no coordinate states.
        {"untextured diffuse",
         Rec(0x30, 0, 0, 0, N, 0),
         DxStageCaps{},
         1,
         0,
         {{1, 2}, {2, 0}, {4, 2}, {5, 0}, {16, 2}, {17, 2}, {18, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrMatStage recs[] = {Rec(0x3, 13, 0, 0, 0, 0), c.stage1, End(0)};
        Array<uint32_t> data;
        ASSERT_EQ(DxTranslatePass(&data, recs, 3, 0, 0x4, c.caps), DX_STAGE_OK);
        DxPassView v;
        ASSERT_TRUE(DxParsePass(data.Data(), data.Count(), 0, 3, &v));
        EXPECT_EQ(v.texCoordIndex[1], c.coord);
        EXPECT_EQ(v.texTransformFlags[1], c.xform);
        EXPECT_EQ(v.header[DX_PASS_FLAGS], 0x800u);
        const uint32_t* b1 = v.firstStageBlock + BlockWords(v.firstStageBlock, 1);
        EXPECT_EQ(b1[0] & ~DX_VALID_TSS_MASK, 0u);
        EXPECT_EQ(Decode(b1, 1), c.expect);
        EXPECT_EQ(b1[BlockWords(b1, 1)], 0u);  // the last stage's empty block
    }
}

TEST(GrDx8Stage, ProgramsAndFailures) {
    // The pass end's programs travel in the header.
    GrMatStage end = End(0);
    end.pixelProgram = 4;
    end.vertexProgram = 9;
    const GrMatStage withPrograms[] = {Rec(0x30, 0, 0, 0, N, 0), end};
    Array<uint32_t> data;
    ASSERT_EQ(DxTranslatePass(&data, withPrograms, 2, 0, 0x4, DxStageCaps{}), DX_STAGE_OK);
    EXPECT_EQ(data[DX_PASS_PIXEL_PROGRAM], 4u);
    EXPECT_EQ(data[DX_PASS_VERTEX_PROGRAM], 9u);
    EXPECT_EQ(data[DX_PASS_FLAGS], 0u);  // nothing textured

    struct Case {
        const char* name;
        GrMatStage stage;
        DxStageCaps caps;
        DxStageResult expect;
    };
    DxStageCaps noBump;
    noBump.compatFlags = 0x400;
    const Case cases[] = {
        {"unsupported colour op", Rec(0x3, 1, 0, 0, 0, 0), DxStageCaps{}, DX_STAGE_UNSUPPORTED},
        {"unsupported alpha op", Rec(0x3, 13, 2, 0, 0, 0), DxStageCaps{}, DX_STAGE_UNSUPPORTED},
        {"bump refused", Rec(0x3, 23, 0, 0, 0, 0), noBump, DX_STAGE_UNSUPPORTED},
        {"current on stage 0", Rec(0, 13, 0, 0, 0, 0), DxStageCaps{}, DX_STAGE_BAD_DATA},
        {"unknown negative set", Rec(0x3, 13, 0, 0, 0, static_cast<uint32_t>(-4)), DxStageCaps{},
         DX_STAGE_BAD_DATA},
        {"projected without 3d coords", Rec(0x3, 13, 0, 0x1000, 0, static_cast<uint32_t>(-1)),
         DxStageCaps{}, DX_STAGE_BAD_DATA},
        {"projected with a set", Rec(0x3, 13, 0, 0x1001000, 0, 0), DxStageCaps{},
         DX_STAGE_BAD_DATA},
        {"operation past the table", Rec(0x3, 30, 0, 0, 0, 0), DxStageCaps{}, DX_STAGE_BAD_DATA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrMatStage recs[] = {c.stage, End(0)};
        Array<uint32_t> out;
        EXPECT_EQ(DxTranslatePass(&out, recs, 2, 0, 0, c.caps), c.expect);
    }
}

TEST(GrDx8Stage, ParseRefusesShortData) {
    const uint32_t words[DX_PASS_HEADER + 5 * 2] = {};
    DxPassView v;
    EXPECT_TRUE(DxParsePass(words, DX_PASS_HEADER + 10, 0, 2, &v));
    EXPECT_FALSE(DxParsePass(words, DX_PASS_HEADER + 9, 0, 2, &v));
    EXPECT_FALSE(DxParsePass(words, DX_PASS_HEADER + 10, DX_PASS_HEADER + 11, 2, &v));
}

TEST(GrDx8Stage, TrackedStatesMatchValidMasks) {
    // The masks by hand: stage states 1-6, 11, 13, 14, 16-19, 21, 24;
    // render states 8, 15, 19, 20, 22, 24, 25, 27 and 47, 55, 56.
    uint32_t v = 0;
    for (uint32_t s = 0; s < 32; ++s)
        EXPECT_EQ(DxStageStateDefault(3, s, &v), ((DX_VALID_TSS_MASK >> s) & 1) != 0) << s;
    for (uint32_t s = 0; s < 64; ++s) {
        const uint32_t mask = s < 32 ? DX_VALID_RS0_MASK : DX_VALID_RS1_MASK;
        EXPECT_EQ(DxRenderStateDefault(s, &v), ((mask >> (s & 31)) & 1) != 0) << s;
    }
    EXPECT_EQ(DX_VALID_TSS_MASK, 0x012F687Eu);
    EXPECT_EQ(DX_VALID_RS0_MASK, 0x0B588100u);
    EXPECT_EQ(DX_VALID_RS1_MASK, 0x01808000u);
}

}  // namespace
