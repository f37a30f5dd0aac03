// Stage programs on the recording device: the state shadow and its valid
// masks, the record-count lowering through ValidateDevice, pixel programs,
// precaching, release and the overlay states.

#include <algorithm>
#include <cstring>

#include "DxDrawFixture.h"

namespace {

class DxShaderTest : public DxDrawTestBase {
protected:
    // A material of one pass with `stages` untextured stages (diffuse selected).
    void Simple(uint32_t id, uint32_t stages, uint32_t blend = 0, uint32_t descFlags = 0x4) {
        FixMaterial m;
        std::vector<GrMatStage> recs;
        for (uint32_t s = 0; s < stages; ++s) recs.push_back(StageRec(0x30, 0, 0));
        recs.push_back(EndRec(blend));
        m.passes.push_back(recs);
        m.descFlags = descFlags;
        Fix().materials[id] = m;
    }
    bool Get(uint32_t id, uint32_t pass = 0, DxPassInfo* info = nullptr) {
        DxPassInfo local;
        return DxGetPass(&m_dev, id, pass, 0, info ? info : &local);
    }
    uint32_t RenderSets(D3DRENDERSTATETYPE state) {
        const auto& rs = RecCalls().renderStates;
        return static_cast<uint32_t>(
            std::count_if(rs.begin(), rs.end(), [&](auto& p) { return p.first == state; }));
    }
    DWORD LastRender(D3DRENDERSTATETYPE state) {
        DWORD v = 0xDEADBEEF;
        for (auto& p : RecCalls().renderStates)
            if (p.first == state) v = p.second;
        return v;
    }
};

TEST_F(DxShaderTest, BlocksWithUntrackedStatesAreRefused) {
    // Stage states 7 and 8 (bump matrix) are not the shadow's to set.
    const uint32_t tss[] = {0x180, 1, 2, 0, 0, 0};
    EXPECT_FALSE(DxApplyPass(&m_dev, nullptr, 0, 1, tss, tss + 6, false));
    EXPECT_TRUE(RecLogged("Invalid bits 0x00000180 in TSS mask 0x00000180"));
    // Fog colour (state 34, bit 2 of the second mask) is set by the pass's
    // blend mode only.
    const uint32_t rs1[] = {0, 0, 0x4, 0x12345678};
    EXPECT_FALSE(DxApplyPass(&m_dev, nullptr, 0, 1, rs1, rs1 + 4, false));
    EXPECT_TRUE(RecLogged("Invalid bits 0x00000004 in RS1 mask 0x00000004"));
    const uint32_t rs0[] = {0, (1u << 7) | (1u << 15), 0, 1, 1};
    EXPECT_FALSE(DxApplyPass(&m_dev, nullptr, 0, 1, rs0, rs0 + 5, false));
    EXPECT_TRUE(RecLogged("Invalid bits 0x00000080 in RS0 mask 0x00008080"));
    EXPECT_TRUE(RecCalls().renderStates.empty());
    // A block cut short fails without reading past it.
    const uint32_t cut[] = {0x6, 4};
    EXPECT_FALSE(DxApplyPass(&m_dev, nullptr, 0, 1, cut, cut + 2, false));
}

TEST_F(DxShaderTest, ShadowSendsOnlyChangesAndResetsWhatABlockLeavesOut) {
    // Stage 0: colour op 7 (state 1) and magnification 2 (16); render: cull 1.
    const uint32_t a[] = {(1u << 1) | (1u << 16), 2, 7, 0, 1u << 22, 0, 1};
    ASSERT_TRUE(DxApplyPass(&m_dev, nullptr, 0, 2, a, a + 7, false));
    ASSERT_EQ(RecCalls().stageStates.size(), 2u);
    // Highest state first.
    EXPECT_EQ(RecCalls().stageStates[0], (std::array<DWORD, 3>{0, 16, 2}));
    EXPECT_EQ(RecCalls().stageStates[1], (std::array<DWORD, 3>{0, 1, 7}));
    EXPECT_EQ(LastRender(D3DRS_CULLMODE), 1u);
    RecCalls() = RecLog{};
    ASSERT_TRUE(DxApplyPass(&m_dev, nullptr, 0, 2, a, a + 7, false));
    EXPECT_TRUE(RecCalls().stageStates.empty());
    EXPECT_TRUE(RecCalls().renderStates.empty());
    // A block without them puts both back to their defaults.
    const uint32_t b[] = {0, 0, 0, 0};
    ASSERT_TRUE(DxApplyPass(&m_dev, nullptr, 0, 2, b, b + 4, false));
    ASSERT_EQ(RecCalls().stageStates.size(), 2u);
    EXPECT_EQ(RecCalls().stageStates[0], (std::array<DWORD, 3>{0, 1, 4}));
    EXPECT_EQ(RecCalls().stageStates[1], (std::array<DWORD, 3>{0, 16, 1}));
    EXPECT_EQ(LastRender(D3DRS_CULLMODE), 3u);
}

TEST_F(DxShaderTest, VertexProgramPassesKeepTheirCoordinates) {
    // Coordinate index 1 and projected transform flags 0x103 on stage 0.
    const uint32_t a[] = {(1u << 11) | (1u << 24), 0x103, 1, 0, 0, 0};
    ASSERT_TRUE(DxApplyPass(&m_dev, nullptr, 0, 2, a, a + 6, true));
    // The index is skipped, the flags keep only the projected bit.
    ASSERT_EQ(RecCalls().stageStates.size(), 1u);
    EXPECT_EQ(RecCalls().stageStates[0], (std::array<DWORD, 3>{0, 24, 0x100}));
    // Without vertex shaders the pass cannot be drawn.
    m_dev.adapter.caps &= ~DX_CAP_VS_11;
    EXPECT_FALSE(DxApplyPass(&m_dev, nullptr, 0, 2, a, a + 6, true));
}

TEST_F(DxShaderTest, RecordCountLowersOnePerFailedValidation) {
    // Four stages on the device: five records first, one fewer per refusal.
    Simple(1, 6);
    RecD3D().validateResults = {E_FAIL, E_FAIL};
    ASSERT_TRUE(Get(1));
    EXPECT_EQ(Fix().requested, (std::vector<uint32_t>{5, 4, 3}));
    EXPECT_EQ(RecCalls().validates, 3u);

    // Two passes asked of the driver count as a refusal too.
    Fix().requested.clear();
    Simple(2, 2);
    RecD3D().validatePasses = 2;
    RecCalls() = RecLog{};
    ASSERT_TRUE(Get(2));
    EXPECT_EQ(Fix().requested, (std::vector<uint32_t>{5, 2}));
    EXPECT_EQ(RecCalls().validates, 1u);

    // Seven records at most, and two records need no validation.
    m_dev.adapter.textureStages = 8;
    RecD3D().validatePasses = 1;
    Fix().requested.clear();
    Simple(3, 1);
    RecCalls() = RecLog{};
    ASSERT_TRUE(Get(3));
    EXPECT_EQ(Fix().requested, (std::vector<uint32_t>{7}));
    EXPECT_EQ(RecCalls().validates, 0u);
    EXPECT_TRUE(std::count(Fix().resident.begin(), Fix().resident.end(),
                           std::make_pair(uint32_t{8}, uint32_t{3})));
}

TEST_F(DxShaderTest, BumpStagesValidateWithATemporaryBumpTexture) {
    FixMaterial m;
    m.passes.push_back({StageRec(0x3, 23, 0, 0, 0), StageRec(0x30, 0, 0), EndRec(0)});
    Fix().materials[1] = m;
    m_dev.adapter.compat = DX_COMPAT_BUMP_VALIDATION;
    ASSERT_TRUE(Get(1));
    EXPECT_EQ(RecCalls().validates, 1u);
    ASSERT_EQ(RecTextureCreates().size(), 1u);
    const RecTextureCreate& t = RecTextureCreates()[0];
    EXPECT_EQ(t.width, 4u);
    EXPECT_EQ(t.height, 4u);
    EXPECT_EQ(t.levels, 3u);
    EXPECT_EQ(t.format, D3DFMT_V8U8);
    EXPECT_EQ(t.pool, D3DPOOL_MANAGED);
    // Bound to the bump stage for the check, then every stage unset.
    const auto& tex = RecCalls().textures;
    auto bound = std::find(tex.begin(), tex.end(), std::make_pair(DWORD{0}, t.texture));
    ASSERT_NE(bound, tex.end());
    EXPECT_EQ(
        std::find(bound, tex.end(), std::make_pair(DWORD{1}, static_cast<void*>(nullptr))) - bound,
        2);
    // Without the compatibility flag no texture is made.
    Simple(2, 2);
    m_dev.adapter.compat = 0;
    RecTextureCreates().clear();
    ASSERT_TRUE(Get(2));
    EXPECT_TRUE(RecTextureCreates().empty());
}

TEST_F(DxShaderTest, DeviceLostDuringValidationFailsThePass) {
    Simple(1, 3);
    RecD3D().validateResults = {static_cast<HRESULT>(0x88760868u)};
    EXPECT_FALSE(Get(1));
    EXPECT_EQ(Fix().requested, (std::vector<uint32_t>{5}));
    // The program was emptied: the next use compiles again.
    Fix().requested.clear();
    EXPECT_TRUE(Get(1));
    EXPECT_EQ(Fix().requested, (std::vector<uint32_t>{5}));
    // A compiled pass is applied from its data without asking the material.
    Fix().requested.clear();
    EXPECT_TRUE(Get(1));
    EXPECT_TRUE(Fix().requested.empty());
}

TEST_F(DxShaderTest, PassesThatCannotBeTranslatedFailWithoutStopping) {
    // A stage operation no device does, down to the last stage.
    FixMaterial m;
    m.passes.push_back({StageRec(0x3, 1, 0, 0, 0), EndRec(0)});
    Fix().materials[1] = m;
    EXPECT_FALSE(Get(1));
    EXPECT_TRUE(RecLogged("cannot be drawn with any stage count"));
    // A pixel program that cannot be translated: the pass fails, logged.
    FixMaterial p;
    p.passes.push_back({StageRec(0x30, 0, 0), EndRec(0, 0, 4)});
    Fix().materials[2] = p;
    Fix().pixelTokens = {1, 2, 3};
    EXPECT_FALSE(Get(2));
    EXPECT_TRUE(RecLogged("Pixel program 4 cannot be translated"));
    EXPECT_TRUE(RecCalls().pixelShaderCreates.empty());
    // Without pixel shaders on the adapter the pass fails as well.
    m_dev.adapter.caps &= ~DX_CAP_PS_11;
    EXPECT_FALSE(Get(2));
}

TEST_F(DxShaderTest, BlendAndWireframeStatesReachTheDevice) {
    // Blend mode 12 with material flag bit 1: less-or-equal against 254.
    Simple(1, 1, 12, 0x2 | 0x4);
    ASSERT_TRUE(Get(1));
    EXPECT_EQ(LastRender(D3DRS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(LastRender(D3DRS_ALPHAREF), 254u);
    EXPECT_EQ(LastRender(D3DRS_ALPHAFUNC), 4u);
    // Without it mode 12 does not test alpha.
    Simple(2, 1, 12);
    ASSERT_TRUE(Get(2));
    EXPECT_EQ(LastRender(D3DRS_ALPHATESTENABLE), 0u);
    // A wireframe pass 3 draws with depth bias 3.
    FixMaterial w;
    for (uint32_t p = 0; p < 4; ++p)
        w.passes.push_back({StageRec(0x30, 0, 0), EndRec(0, p == 3 ? 0x400000 : 0)});
    Fix().materials[3] = w;
    for (uint32_t p = 0; p < 3; ++p) ASSERT_TRUE(Get(3, p));
    EXPECT_EQ(RenderSets(D3DRS_ZBIAS), 0u);
    DxPassInfo info;
    ASSERT_TRUE(Get(3, 3, &info));
    EXPECT_EQ(LastRender(D3DRS_ZBIAS), 3u);
    EXPECT_EQ(LastRender(D3DRS_FILLMODE), 2u);
    EXPECT_TRUE(info.last);
}

TEST_F(DxShaderTest, FogColourFollowsTheBlendMode) {
    m_dev.fogOn = true;
    m_dev.fogColor = 0x00808080;
    Simple(1, 1, 10);  // mode 10 draws with white fog
    Simple(2, 1, 7);   // mode 7 with the device's
    ASSERT_TRUE(Get(1));
    EXPECT_EQ(LastRender(D3DRS_FOGCOLOR), 0xFFFFFFFFu);
    ASSERT_TRUE(Get(2));
    EXPECT_EQ(LastRender(D3DRS_FOGCOLOR), 0x00808080u);
    RecCalls() = RecLog{};
    ASSERT_TRUE(Get(2));
    EXPECT_EQ(RenderSets(D3DRS_FOGCOLOR), 0u);
}

TEST_F(DxShaderTest, PrecacheResults) {
    const uint32_t rec1[] = {12, DDI_OP_PRECACHE, 1};
    const uint32_t rec2[] = {12, DDI_OP_PRECACHE, 2};
    EXPECT_EQ(DxPrecacheProgram(nullptr, rec1), 4u);
    m_dev.lost = true;
    EXPECT_EQ(DxPrecacheProgram(&m_dev, rec1), 2u);
    m_dev.lost = false;
    // Two passes compiled at once.
    FixMaterial two;
    two.passes.push_back({StageRec(0x30, 0, 0), EndRec(0)});
    two.passes.push_back({StageRec(0x30, 0, 0), EndRec(3)});
    Fix().materials[1] = two;
    EXPECT_EQ(DxPrecacheProgram(&m_dev, rec1), 0u);
    EXPECT_EQ(Fix().requested.size(), 2u);
    EXPECT_EQ(DxPrecacheProgram(&m_dev, rec1), 0u);  // already complete
    EXPECT_EQ(Fix().requested.size(), 2u);
    // A failing pass 1: 7, and the program starts again next time.
    FixMaterial bad = two;
    bad.passes[1][0] = StageRec(0, 13, 0);  // current colour on stage 0
    Fix().materials[2] = bad;
    EXPECT_EQ(DxPrecacheProgram(&m_dev, rec2), 7u);
    Fix().requested.clear();
    EXPECT_EQ(DxPrecacheProgram(&m_dev, rec2), 7u);
    EXPECT_EQ(Fix().requested.front(), 5u);  // pass 0 compiled anew
    // No material at all.
    const uint32_t rec9[] = {12, DDI_OP_PRECACHE, 9};
    EXPECT_EQ(DxPrecacheProgram(&m_dev, rec9), 7u);
}

TEST_F(DxShaderTest, ReleaseNoticesAndReleaseAll) {
    Simple(1, 1);
    ASSERT_TRUE(Get(1));
    Fix().requested.clear();
    DxReleaseStageProgram(&m_dev, 1);
    ASSERT_TRUE(Get(1));
    EXPECT_EQ(Fix().requested.size(), 1u);  // compiled again
    DxReleaseStageProgram(&m_dev, 77);      // never used: nothing to do
    DxReleasePixelShader(&m_dev, 5);
    m_dev.psConsts[3][1] = 2.0f;
    m_dev.vsConsts[90][0] = 1.0f;
    DxShadReleaseAll(&m_dev);
    EXPECT_EQ(m_dev.psConsts[3][1], 0.0f);
    EXPECT_EQ(m_dev.vsConsts[90][0], 0.0f);
    // Stage programs stay.
    Fix().requested.clear();
    ASSERT_TRUE(Get(1));
    EXPECT_TRUE(Fix().requested.empty());
}

// ps_1_1: mov r0, v0.
std::vector<uint8_t> MovProgram() {
    const uint32_t words[] = {0xFFFF0101u, 0x00000001u, 0x800F0000u, 0x90E40000u, 0x0000FFFFu};
    std::vector<uint8_t> bytes(sizeof words);
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

TEST_F(DxShaderTest, PixelShadersMadeOnFirstUseAndDeleted) {
    FixMaterial p;
    p.passes.push_back({StageRec(0x30, 0, 0), EndRec(0, 0, 4)});
    Fix().materials[1] = p;
    Fix().pixelTokens = MovProgram();
    ASSERT_TRUE(Get(1));
    ASSERT_EQ(RecCalls().pixelShaderCreates.size(), 1u);
    const DWORD handle = RecCalls().pixelShaderCreates[0].handle;
    ASSERT_NE(handle, 0u);
    ASSERT_FALSE(RecCalls().pixelShaders.empty());
    EXPECT_EQ(RecCalls().pixelShaders.back(), handle);
    EXPECT_TRUE(std::count(Fix().resident.begin(), Fix().resident.end(),
                           std::make_pair(uint32_t{9}, uint32_t{4})));
    EXPECT_EQ(DxGetPassPixelProgram(&m_dev, 1, 0), 4u);
    // Applied again: the shader is in force, nothing is made or set.
    RecCalls() = RecLog{};
    ASSERT_TRUE(Get(1));
    EXPECT_TRUE(RecCalls().pixelShaderCreates.empty());
    EXPECT_TRUE(RecCalls().pixelShaders.empty());
    // Releasing every shader unsets and deletes it; the next use makes it again.
    DxShadReleaseAll(&m_dev);
    EXPECT_EQ(RecCalls().pixelShaders, (std::vector<DWORD>{0}));
    EXPECT_EQ(RecCalls().pixelShaderDeletes, (std::vector<DWORD>{handle}));
    ASSERT_TRUE(Get(1));
    EXPECT_EQ(RecCalls().pixelShaderCreates.size(), 1u);
    // The release notice of the program deletes its shader alone.
    const DWORD again = RecCalls().pixelShaderCreates[0].handle;
    DxReleasePixelShader(&m_dev, 4);
    EXPECT_EQ(RecCalls().pixelShaderDeletes.back(), again);
}

TEST_F(DxShaderTest, OverlayStates) {
    DxSetOverlayStates(&m_dev);
    EXPECT_EQ(LastRender(D3DRS_SRCBLEND), 5u);
    EXPECT_EQ(LastRender(D3DRS_DESTBLEND), 6u);
    EXPECT_EQ(LastRender(D3DRS_ALPHABLENDENABLE), 1u);
    std::map<DWORD, DWORD> stage0;
    for (auto& s : RecCalls().stageStates)
        if (s[0] == 0) stage0[s[1]] = s[2];
    EXPECT_EQ(stage0, (std::map<DWORD, DWORD>{{1, 4}, {2, 2}, {3, 0}, {4, 4}, {5, 2}}));
}

}  // namespace
