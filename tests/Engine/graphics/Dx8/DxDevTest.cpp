// The Direct3D 8 device: creation through the settings record, fog and the
// height band, shadowed shader constants, render-target depth surfaces and
// lights, on the recording device.

#include <algorithm>
#include <cmath>
#include <limits>

#include "DxRec.h"
#include "Engine/graphics/Dx8/DxVs.h"

namespace {

class DxDevTest : public DxTest {
protected:
    void SetUp() override {
        DxTest::SetUp();
        m_dev = CreateDevice();
        ASSERT_NE(m_dev, nullptr);
        ASSERT_NE(m_dev->d3d, nullptr);
        RecCalls() = RecLog{};
    }
    // The value of a render state set since the log was cleared (-1: not set).
    static int64_t State(D3DRENDERSTATETYPE state) {
        int64_t v = -1;
        for (const auto& s : RecCalls().renderStates)
            if (s.first == state) v = s.second;
        return v;
    }
    static uint32_t Sets(UINT reg) {
        uint32_t n = 0;
        for (const auto& s : RecCalls().vsConstSets) n += s.first == reg;
        return n;
    }
    static RecBuf Fog(uint32_t color, float start, float end, uint32_t apply) {
        return RecBuf().Op(DDI_OP_FOG, {color, RecBits(start), RecBits(end), apply});
    }
    static RecBuf Height(float low, float high, uint32_t apply) {
        return RecBuf().Op(DDI_OP_FOG_HEIGHT, {RecBits(low), RecBits(high), apply});
    }
    DxDevice* m_dev = nullptr;
};

TEST_F(DxDevTest, CreationUsesTheSettingsAndSendsTheFog) {
    ASSERT_EQ(RecCalls().creates.size(), 0u);  // cleared after creation
    DxTest::TearDown();
    DxTest::SetUp();
    m_dev = CreateDevice();
    ASSERT_NE(m_dev, nullptr);
    ASSERT_EQ(RecCalls().creates.size(), 1u);
    const RecCreate& c = RecCalls().creates[0];
    EXPECT_EQ(c.pp.BackBufferWidth, 64u);
    EXPECT_EQ(c.pp.BackBufferHeight, 32u);
    EXPECT_TRUE(c.pp.Windowed);
    EXPECT_EQ(c.pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(c.behaviour, DWORD{D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE});
    // A new device gets the fog in full: off, with start and end 0.
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), int64_t{D3DFOG_NONE});
    EXPECT_EQ(State(D3DRS_FOGEND), 0);
    EXPECT_EQ(State(D3DRS_FOGSTART), 0);
    EXPECT_EQ(m_dev->fogDirty, 0u);
}

