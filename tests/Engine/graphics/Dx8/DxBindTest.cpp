// Binding of Direct3D 8, the adapter records and the adapter queries of
// records 26 and 27.

#include "DxRec.h"

namespace {

class DxBindTest : public DxTest {
protected:
    // The adapter record of adapter 0 after a query (which binds the library).
    DxAdapterInfo Adapter() {
        uint32_t flags = 0;
        EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 0u);
        DxAdapterInfo a{};
        EXPECT_TRUE(DxGetAdapterInfo(0, &a));
        EXPECT_EQ(a.caps, flags);
        return a;
    }
};

TEST_F(DxBindTest, QueryBindsWithTheSdkVersionAndReportsTheAdapter) {
    char16_t desc[8] = {};
    uint32_t flags = 0;
    uint32_t mem = 0;
    ASSERT_EQ(RecBuf().Query(0, 8, desc, &flags, &mem).Run(0), 0u);
    EXPECT_EQ(RecSdkVersion(), 120u);
    EXPECT_EQ(std::u16string(desc), u"Recordi");  // cut to the capacity with its terminator
    EXPECT_EQ(mem, 256u << 20);
    // Always 0x80; HAL, hardware raster and T&L, gamma, windowed, four-byte
    // vertex data, linear mip, pixel and vertex shaders, and textures of any
    // size (the stand-in's texture caps lack the power-of-two restriction).
    const uint32_t want = DX_CAP_ALWAYS_80 | DX_CAP_HAL | DX_CAP_HW_RASTER | DX_CAP_HW_TNL |
                          DX_CAP_GAMMA | DX_CAP_WINDOWED | DX_CAP_UBYTE4 | DX_CAP_LINEAR_MIP |
                          DX_CAP_PS_11 | DX_CAP_VS_11 | DX_CAP_VS_USABLE | DX_CAP_NONPOW2;
    EXPECT_EQ(flags, want);
    DxAdapterInfo a{};
    ASSERT_TRUE(DxGetAdapterInfo(0, &a));
    EXPECT_EQ(a.vsConstantBlock, 128u);
    EXPECT_EQ(a.textureStages, 4u);  // smaller of 8 blend stages and 4 textures
    EXPECT_EQ(a.vendorId, 0x10deu);
    EXPECT_EQ(std::u16string(a.vendorName), u"nvidia");
}

TEST_F(DxBindTest, WindowedRenderingNeedsTheCapability) {
    EXPECT_NE(Adapter().caps & DX_CAP_WINDOWED, 0u);
    DxShutdown();
    DxSetHooks(&m_hooks);
    RecD3D().adapters[0].caps.Caps2 &= ~DWORD{D3DCAPS2_CANRENDERWINDOWED};
    EXPECT_EQ(Adapter().caps & DX_CAP_WINDOWED, 0u);
}

TEST_F(DxBindTest, ClipPlanesAndWindowsSix) {
    // nvidia class 46 (0x300), driver 6.14.10.9000 on Windows 6.0: the Windows
    // id is 0 here, so only the family rule applies (0x1000000 -> 0x800000).
    m_hooks.osVersion = [] { return uint32_t(0x0006); };
    DxSetHooks(&m_hooks);
    RecD3D().adapters[0] = RecHardwareAdapter(0x10de, 0x300);
    EXPECT_EQ(Adapter().compat, 0x800000u);
    DxShutdown();
    DxSetHooks(&m_hooks);
    // Without user clip planes the adapter gets 0x1.
    RecD3D().adapters[0].caps.MaxUserClipPlanes = 0;
    EXPECT_EQ(Adapter().compat, 0x800000u | DX_COMPAT_NO_CLIP_PLANES);
}

TEST_F(DxBindTest, EmulatedVertexShadersAndMultisampling) {
    // Intel class 30: emulated vertex shader 1.1 with software processing,
    // 64 MB of video memory; no shader caps of its own.
    RecAdapter intel = RecHardwareAdapter(0x8086, 0x2582);
    intel.caps.VertexShaderVersion = 0;
    intel.msSamples = (1u << 2) | (1u << 4);
    RecD3D().adapters[0] = intel;
    DxAdapterInfo a = Adapter();
    EXPECT_EQ(a.compat, 0x80u | 0x40u | 0x2000000u | 0x8000000u);
    EXPECT_NE(a.caps & DX_CAP_VS_11, 0u);
    EXPECT_NE(a.caps & DX_CAP_HW_TNL, 0u);
    EXPECT_EQ(a.videoMemory, 64u << 20);
    EXPECT_EQ(a.caps & (DX_CAP_MS_2 | DX_CAP_MS_3 | DX_CAP_MS_4), DX_CAP_MS_2 | DX_CAP_MS_4);
}

TEST_F(DxBindTest, ModesOfEveryFormat) {
    RecD3D().adapters[0].modes = {{800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 75, D3DFMT_X8R8G8B8}};
    struct Case {
        uint32_t index, result, w, h, bits, refresh;
    };
    const Case cases[] = {{0, 0, 800, 600, 16, 60}, {1, 0, 1024, 768, 24, 75}, {2, 6, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        uint32_t w = 0, h = 0, bits = 0, refresh = 0;
        EXPECT_EQ(RecBuf().Mode(0, c.index, &w, &h, &bits, &refresh).Run(0), c.result);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(refresh, c.refresh);
    }
    uint32_t w = 0, h = 0, bits = 0, refresh = 0;
    EXPECT_EQ(RecBuf().Mode(1, 0, &w, &h, &bits, &refresh).Run(0), 4u);
}

}  // namespace
