// Binding, adapter enumeration, capability and compatibility flags, video
// memory and the adapter queries (records 26 and 27).

#include <cstring>
#include <string>

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9VidMem.h"

namespace {

using Dx9BindTest = Dx9Test;

Dx9CompatResult Compat(uint32_t vendor, uint32_t device, uint64_t driver, uint32_t os = 0x0106) {
    Dx9CompatResult r;
    Dx9ComputeCompat(vendor, device, driver, os, &r);
    return r;
}

TEST_F(Dx9BindTest, ChipTableFirstMatchingRowWins) {
    // 0x4337 lies in the class-10 range 0x4335-0x4337 before its own class-11 row.
    Dx9CompatResult ati = Compat(0x1002, 0x4337, 0);
    EXPECT_EQ(ati.family, 3u);
    EXPECT_EQ(ati.chipClass, 10u);
    EXPECT_EQ(std::u16string(ati.vendorName), u"ati");
    // An unknown NVIDIA chip: family 6, class 0, default class values.
    Dx9CompatResult nv = Compat(0x10de, 0x6cd, Dx9Version(9, 18, 13, 0));
    EXPECT_EQ(nv.family, 6u);
    EXPECT_EQ(nv.chipClass, 0u);
    EXPECT_EQ(nv.classValue[0], 2u);
    EXPECT_EQ(nv.classValue[1], 2u);
    EXPECT_EQ(std::u16string(nv.vendorName), u"nvidia");
    // The Trident row's range holds no id: family 9 from the vendor, class 0.
    Dx9CompatResult tr = Compat(0x1023, 0x9850, 0);
    EXPECT_EQ(tr.family, 9u);
    EXPECT_EQ(tr.chipClass, 0u);
    EXPECT_EQ(std::u16string(tr.vendorName), u"");
    // An unknown vendor has neither family nor class.
    Dx9CompatResult none = Compat(0x1234, 0x1, 0);
    EXPECT_EQ(none.family, 0u);
    EXPECT_EQ(none.flags, 0u);
}

TEST_F(Dx9BindTest, ClassTableLastRowCounts) {
    struct Case {
        uint32_t vendor, device, chipClass, v0, v1;
    } cases[] = {
        {0x1002, 0x5144, 14, 1, 0},  // (14, 1, 0)
        {0x8086, 0x7800, 26, 0, 0},  // (26, 0, 0)
        {0x10de, 0x0174, 45, 0, 1},  // (45, 0, 1)
        {0x1002, 0x4a48, 25, 2, 2},  // (25, 2, 2)
        {0x121a, 0x0005, 2, 2, 2},   // no row: defaults
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Dx9CompatResult r = Compat(c.vendor, c.device, 0);
        EXPECT_EQ(r.chipClass, c.chipClass);
        EXPECT_EQ(r.classValue[0], c.v0);
        EXPECT_EQ(r.classValue[1], c.v1);
    }
}

TEST_F(Dx9BindTest, RuleVersionBoundsAreHalfOpen) {
    // Rule {6, 0, 0, -, 6.13.10.4072, 0x800000}.
    EXPECT_NE(Compat(0x10de, 0x6cd, Dx9Version(6, 13, 10, 4071)).flags & 0x800000u, 0u);
    EXPECT_EQ(Compat(0x10de, 0x6cd, Dx9Version(6, 13, 10, 4072)).flags & 0x800000u, 0u);
    // Rule {6, 0, 0, 4.13.1.1240, 4.13.1.1241, 0x100}: "from" matches, "below" does not.
    EXPECT_NE(Compat(0x10de, 0x6cd, Dx9Version(4, 13, 1, 1240)).flags & 0x100u, 0u);
    EXPECT_EQ(Compat(0x10de, 0x6cd, Dx9Version(4, 13, 1, 1241)).flags & 0x100u, 0u);
    // Rules for a class: ATI class 13 between 6.14.10.6094 and 6.14.10.6497 gets 0x40 and 0x10.
    Dx9CompatResult r = Compat(0x1002, 0x4237, Dx9Version(6, 14, 10, 6094));
    EXPECT_EQ(r.flags & 0x50u, 0x50u);
    EXPECT_EQ(Compat(0x1002, 0x4237, Dx9Version(6, 14, 10, 6497)).flags & 0x40u, 0u);
    // Intel class 30 emulates vertex shaders (0x4000000 with 0x40) and takes 64 MB
    // (0x10000000); every Intel chip gets 0x80.
    EXPECT_EQ(Compat(0x8086, 0x2582, 0).flags, 0x4000000u | 0x40u | 0x10000000u | 0x80u);
}

TEST_F(Dx9BindTest, WindowsTableAndOldWindowsRules) {
    struct Case {
        uint32_t word, id;
    } cases[] = {{0x0004, 1}, {0x0a04, 2}, {0x5a04, 3}, {0x0005, 4},    {0x0105, 5},
                 {0x0006, 6}, {0x0106, 0}, {0x0206, 0}, {0x1db10106, 0}};
    for (const Case& c : cases) EXPECT_EQ(Dx9WindowsId(c.word), c.id) << c.word;
    // On Windows ids 1 to 3 every adapter loses both kinds of shaders.
    for (uint32_t word : {0x0004u, 0x0a04u, 0x5a04u})
        EXPECT_EQ(Compat(0x1234, 1, 0, word).flags & 0x10800u, 0x10800u);
    EXPECT_EQ(Compat(0x1234, 1, 0, 0x0005).flags & 0x10800u, 0u);
    // NVIDIA on Windows 6.0 does not re-create on request.
    EXPECT_NE(Compat(0x10de, 0x6cd, Dx9Version(9, 0, 0, 0), 0x0006).flags & 0x2000u, 0u);
}

TEST_F(Dx9BindTest, VideoMemoryIsKeptIn64Bits) {
    EXPECT_EQ(Dx9VideoMemoryFromText("128.0 MB"), uint64_t(128) << 20);
    EXPECT_EQ(Dx9VideoMemoryFromText("0x100 MB"), uint64_t(256) << 20);
    EXPECT_EQ(Dx9VideoMemoryFromText("8192 MB"), uint64_t(8192) << 20);
    EXPECT_EQ(Dx9VideoMemoryFromText("n/a"), 0u);
    EXPECT_EQ(Dx9ClampVideoMemory(uint64_t(8192) << 20), 0xFFFFFFFFu);
    EXPECT_EQ(Dx9ClampVideoMemory(uint64_t(4096) << 20), 0xFFFFFFFFu);
    EXPECT_EQ(Dx9ClampVideoMemory(uint64_t(4095) << 20), 4095u << 20);

    D3DADAPTER_IDENTIFIER9 id{};
    id.VendorId = 0x10de;
    id.DeviceId = 0x6cd;
    id.DriverVersion.HighPart = (9 << 16) | 18;
    id.DriverVersion.LowPart = (13 << 16) | 1234;
    std::strcpy(id.Description, "Card");
    char text[512];
    Dx9FormatDeviceReport(text, sizeof(text), id, 0x1000001, uint64_t(8192) << 20);
    EXPECT_STREQ(text,
                 "VendorId    = 0x10de\r\nDeviceId    = 0x06cd\r\nVersion     = 9.18.0013.1234\r\n"
                 "Description = Card\r\nCompat      = 0x01000001\r\nVidMem      = 8192 MB\r\n");
    // (bytes + 0x80000) >> 20: 1.5 MB rounds to 2.
    Dx9FormatDeviceReport(text, sizeof(text), id, 0, 0x180000);
    EXPECT_NE(std::strstr(text, "VidMem      = 2 MB"), nullptr);
}

TEST_F(Dx9BindTest, AdaptersShareTheFirstVideoMemoryAndLargeAmountsClamp) {
    static uint32_t calls = 0;
    calls = 0;
    m_hooks.videoMemory = [] {
        ++calls;
        return uint64_t(6144) << 20;  // what a large software adapter reports
    };
    Dx9SetHooks(&m_hooks);
    RecD3D().adapters.push_back(RecHardwareAdapter(0x1002, 0x4c57));
    uint32_t mem[2] = {};
    EXPECT_EQ(RecBuf()
                  .Query(0, 0, nullptr, nullptr, &mem[0])
                  .Query(1, 0, nullptr, nullptr, &mem[1])
                  .Run(0),
              0u);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(mem[0], 0xFFFFFFFFu);
    EXPECT_EQ(mem[1], 0xFFFFFFFFu);
    EXPECT_EQ(Dx9VideoMemory64(), uint64_t(6144) << 20);
}

TEST_F(Dx9BindTest, AdapterQuery) {
    char16_t desc[8];
    std::fill(desc, desc + 8, u'?');
    uint32_t flags = 0;
    uint32_t mem = 0;
    // Capacity 0 leaves the description untouched.
    EXPECT_EQ(RecBuf().Query(0, 0, desc, &flags, &mem).Run(0), 0u);
    EXPECT_EQ(RecSdkVersion(), 32u);
    EXPECT_EQ(desc[0], u'?');
    EXPECT_EQ(mem, 256u << 20);
    // What the front end's choice reads: vertex shaders and no reference device.
    EXPECT_EQ(flags & (DDI_ADAPTER_VERTEX_SHADERS | DDI_ADAPTER_REFERENCE),
              uint32_t{DDI_ADAPTER_VERTEX_SHADERS});
    EXPECT_EQ(RecBuf().Query(0, 5, desc, nullptr, nullptr).Run(0), 0u);
    EXPECT_EQ(std::u16string(desc), u"Reco");
    EXPECT_EQ(desc[5], u'?');
    // Out of range: 4.
    EXPECT_EQ(RecBuf().Query(1, 0, nullptr, nullptr, nullptr).Run(0), 4u);
}

TEST_F(Dx9BindTest, DisplayModes) {
    RecD3D().adapters[0].modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {640, 480, 72, D3DFMT_R5G6B5}};
    uint32_t w = 0, h = 0, bits = 0, refresh = 0;
    EXPECT_EQ(RecBuf().Mode(0, 0, &w, &h, &bits, &refresh).Run(0), 0u);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_EQ(bits, 24u);  // 32-bit formats report 24
    EXPECT_EQ(refresh, 60u);
    EXPECT_EQ(RecBuf().Mode(0, 1, &w, &h, &bits, &refresh).Run(0), 0u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(RecBuf().Mode(0, 2, &w, &h, &bits, &refresh).Run(0), 6u);
    EXPECT_EQ(RecBuf().Mode(3, 0, &w, &h, &bits, &refresh).Run(0), 4u);
}

TEST_F(Dx9BindTest, CapabilityFlags) {
    RecAdapter& a = RecD3D().adapters[0];
    a.caps.MaxVertexShaderConst = 40;  // limited to 96
    uint32_t flags = 0;
    EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 0u);
    EXPECT_EQ(flags, uint32_t{DX9_CAP_ALWAYS | DX9_CAP_HAL | DX9_CAP_HW_RASTER | DX9_CAP_HW_TNL |
                              DX9_CAP_GAMMA | DX9_CAP_LINEAR_MIP | DX9_CAP_PS_11 | DX9_CAP_PS_14 |
                              DX9_CAP_PS_20 | DX9_CAP_VS_11 | DX9_CAP_VS_USABLE | DX9_CAP_NONPOW2});
    Dx9AdapterInfo info;
    ASSERT_TRUE(Dx9GetAdapterInfo(0, &info));
    EXPECT_EQ(info.vsConstants, 96u);
    EXPECT_EQ(info.vsConstantBlock, 128u);
    // Every hardware adapter leaves clip planes to the draw batch.
    EXPECT_NE(info.compat & DX9_COMPAT_NO_CLIP_PLANES, 0u);
    EXPECT_FALSE(Dx9GetAdapterInfo(1, &info));
}