TEST_F(DxDevTest, FogStatesAndConstants) {
    ASSERT_EQ(::Run(Fog(0x00FF8040u, 10, 110, 1)), 0u);
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), int64_t{D3DFOG_LINEAR});  // 140 := 3
    EXPECT_EQ(State(D3DRS_FOGEND), int64_t{RecBits(110)});          // 37
    EXPECT_EQ(State(D3DRS_FOGSTART), int64_t{RecBits(10)});         // 36
    ASSERT_EQ(RecCalls().draws.size(), 0u);
    // c67 = {start, end, 1/(end-start), end/(end-start)} = {10, 110, 0.01, 1.1};
    // c66 = {255, 128, 64}/255 and 1 = {1, 0.50196, 0.25098, 1}.
    const float* c67 = m_dev->vsConsts[67];
    const float* c66 = m_dev->vsConsts[66];
    EXPECT_FLOAT_EQ(c67[0], 10.0f);
    EXPECT_FLOAT_EQ(c67[1], 110.0f);
    EXPECT_FLOAT_EQ(c67[2], 0.01f);
    EXPECT_FLOAT_EQ(c67[3], 1.1f);
    EXPECT_FLOAT_EQ(c66[0], 1.0f);
    EXPECT_FLOAT_EQ(c66[1], 0.501960784f);
    EXPECT_FLOAT_EQ(c66[2], 0.250980392f);
    EXPECT_FLOAT_EQ(c66[3], 1.0f);
    EXPECT_EQ(Sets(67), 1u);
    EXPECT_EQ(Sets(66), 1u);
    EXPECT_EQ(Sets(68), 0u);  // no height band
    // A program reading the fog constants by id uploads the same values.
    for (uint32_t id : {66u, 67u}) {
        float v[4] = {9, 9, 9, 9};
        DxVsConstValue(m_dev, id, nullptr, 0, v);
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(v[k], m_dev->vsConsts[id][k]) << id << k;
    }

    // The same fog again: nothing is dirty, nothing is sent.
    RecCalls() = RecLog{};
    ASSERT_EQ(::Run(Fog(0x00FF8040u, 10, 110, 1)), 0u);
    EXPECT_TRUE(RecCalls().renderStates.empty());
    EXPECT_TRUE(RecCalls().vsConstSets.empty());

    // Only the end moves: state 37 and the range register, not 140 or 36.
    ASSERT_EQ(::Run(Fog(0x00FF8040u, 10, 210, 1)), 0u);
    EXPECT_EQ(State(D3DRS_FOGEND), int64_t{RecBits(210)});
    EXPECT_EQ(State(D3DRS_FOGSTART), -1);
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), -1);
    EXPECT_EQ(Sets(67), 1u);
    EXPECT_EQ(Sets(66), 0u);

    // Stored without the apply word, sent by the next one that has it.
    RecCalls() = RecLog{};
    ASSERT_EQ(::Run(Fog(0, 0, 0, 0)), 0u);
    EXPECT_TRUE(RecCalls().renderStates.empty());
    EXPECT_EQ(m_dev->fogDirty, uint32_t{DX_FOG_SWITCH});
    ASSERT_EQ(::Run(Fog(0, 0, 0, 1)), 0u);
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), int64_t{D3DFOG_NONE});
    EXPECT_TRUE(RecCalls().vsConstSets.empty());  // fog off: no constants
}

TEST_F(DxDevTest, FogWithEqualStartAndEndStaysOff) {
    // 1/(end - start) would be infinite: such fog is off.
    ASSERT_EQ(::Run(Fog(0x00FFFFFFu, 50, 50, 1)), 0u);
    EXPECT_FALSE(m_dev->fogOn);
    EXPECT_EQ(Sets(67), 0u);
}

TEST_F(DxDevTest, FogWhileLostIsForgottenAndAppliedLater) {
    m_dev->lost = true;
    // Result 2, reported to the front end as 0.
    EXPECT_EQ(::Run(Fog(0x00FF0000u, 1, 100, 1)), 0u);
    EXPECT_FALSE(m_dev->fogOn);
    EXPECT_TRUE(RecCalls().renderStates.empty());
    m_dev->lost = false;
    EXPECT_EQ(::Run(Fog(0x00FF0000u, 1, 100, 1)), 0u);
    EXPECT_TRUE(m_dev->fogOn);
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), int64_t{D3DFOG_LINEAR});
    EXPECT_FLOAT_EQ(m_dev->vsConsts[67][1], 100.0f);
}

