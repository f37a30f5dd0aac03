// A draw batch on the real device ("d3d8.dll" under the test display): a
// quad of two coloured triangles drawn through a stage program in the
// fixed-function pipeline, read back through the executor.

#include <cstring>

#include "DxDrawFixture.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"

namespace {

class DxDrawWineTest : public DxTest {
protected:
    void SetUp() override {
        DxTest::SetUp();
        DxSetHooks(nullptr);  // the system's Direct3D 8
        Fix() = FixFront{};
        FixFillCallbacks(&m_cb);
    }
    DdiCallbacks m_cb{};
};

RecReadBack g_readBack;
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

struct Vertex {
    float x, y, z;
    uint32_t color;
};

TEST_F(DxDrawWineTest, BatchDrawsAQuadThatReadsBack) {
    Front().Set(DX_MODE_WINDOWED, DX_SET_WIDTH, 64);
    Front().Set(DX_MODE_WINDOWED, DX_SET_HEIGHT, 32);
    ASSERT_EQ(RecBuf().Op(DDI_OP_CREATE_DEVICE, {0}, {reinterpret_cast<uintptr_t>(&m_cb)}).Run(1),
              0u);
    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    DxDevice* d = DxDdiGetDevice(1);
    ASSERT_TRUE(d && d->d3d) << "Direct3D 8 is not available (is Mesa installed for Wine?)";

    // Material 1: stage 0 selects the vertex colour; no culling, no blending.
    FixMaterial m;
    m.passes.push_back({StageRec(0x30, 0, 0), EndRec(0)});
    m.descFlags = 0;
    Fix().materials[1] = m;
    // Identity camera and part: the quad spans the middle half of clip space.
    for (uint32_t i = 0; i < 16; ++i) Fix().part[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    Fix().geometryFvf[1] = 0x1 | 0x8;  // position and colour
    const uint32_t red = 0xFFFF0000u;
    const Vertex quad[6] = {{-0.5f, -0.5f, 0.5f, red}, {-0.5f, 0.5f, 0.5f, red},
                            {0.5f, 0.5f, 0.5f, red},   {-0.5f, -0.5f, 0.5f, red},
                            {0.5f, 0.5f, 0.5f, red},   {0.5f, -0.5f, 0.5f, red}};
    Fix().vertexCount = 6;
    Fix().vertexBytes.resize(sizeof quad);
    std::memcpy(Fix().vertexBytes.data(), quad, sizeof quad);

    ASSERT_EQ(RecBuf().Op(DDI_OP_CLEAR, {3, 0xFF0000FFu}).Run(1), 0u);
    FixBatch b;
    b.Material(1, 0);
    b.Draw(1);
    const uint32_t* header = b.Header();
    ASSERT_EQ(DxDdiExecute(1, header[3], header), 0u);
    EXPECT_FALSE(d->driverError);

    std::vector<uint32_t> out(64 * 32);
    ASSERT_EQ(RecBuf().Read(Keep, 0, 64, 32, out.data()).Run(1), 0u);
    ASSERT_EQ(g_pixels.size(), 64u * 32u);
    // Inside the quad (pixels 16..47 by 8..23) red, outside the clear colour.
    EXPECT_EQ(g_pixels[16 * 64 + 32] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(g_pixels[10 * 64 + 20] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(g_pixels[2 * 64 + 2] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(g_pixels[30 * 64 + 60] & 0xFFFFFFu, 0x0000FFu);

    // With the height-fog band on, the same item goes through a generated
    // vertex shader (the fixed-function pipeline has no height fog).
    // Record 10: {low, high, apply}.
    ASSERT_EQ(RecBuf().Op(DDI_OP_FOG_HEIGHT, {RecBits(-100), RecBits(-90), 1}).Run(1), 0u);
    ASSERT_TRUE(d->heightOn);
    const uint32_t green = 0xFF00FF00u;
    Vertex shaded[6];
    std::memcpy(shaded, quad, sizeof quad);
    for (Vertex& v : shaded) v.color = green;
    std::memcpy(Fix().vertexBytes.data(), shaded, sizeof shaded);
    ASSERT_EQ(RecBuf().Op(DDI_OP_CLEAR, {3, 0xFF0000FFu}).Run(1), 0u);
    ASSERT_EQ(DxDdiExecute(1, header[3], header), 0u);
    EXPECT_NE(d->draw.currentVs, d->draw.fvf);
    EXPECT_EQ(d->draw.shaderMode, 1u);
    ASSERT_EQ(RecBuf().Read(Keep, 0, 64, 32, out.data()).Run(1), 0u);
    ASSERT_EQ(g_pixels.size(), 64u * 32u);
    EXPECT_EQ(g_pixels[16 * 64 + 32] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(g_pixels[2 * 64 + 2] & 0xFFFFFFu, 0x0000FFu);
    EXPECT_FALSE(d->lost);

    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

}  // namespace
