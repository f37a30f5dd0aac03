// Draw batches on the recording device: runs split by vertex path, lights,
// world matrices, the texture-factor register and a fault inside a draw.

#include <algorithm>

#include "DxDrawFixture.h"

namespace {

constexpr uint32_t kGrPosition = 0x1, kGrNormal = 0x4;
constexpr uint32_t kMatLit = 0x80000, kMatFactorColor = 0x20000;

class DxDrawTest : public DxDrawTestBase {
protected:
    void SetUp() override {
        DxDrawTestBase::SetUp();
        // Material 1: one pass; material 2: two passes.
        FixMaterial one;
        one.passes.push_back({StageRec(0x30, 0, 0), EndRec(0)});
        Fix().materials[1] = one;
        FixMaterial two = one;
        two.passes.push_back({StageRec(0x30, 0, 0), EndRec(3)});
        Fix().materials[2] = two;
    }
    // The handle or FVF in force at each draw.
    std::vector<DWORD> Shaders() {
        std::vector<DWORD> v;
        for (const RecDraw& d : RecCalls().draws) v.push_back(d.vertexShader);
        return v;
    }
    const std::vector<RecDraw>& Draws() { return RecCalls().draws; }
};

TEST_F(DxDrawTest, HeightFogItemsWithoutFogDrawFixedFunctionInTheirOwnRun) {
    // Height fog needs a shader; an item drawn without fog does not.
    m_dev.heightOn = true;
    FixBatch b;
    b.Material(2, 0);
    b.Draw(1);         // shader
    b.Draw(2, 0x100);  // fixed function
    b.Draw(3);         // shader
    ASSERT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    ASSERT_EQ(Draws().size(), 6u);
    const std::vector<DWORD> s = Shaders();
    const DWORD fvf = DxFvfFromGrFvf(kGrPosition);
    // Each item is a run of its own, drawn in both passes before the next.
    EXPECT_NE(s[0], fvf);
    EXPECT_EQ(s[1], s[0]);
    EXPECT_EQ(s[2], fvf);
    EXPECT_EQ(s[3], fvf);
    EXPECT_EQ(s[4], s[0]);
    // Pass 0 tests less-or-equal, pass 1 equal: every run begins at pass 0.
    std::vector<DWORD> zf;
    for (const RecDraw& d : Draws()) zf.push_back(d.RenderState(D3DRS_ZFUNC));
    EXPECT_EQ(zf, (std::vector<DWORD>{4, 3, 4, 3, 4, 3}));
    EXPECT_EQ(RecCalls().vertexShaderCreates.size(), 1u);
}

TEST_F(DxDrawTest, FixedFunctionLightsFollowTheMaskHighestFirst) {
    Fix().geometryFvf[1] = kGrPosition | kGrNormal;
    for (uint32_t i = 0; i < 4; ++i) m_dev.lights[i].Type = D3DLIGHT_DIRECTIONAL;
    FixBatch b;
    b.Material(1, kMatLit);
    b.Draw(1, 0, 0, 0b0110);
    b.Draw(1, 0, 0, 0b1011);
    ASSERT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    EXPECT_EQ(RecCalls().lightEnables,
              (std::vector<std::pair<DWORD, BOOL>>{{2, 1}, {1, 1}, {3, 1}, {2, 0}, {0, 1}}));
    EXPECT_EQ(Draws().back().RenderState(D3DRS_LIGHTING), 1u);
    // The mask persists across batches: the same mask enables nothing more.
    RecCalls() = RecLog{};
    FixBatch again;
    again.Material(1, kMatLit);
    again.Draw(1, 0, 0, 0b1011);
    ASSERT_EQ(DxDrawBatch(&m_dev, again.Header()), 0u);
    EXPECT_TRUE(RecCalls().lightEnables.empty());
}

TEST_F(DxDrawTest, ALightLeftOffIsNeverSwitchedOn) {
    // Slot 1 holds no light (a directional light without a direction was
    // refused); the mask naming it enables only slot 0.
    Fix().geometryFvf[1] = kGrPosition | kGrNormal;
    m_dev.lights[0].Type = D3DLIGHT_DIRECTIONAL;
    FixBatch b;
    b.Material(1, kMatLit);
    b.Draw(1, 0, 0, 0b0011);
    ASSERT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    EXPECT_EQ(RecCalls().lightEnables, (std::vector<std::pair<DWORD, BOOL>>{{0, 1}}));
}

TEST_F(DxDrawTest, ShaderLightsReachTheirRegisters) {
    // Material flag 0x20000000 draws through a shader; light 1 directional,
    // light 4 a point light, both in the mask.
    Fix().geometryFvf[1] = kGrPosition | kGrNormal;
    D3DLIGHT8& dir = m_dev.lights[1];
    dir.Type = D3DLIGHT_DIRECTIONAL;
    dir.Direction = {0, 0, 1};
    dir.Diffuse = {1, 0.5f, 0.25f, 1};
    dir.Ambient = {0.1f, 0.2f, 0.3f, 0};
    D3DLIGHT8& point = m_dev.lights[4];
    point.Type = D3DLIGHT_POINT;
    point.Position = {1, 2, 3};
    point.Attenuation1 = 0.5f;
    point.Range = 9;
    point.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    point.Ambient = {0.1f, 0.1f, 0.1f, 0.5f};
    FixBatch b;
    b.Material(1, kMatLit | 0x20000000);
    b.Draw(1, 0, 0, 0b10010);
    ASSERT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    ASSERT_EQ(Draws().size(), 1u);
    const RecDraw& d = Draws()[0];
    EXPECT_NE(d.vertexShader, DxFvfFromGrFvf(kGrPosition | kGrNormal));
    EXPECT_TRUE(RecCalls().lightEnables.empty());
    auto expectReg = [&](uint32_t r, std::vector<float> v) {
        for (uint32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d.Vs(r)[i], v[i]) << "c" << r << "." << i;
    };
    // Ambient sum from (0, 0, 0, 1); the direction with w 0.
    expectReg(17, {0.2f, 0.3f, 0.4f, 1.5f});
    expectReg(18, {0, 0, 1, 0});
    expectReg(26, {1, 0.5f, 0.25f, 1});
    // Position with 1 / attenuation, colour with the range.
    expectReg(34, {1, 2, 3, 2});
    expectReg(42, {0.5f, 0.5f, 0.5f, 9});
}

TEST_F(DxDrawTest, PreTransformedItemsResetTheWorldOnce) {
    Fix().preTransformed[2] = 1;
    FixBatch b;
    b.Material(1, 0);
    b.Draw(1);
    b.Draw(2);
    b.Draw(2);
    ASSERT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    std::vector<D3DMATRIX> world;
    for (auto& t : RecCalls().transforms)
        if (t.first == 256) world.push_back(t.second);
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world[0]._11, 2.0f);  // the part's matrix
    EXPECT_EQ(world[0]._41, 5.0f);
    EXPECT_EQ(world[1]._11, 1.0f);  // then the identity, once
    EXPECT_EQ(world[1]._41, 0.0f);
    EXPECT_EQ(Draws().size(), 3u);
}