TEST_F(DxDevTest, HeightBand) {
    ASSERT_EQ(::Run(Fog(0x00FFFFFFu, 10, 110, 1)), 0u);
    ASSERT_EQ(::Run(Height(20, 60, 1)), 0u);
    EXPECT_TRUE(m_dev->heightOn);
    // c68 = {20, 1/(2*40), 1/40, 60/40} = {20, 0.0125, 0.025, 1.5}.
    const float* c68 = m_dev->vsConsts[68];
    EXPECT_FLOAT_EQ(c68[0], 20.0f);
    EXPECT_FLOAT_EQ(c68[1], 0.0125f);
    EXPECT_FLOAT_EQ(c68[2], 0.025f);
    EXPECT_FLOAT_EQ(c68[3], 1.5f);
    float band[4] = {};
    DxVsConstValue(m_dev, 68, nullptr, 0, band);
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(band[k], c68[k]) << k;
    // low >= high: off.
    ASSERT_EQ(::Run(Height(60, 20, 0)), 0u);
    EXPECT_FALSE(m_dev->heightOn);
    // Without vertex shaders the band is off whatever low and high are.
    m_dev->adapter.caps &= ~DX_CAP_VS_11;
    ASSERT_EQ(::Run(Height(20, 60, 0)), 0u);
    EXPECT_FALSE(m_dev->heightOn);
    EXPECT_FLOAT_EQ(m_dev->heightHigh, 60.0f);  // stored all the same
    // With compatibility flag 0x8 nothing changes.
    m_dev->adapter.caps |= DX_CAP_VS_11;
    m_dev->adapter.compat |= DX_COMPAT_NO_HEIGHT_FOG;
    ASSERT_EQ(::Run(Height(1, 2, 0)), 0u);
    EXPECT_FALSE(m_dev->heightOn);
    EXPECT_FLOAT_EQ(m_dev->heightLow, 20.0f);
}

TEST_F(DxDevTest, IdenticalConstantsReachTheDeviceOnce) {
    const float a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DxSetVsConsts(m_dev, 10, 2, a);
    DxSetVsConsts(m_dev, 10, 2, a);
    DxSetPsConst(m_dev, 3, a);
    DxSetPsConst(m_dev, 3, a);
    ASSERT_EQ(RecCalls().vsConstSets.size(), 1u);
    EXPECT_EQ(RecCalls().vsConstSets[0], std::make_pair(UINT{10}, UINT{2}));
    ASSERT_EQ(RecCalls().psConstSets.size(), 1u);
    EXPECT_EQ(RecCalls().psConstSets[0], std::make_pair(UINT{3}, UINT{1}));
    // One float changed: sent again.
    const float b[4] = {1, 2, 3, 4.5f};
    DxSetPsConst(m_dev, 3, b);
    EXPECT_EQ(RecCalls().psConstSets.size(), 2u);
}

// A 256 x 512 texture surface as the render target.
uint32_t TallTarget(DxDevice*, uint32_t, uint32_t, uint32_t, uint32_t* format, uint32_t size[2],
                    IDirect3DSurface8** surface) {
    *format = 0;
    size[0] = 256;
    size[1] = 512;
    *surface = new CRecSurface(256, 512, D3DFMT_X8R8G8B8);
    return 0;
}

TEST_F(DxDevTest, LargeTargetGetsItsOwnDepthSurface) {
    m_hooks.texSurface = TallTarget;
    DxSetHooks(&m_hooks);
    ASSERT_EQ(::Run(RecBuf().Op(DDI_OP_RENDER_TARGET, {7, 1})), 0u);
    const std::vector<std::string>& calls = RecCalls().calls;
    auto at = [&](const std::string& s) {
        return std::find(calls.begin(), calls.end(), s) - calls.begin();
    };
    ASSERT_LT(at("CreateDepthStencilSurface 256x512"), ptrdiff_t(calls.size()));
    EXPECT_LT(at("ResourceManagerDiscardBytes 0"), at("CreateDepthStencilSurface 256x512"));
    EXPECT_EQ(m_dev->extraWidth, 256u);
    EXPECT_EQ(m_dev->extraHeight, 512u);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetRenderTarget depth"), calls.end());
    // The viewport follows the target.
    ASSERT_FALSE(RecCalls().viewports.empty());
    EXPECT_EQ(RecCalls().viewports.back().Width, 256u);
    EXPECT_EQ(RecCalls().viewports.back().Height, 512u);
    // Back to the back buffer, then the same target again: the surface is reused.
    RecCalls() = RecLog{};
    ASSERT_EQ(
        ::Run(RecBuf().Op(DDI_OP_RENDER_TARGET, {0xFFFFFFFFu, 0}).Op(DDI_OP_RENDER_TARGET, {7, 1})),
        0u);
    EXPECT_EQ(at("CreateDepthStencilSurface 256x512"), ptrdiff_t(calls.size()));
}