TEST_F(Dx9BindTest, VertexShadersNeedPixelShaders) {
    RecD3D().adapters[0].caps.PixelShaderVersion = D3DPS_VERSION(1, 0);
    uint32_t flags = 0;
    EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 0u);
    EXPECT_EQ(flags & (DX9_CAP_VS_11 | DX9_CAP_VS_USABLE | DX9_CAP_PS_11), 0u);
}

TEST_F(Dx9BindTest, MultisampleCapsAndTables) {
    struct Case {
        const char* name;
        uint32_t vendor;
        uint32_t samples;
        bool nonmaskable;
        DWORD quality;
        uint32_t caps;
        uint32_t table[4];
    } cases[] = {
        {"2 and 4 samples", 0x1002, (1u << 2) | (1u << 4), false, 0, 0x100 | 0x400, {0, 0, 0, 0}},
        {"nvidia nonmaskable q=2", 0x10de, 0, true, 2, 0x100 | 0x200 | 0x400, {0, 0, 1, 2}},
        {"nvidia nonmaskable q=0", 0x10de, 0, true, 0, 0x100, {0, 0, 1, 2}},
        {"other nonmaskable q=1", 0x1002, 0, true, 1, 0x100 | 0x400, {0, 0, 0, 1}},
        {"none", 0x1002, 0, false, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dx9Shutdown();
        Dx9SetHooks(&m_hooks);
        RecAdapter a = RecHardwareAdapter(c.vendor, 0x9999);
        a.msSamples = c.samples;
        a.nonmaskable = c.nonmaskable;
        a.nonmaskableQuality = c.quality;
        RecD3D().adapters = {a};
        uint32_t flags = 0;
        EXPECT_EQ(RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0), 0u);
        EXPECT_EQ(flags & 0x700u, c.caps);
        Dx9AdapterInfo info;
        ASSERT_TRUE(Dx9GetAdapterInfo(0, &info));
        EXPECT_EQ(info.nonmaskableOnly, c.nonmaskable ? 1u : 0u);
        EXPECT_EQ(std::vector<uint32_t>(info.msQuality, info.msQuality + 4),
                  std::vector<uint32_t>(c.table, c.table + 4));
    }
}

}  // namespace