TEST_F(DxDrawTest, TextureFactorIsSetOnlyWhenItChanges) {
    FixBatch b;
    b.Material(1, kMatFactorColor);
    b.Draw(1, 0, 0xFF336699u);
    b.Draw(1, 0, 0xFF336699u);
    b.Draw(1, 0, 0x80FF0000u);
    ASSERT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    uint32_t factorSets = 0;
    for (auto& r : RecCalls().renderStates) factorSets += r.first == D3DRS_TEXTUREFACTOR;
    EXPECT_EQ(factorSets, 2u);
    std::vector<DWORD> factors;
    for (const RecDraw& d : Draws()) factors.push_back(d.RenderState(D3DRS_TEXTUREFACTOR));
    EXPECT_EQ(factors, (std::vector<DWORD>{0xFF336699u, 0xFF336699u, 0x80FF0000u}));
}

TEST_F(DxDrawTest, ExceptionInsideDrawPrimitiveStopsTheBatch) {
    RecD3D().drawFaults = {RecFault::Throw};
    FixBatch b;
    b.Material(1, 0);
    b.Draw(1);
    b.Draw(2);
    EXPECT_EQ(DxDrawBatch(&m_dev, b.Header()), 3u);
    EXPECT_TRUE(RecLogged("Exception inside DrawPrimitive."));
    EXPECT_TRUE(m_dev.driverError);
    EXPECT_EQ(Draws().size(), 1u);
    // The end of the batch still unbinds the stream and indices.
    ASSERT_FALSE(RecCalls().streams.empty());
    EXPECT_EQ(RecCalls().streams.back().first, nullptr);
    // The flag holds for the frame: the next batch draws nothing.
    RecCalls() = RecLog{};
    EXPECT_EQ(DxDrawBatch(&m_dev, b.Header()), 3u);
    EXPECT_TRUE(Draws().empty());
}

TEST_F(DxDrawTest, StructuredExceptionInsideADrawIsCaughtToo) {
    RecD3D().drawFaults = {RecFault::Raise};
    FixBatch b;
    b.Material(1, 0);
    b.Draw(1);
    EXPECT_EQ(DxDrawBatch(&m_dev, b.Header()), 3u);
    EXPECT_TRUE(RecLogged("Exception inside DrawPrimitive."));
    // The guard is gone after the batch: the next frame draws again.
    m_dev.driverError = false;
    RecCalls() = RecLog{};
    EXPECT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    EXPECT_EQ(Draws().size(), 1u);
}

TEST_F(DxDrawTest, ItemsWithoutAVertexShaderAreSkippedAndLoggedOnce) {
    RecD3D().vertexShaderResults = {E_FAIL};
    FixBatch b;
    b.Material(1, 0x20000000);
    b.Draw(1);
    b.Draw(1);
    EXPECT_EQ(DxDrawBatch(&m_dev, b.Header()), 0u);
    EXPECT_TRUE(Draws().empty());
    auto lines = [] {
        return std::count_if(RecLogLines().begin(), RecLogLines().end(), [](const std::string& l) {
            return l.find("no vertex shader") != std::string::npos;
        });
    };
    EXPECT_EQ(lines(), 1);
    // A fixed-function item of the same batch still draws.
    FixBatch mixed;
    mixed.Material(1, 0x20000000);
    mixed.Draw(1);
    mixed.Material(1, 0);
    mixed.Draw(1);
    EXPECT_EQ(DxDrawBatch(&m_dev, mixed.Header()), 0u);
    EXPECT_EQ(Draws().size(), 1u);
    EXPECT_EQ(lines(), 1);
}

TEST_F(DxDrawTest, LostDeviceAndEmptyBatches) {
    FixBatch empty;
    EXPECT_EQ(DxDrawBatch(&m_dev, empty.Header()), 0u);
    EXPECT_TRUE(Draws().empty());
    m_dev.lost = true;
    FixBatch b;
    b.Material(1, 0);
    b.Draw(1);
    EXPECT_EQ(DxDrawBatch(&m_dev, b.Header()), 2u);
    EXPECT_TRUE(Draws().empty());
}

}  // namespace