RecBuf Light(uint32_t slot, uint32_t type, const float vec[3], float range0, float range1) {
    // Colours arrive blue first.
    return RecBuf().Op(DDI_OP_LIGHT,
                       {slot, type, RecBits(0.1f), RecBits(0.2f), RecBits(0.3f), RecBits(0.4f),
                        RecBits(0.5f), RecBits(0.6f), RecBits(vec[0]), RecBits(vec[1]),
                        RecBits(vec[2]), RecBits(range0), RecBits(range1)});
}

TEST_F(DxDevTest, Lights) {
    const float inf = std::numeric_limits<float>::infinity();
    const float pos[3] = {1, 2, 3};
    ASSERT_EQ(::Run(Light(4, 1, pos, inf, inf)), 0u);
    ASSERT_EQ(::Run(Light(5, 1, pos, 10, 64)), 0u);
    ASSERT_EQ(RecCalls().lights.size(), 2u);
    const D3DLIGHT8& a = RecCalls().lights[0].second;
    EXPECT_EQ(RecCalls().lights[0].first, 4u);
    EXPECT_EQ(a.Type, D3DLIGHT_POINT);
    EXPECT_FLOAT_EQ(a.Attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(a.Attenuation1, 0.0f);
    EXPECT_FLOAT_EQ(a.Attenuation2, 0.0f);
    EXPECT_FLOAT_EQ(a.Range, 1e19f);
    EXPECT_FLOAT_EQ(a.Diffuse.r, 0.3f);
    EXPECT_FLOAT_EQ(a.Diffuse.b, 0.1f);
    EXPECT_FLOAT_EQ(a.Diffuse.a, 0.0f);
    EXPECT_FLOAT_EQ(a.Ambient.r, 0.6f);
    EXPECT_FLOAT_EQ(a.Position.z, 3.0f);
    const D3DLIGHT8& b = RecCalls().lights[1].second;
    EXPECT_FLOAT_EQ(b.Attenuation0, 0.0f);
    EXPECT_FLOAT_EQ(b.Attenuation1, 0.5f);  // 32 / 64
    EXPECT_FLOAT_EQ(b.Range, 64.0f);
    EXPECT_FLOAT_EQ(m_dev->lights[5].Attenuation1, 0.5f);

    const float dir[3] = {0, -1, 0};
    ASSERT_EQ(::Run(Light(6, 0, dir, 10, 64)), 0u);
    const D3DLIGHT8& c = RecCalls().lights.back().second;
    EXPECT_EQ(c.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(c.Direction.y, -1.0f);
    EXPECT_FLOAT_EQ(c.Attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(c.Range, 1e19f);
}

TEST_F(DxDevTest, DirectionalLightWithoutDirectionStaysOff) {
    const float zero[3] = {0, 0, 0};
    EXPECT_EQ(::Run(Light(2, 0, zero, 1, 1)), 0u);
    EXPECT_TRUE(RecCalls().lights.empty());
    ASSERT_EQ(RecCalls().lightEnables.size(), 1u);
    EXPECT_EQ(RecCalls().lightEnables[0], std::make_pair(DWORD{2}, BOOL{FALSE}));
    EXPECT_EQ(m_dev->lights[2].Type, D3DLIGHTTYPE(0));
    EXPECT_TRUE(RecLogged("no direction"));
    // A point light at the origin is fine.
    EXPECT_EQ(::Run(Light(2, 1, zero, 1, 1)), 0u);
    EXPECT_EQ(RecCalls().lights.size(), 1u);
}

TEST_F(DxDevTest, LightWhileLostChangesNothing) {
    m_dev->lost = true;
    const float pos[3] = {1, 2, 3};
    EXPECT_EQ(::Run(Light(1, 1, pos, 10, 64)), 0u);
    EXPECT_TRUE(RecCalls().lights.empty());
    EXPECT_EQ(m_dev->lights[1].Type, D3DLIGHTTYPE(0));
}

}  // namespace
