// The device's life: creation from the display settings, the presentation
// block, the depth-format and vertex-processing fallbacks, settings that
// need a reset, lost devices, gamma, the frame cap, and the surfaces of
// presentation, copies and read-back.

#include <cstring>

#include "Dx9Rec.h"
#include "platform/OsInput.h"

namespace {

using Dx9DevTest = Dx9Test;

// Sends one settings record to device 1; each set bit of the mask selects a setting to apply. The
// entry reports a lost device (2) and a driver error (3) as 0, so a 0 from here does not prove
// that the device is usable. A test that needs the raw code calls Dx9DdiExecute.
uint32_t Apply(uint32_t mask) { return RecBuf().Op(DDI_OP_APPLY_SETTINGS, {mask}).Run(1); }

// Creation has two stages. Record handling first makes the device object and its window and leaves
// d3d null; the settings record then creates the Direct3D device from the front end's values. The
// size must therefore be in the front end before the settings are applied.
TEST_F(Dx9DevTest, CreationRecordMakesAWindowButNoDevice) {
    Front().Set(2, DX9_SET_WIDTH, 64);
    Front().Set(2, DX9_SET_HEIGHT, 32);
    EXPECT_EQ(RecBuf().Create(0).Run(1), 0u);
    Dx9Device* d = Dx9DdiGetDevice(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->window, nullptr);
    EXPECT_EQ(d->d3d, nullptr);
    EXPECT_TRUE(RecCalls().creates.empty());
    EXPECT_EQ(d->mode, uint32_t{DX9_MODE_WINDOWED});
    EXPECT_EQ(Dx9WindowCount(), 1u);
    wchar_t cls[64];
    GetClassNameW(d->window, cls, 64);
    EXPECT_EQ(std::wstring(cls), L"Halvoric_Dx_Window_Class");
    wchar_t title[64];
    GetWindowTextW(d->window, title, 64);
    EXPECT_EQ(std::wstring(title), L"Untitled");
    // 17 with the setting bits creates the device with the windowed block.
    EXPECT_EQ(Apply(0xFFFFFFFFu), 0u);
    ASSERT_NE(d->d3d, nullptr);
    ASSERT_EQ(RecCalls().creates.size(), 1u);
    const RecCreate& c = RecCalls().creates[0];
    EXPECT_EQ(c.behaviour, DWORD(0x50));  // hardware vertex processing, pure device
    EXPECT_EQ(c.pp.BackBufferWidth, 64u);
    EXPECT_EQ(c.pp.BackBufferHeight, 32u);
    EXPECT_TRUE(c.pp.Windowed);
    EXPECT_EQ(c.pp.BackBufferFormat, D3DFMT_X8R8G8B8);  // the desktop's
    EXPECT_EQ(c.pp.AutoDepthStencilFormat, D3DFMT_D24S8);
    EXPECT_EQ(c.pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(c.pp.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(c.pp.PresentationInterval, UINT(D3DPRESENT_INTERVAL_DEFAULT));
    EXPECT_EQ(d->bbWidth, 64u);
    EXPECT_EQ(d->bbHeight, 32u);
    // Reports: capabilities with stencil, ids, class values and video memory in every mode.
    EXPECT_EQ(Front().settings[2][DX9_SET_FLAGS], d->adapter.caps | DX9_CAP_STENCIL);
    // The reports go to all three display modes, although a size was set for mode 2 alone. The
    // memory value is in bytes: 256 << 20 = 268435456.
    for (uint32_t m = 0; m < 3; ++m) {
        EXPECT_EQ(Front().settings[m][DX9_SET_VENDOR_ID], 0x10deu);
        EXPECT_EQ(Front().settings[m][DX9_SET_DEVICE_ID], 0x6cdu);
        EXPECT_EQ(Front().settings[m][DX9_SET_VIDEO_MEMORY], 256u << 20);
        EXPECT_EQ(Front().settings[m][DX9_SET_CLASS_0], 2u);
    }
}

// The name changes after the window exists, so the new title can only come from this settings
// record. 0x10000 is bit 16, which is not one of the bits that reset the device.
TEST_F(Dx9DevTest, TitleBitSetsTheDeviceName) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    Front().name = "Zarvane";
    EXPECT_EQ(Apply(0x10000), 0u);
    wchar_t title[64];
    GetWindowTextW(d->window, title, 64);
    EXPECT_EQ(std::wstring(title), L"Zarvane");
}

TEST_F(Dx9DevTest, BehaviourFallbacksThenDepthFormats) {
    // Every attempt fails: per depth format 0x50, 0x40, then software 0x20.
    for (int i = 0; i < 6; ++i) RecD3D().createResults.push_back(E_FAIL);
    // The queued results are used up one per creation attempt, and attempts succeed once the queue
    // is empty. Two depth formats with three behaviours each make six attempts, so six failures
    // leave nothing to fall back on.
    Dx9Device* d = CreateDevice(1);
    ASSERT_NE(d, nullptr);
    std::vector<std::pair<DWORD, D3DFORMAT>> seen;
    // Pairs the behaviour with the format so that the order is checked too: all behaviours are
    // tried with one depth format before the next format gets its turn.
    for (const RecCreate& c : RecCalls().creates)
        seen.push_back({c.behaviour, c.pp.AutoDepthStencilFormat});
    std::vector<std::pair<DWORD, D3DFORMAT>> want = {{0x50, D3DFMT_D24S8}, {0x40, D3DFMT_D24S8},
                                                     {0x20, D3DFMT_D24S8}, {0x50, D3DFMT_D16},
                                                     {0x40, D3DFMT_D16},   {0x20, D3DFMT_D16}};
    EXPECT_EQ(seen, want);
    // Running out of attempts does not remove the device object. It stays registered, marked lost
    // and without a Direct3D device, so code holding it must expect d3d to be null.
    EXPECT_TRUE(d->lost);
    EXPECT_EQ(d->d3d, nullptr);
}

TEST_F(Dx9DevTest, D16AfterD24S8FailsLeavesNoStencil) {
    // Three failures use up the D24S8 row, so the fourth attempt is the first with D16 and
    // succeeds. D16 has no stencil bits, and both the device and the flags reported to the front
    // end must say so.
    for (int i = 0; i < 3; ++i) RecD3D().createResults.push_back(D3DERR_NOTAVAILABLE);
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(RecCalls().creates.size(), 4u);
    EXPECT_EQ(RecCalls().creates[3].pp.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_FALSE(d->stencil);
    EXPECT_EQ(Front().settings[2][DX9_SET_FLAGS] & DX9_CAP_STENCIL, 0u);
}

TEST_F(Dx9DevTest, SoftwareProcessingWithoutVertexShaders) {
    // With vertex shader version 0 the hardware bit 0x40 gives way to the software bit 0x20, and
    // the chain keeps its three steps: 0x50 becomes 0x30, 0x40 becomes 0x20, and the last is 0x20
    // as before. Attempts two and three are thus the same, and the two queued failures let the
    // third succeed.
    RecD3D().adapters[0].caps.VertexShaderVersion = 0;
    RecD3D().createResults = {E_FAIL, E_FAIL};
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(RecCalls().creates.size(), 3u);
    EXPECT_EQ(RecCalls().creates[0].behaviour, DWORD(0x30));
    EXPECT_EQ(RecCalls().creates[1].behaviour, DWORD(0x20));
    EXPECT_EQ(RecCalls().creates[2].behaviour, DWORD(0x20));
    EXPECT_TRUE(d->softwareVp);
}

TEST_F(Dx9DevTest, WindowedD16OnlyWithItsCompatibilityFlag) {
    // NVIDIA drivers below 6.0.0.0 get 0x4000: windowed devices use D16 only.
    RecD3D().adapters[0] = RecHardwareAdapter(0x10de, 0x6cd, Dx9Version(5, 0, 0, 1));
    // Three failures cover one depth format. If D24S8 were still allowed there would be a second
    // row of attempts, so the count of three below shows that D16 is the whole list.
    RecD3D().createResults = {E_FAIL, E_FAIL, E_FAIL};
    Dx9Device* d = CreateDevice(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->adapter.compat & DX9_COMPAT_WINDOWED_D16, 0u);
    ASSERT_EQ(RecCalls().creates.size(), 3u);
    for (const RecCreate& c : RecCalls().creates)
        EXPECT_EQ(c.pp.AutoDepthStencilFormat, D3DFMT_D16);
}

TEST_F(Dx9DevTest, MultisampleTypeAndQualityFromTheLevel) {
    // With maskable samples, level n asks for n + 1 samples, and level 0 turns multisampling off.
    // With the nonmaskable type the level picks the quality instead: level - 1 for vendor 0x10de
    // and level - 2 for the other vendor, so level 3 gives 2 and 1.
    struct Case {
        const char* name;
        bool nonmaskable;
        uint32_t vendor;
        uint32_t level;
        D3DMULTISAMPLE_TYPE type;
        DWORD quality;
    } cases[] = {
        {"level 0", false, 0x1002, 0, D3DMULTISAMPLE_NONE, 0},
        {"level 1", false, 0x1002, 1, D3DMULTISAMPLE_2_SAMPLES, 0},
        {"level 2", false, 0x1002, 2, D3DMULTISAMPLE_3_SAMPLES, 0},
        {"level 3", false, 0x1002, 3, D3DMULTISAMPLE_4_SAMPLES, 0},
        {"nvidia nonmaskable 2", true, 0x10de, 2, D3DMULTISAMPLE_NONMASKABLE, 1},
        {"nvidia nonmaskable 3", true, 0x10de, 3, D3DMULTISAMPLE_NONMASKABLE, 2},
        {"other nonmaskable 2", true, 0x1002, 2, D3DMULTISAMPLE_NONMASKABLE, 0},
        {"other nonmaskable 3", true, 0x1002, 3, D3DMULTISAMPLE_NONMASKABLE, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Adapter and level must be in place before the device is created, so each case starts
        // from a fresh fixture. The pair also stays balanced: the framework's own TearDown closes
        // the last SetUp.
        TearDown();
        SetUp();
        RecAdapter a = RecHardwareAdapter(c.vendor, 0x9999);
        a.msSamples = c.nonmaskable ? 0 : 0x1C;
        a.nonmaskable = c.nonmaskable;
        a.nonmaskableQuality = 2;
        RecD3D().adapters = {a};
        Front().Set(2, DX9_SET_MULTISAMPLE, c.level);
        Dx9Device* d = CreateDevice();
        ASSERT_NE(d, nullptr);
        ASSERT_FALSE(RecCalls().creates.empty());
        EXPECT_EQ(RecCalls().creates.back().pp.MultiSampleType, c.type);
        EXPECT_EQ(RecCalls().creates.back().pp.MultiSampleQuality, c.quality);
    }
}

TEST_F(Dx9DevTest, OnlyTheResetBitsResetTheDevice) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    for (uint32_t bit = 0; bit < 19; ++bit) {
        SCOPED_TRACE(bit);
        // The list of resets grows through the whole loop, so each bit is judged by the difference
        // from its own starting count.
        size_t before = RecCalls().resets.size();
        EXPECT_EQ(Apply(1u << bit), 0u);
        // 0x2b8d has bits 0, 2, 3, 7, 8, 9, 11 and 13 set, eight in all, which is the total
        // expected after the loop. For bit 7, 0x2b8d >> 7 is 87, odd, so a reset is due; for bit
        // 5, the gamma bit, it is 348, even, so none is.
        bool resets = ((0x2b8du >> bit) & 1) != 0;
        EXPECT_EQ(RecCalls().resets.size() - before, resets ? 1u : 0u);
    }
    // Each reset was reported to the front end.
    EXPECT_EQ(Front().resets, 8u);
}

TEST_F(Dx9DevTest, LostDeviceResetsWhenTheNextSceneOpens) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    RecD3D().presentResult = D3DERR_DEVICELOST;
    // The clear opens a scene, and the present that ends it meets the loss. The walk still answers
    // 0, so the lost flag is the only sign of it.
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0}).Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    EXPECT_TRUE(d->lost);
    // Every reset attempt fails: the clear reports 2, hidden as 0.
    RecD3D().resetResults = {E_FAIL, E_FAIL};
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0}).Run(1), 0u);
    EXPECT_TRUE(d->lost);
    // Opening one scene made two reset attempts and used up both queued failures. The next attempt
    // finds the queue empty and succeeds.
    EXPECT_EQ(RecCalls().resets.size(), 2u);
    // The next scene resets, posts the reset message and tells the front end.
    OsInputQueueReset();
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0}).Run(1), 0u);
    EXPECT_FALSE(d->lost);
    EXPECT_TRUE(d->inScene);
    // The front end hears of successful resets only: three attempts were made by now, and one is
    // counted.
    EXPECT_EQ(Front().resets, 1u);
    bool posted = false;
    OsInputMsg msg;
    while (OsInputQueueRead(&msg, sizeof(msg))) posted |= msg.message == DX9_MSG_DEVICE_RESET;
    EXPECT_TRUE(posted);
}

TEST_F(Dx9DevTest, GammaRampAlwaysChanges) {
    // Identity ramp for 1.0: floor(i / 255 x 65535) = 257 i.
    D3DGAMMARAMP other{};
    D3DGAMMARAMP ramp;
    // The all-zero ramp stands for the current one. It differs from the identity ramp, so no bit
    // is flipped and the plain curve can be checked.
    Dx9BuildGammaRamp(1.0f, other, &ramp);
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(ramp.red[i], 257 * i) << i;
    // Equal to the current ramp: bit 0 of entry 255 flips in each channel.
    D3DGAMMARAMP again;
    Dx9BuildGammaRamp(1.0f, ramp, &again);
    // 257 x 255 = 65535, and flipping bit 0 gives 65534. Entry 254 keeps its 65278, so the change
    // stays at the very top of the curve.
    EXPECT_EQ(again.red[255], 65534);
    EXPECT_EQ(again.green[255], 65534);
    EXPECT_EQ(again.blue[255], 65534);
    EXPECT_EQ(again.red[254], 257 * 254);
    // Gamma 2.0: floor(sqrt(128/255) x 65535) = 46431 (computed apart).
    Dx9BuildGammaRamp(2.0f, other, &ramp);
    // The curve raises i / 255 to the power 1 / gamma, which for 2.0 is the square root: about
    // 0.7085 for entry 128.
    EXPECT_EQ(ramp.green[128], 46431);

    // Setting 4 in 16.16 applies through the device; 0 means 1.0.
    Front().Set(2, DX9_SET_GAMMA, 0);
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    // Creation sets the ramp, and the settings' gamma bit sets it again.
    EXPECT_EQ(Apply(0x20), 0u);
    const std::vector<D3DGAMMARAMP>& set = RecCalls().gammaRamps;
    ASSERT_GE(set.size(), 3u);
    EXPECT_EQ(set[0].blue[255], 65535);
    EXPECT_EQ(set[0].blue[128], 257 * 128);
    for (size_t i = 1; i < set.size(); ++i) {
        // Neighbouring ramps must differ even though the gamma value stays the same. Entry 255
        // therefore alternates: 65535, then 65534 because the plain ramp equals the current one,
        // then 65535 again because it no longer does. Setting bit 0 in the check below accepts
        // both values.
        EXPECT_NE(std::memcmp(&set[i], &set[i - 1], sizeof(D3DGAMMARAMP)), 0) << i;
        EXPECT_EQ(set[i].blue[255] | 1, 65535);
    }
}

TEST_F(Dx9DevTest, FrameCapSleepsTheRestOfTheInterval) {
    // The interval is in whole milliseconds, rounded down: 1000 / 60 = 16. A cap of 0 means no cap
    // and must not reach the division. The sleep is the interval less the time already spent, held
    // at 0 when the frame ran over, since 16 - 20 would wrap in unsigned arithmetic.
    EXPECT_EQ(Dx9FrameInterval(0), 0u);
    EXPECT_EQ(Dx9FrameInterval(60), 16u);
    EXPECT_EQ(Dx9FrameSleep(16, 10), 6u);
    EXPECT_EQ(Dx9FrameSleep(16, 20), 0u);

    Front().Set(2, DX9_SET_FRAME_CAP, 60);
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frameInterval, 16u);
    // File time counts units of 100 ns, so 10000 of them make one millisecond. The first present
    // only sets the starting point, and whatever it slept is cleared away below.
    RecSetFileTime(1000000);
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    RecSleeps().clear();
    RecSetFileTime(1000000 + 10 * 10000);  // 10 ms later
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    EXPECT_EQ(RecSleeps(), std::vector<uint32_t>{6});
    RecSetFileTime(1000000 + 30 * 10000);  // 20 ms after the last present
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    // The frame took longer than 16 ms, so nothing is added and the list still holds just the 6
    // from before.
    EXPECT_EQ(RecSleeps(), std::vector<uint32_t>{6});
}

TEST_F(Dx9DevTest, NoPresentFlagStillEndsTheFrame) {
    Front().Set(2, DX9_SET_FRAME_CAP, 60);
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    // The clear opens a scene, so that inScene being false later shows that the present record
    // closed it.
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0}).Run(1), 0u);
    uint32_t frame = d->frame;
    RecSleeps().clear();
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {1}).Run(1), 0u);
    EXPECT_FALSE(d->inScene);
    EXPECT_EQ(d->frame, frame + 1);
    // With flag 1 the frame is counted and its scene ended, but Direct3D's Present is not called
    // and the cap of 60 causes no sleep.
    EXPECT_EQ(RecCalls().presents, 0u);
    EXPECT_TRUE(RecSleeps().empty());
    // The frame's memory: 4 bytes x the 1024 x 768 display, counted in counter 17.
    bool counted = false;
    // The sum is 3145728 bytes, from the display's size and not from the 64 x 32 back buffer.
    // Other counters may be reported as well, so the loop looks for one match.
    for (auto& c : Front().counters) counted |= c.first == 17 && c.second == 4u * 1024 * 768;
    EXPECT_TRUE(counted);
}

// What the converter was last given. Format 0 and pitch 0 are real values in these tests, so the
// fields start at 99 to tell a call from no call.
struct ReadCall {
    std::vector<uint32_t> pixels;
    uint32_t srcFormat = 99;
    uint32_t srcSize[2] = {};
    uint32_t pitch = 99;
    bool none = false;
};
// The converter is a plain function with no context argument, so it leaves its findings here.
// Tests assign a fresh ReadCall before a read, or they would see the values of an earlier one.
ReadCall g_read;

// Records its arguments and copies one row of 4 bytes per destination pixel without converting
// anything. It suits reads of height 1, and the source row must hold at least that many bytes.
// With a null source the destination stays as it was.
void Convert(void* dst, uint32_t, const uint32_t dstSize[2], const void* src, uint32_t srcFormat,
             const uint32_t srcSize[2], uint32_t pitch) {
    g_read.srcFormat = srcFormat;
    g_read.srcSize[0] = srcSize[0];
    g_read.srcSize[1] = srcSize[1];
    g_read.pitch = pitch;
    g_read.none = src == nullptr;
    if (src) std::memcpy(dst, src, 4u * dstSize[0]);
}

TEST_F(Dx9DevTest, ReadBackThroughTheConverter) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    uint32_t row[64] = {};
    g_read = ReadCall{};
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF336699u}).Read(Convert, 0, 64, 1, row).Run(1), 0u);
    EXPECT_EQ(row[0], 0xFF336699u);
    EXPECT_EQ(row[63], 0xFF336699u);
    EXPECT_EQ(g_read.srcFormat, 0u);  // X8R8G8B8: "ARGB 8888"
    EXPECT_EQ(g_read.srcSize[0], 64u);
    EXPECT_EQ(g_read.pitch, 256u);
    // The read-back surface is kept while the size and format stay.
    uint32_t made = 0;
    // The call list is not cleared between the two reads, so the second count covers both. It
    // staying at 1 means that the second read made no new surface.
    for (auto& c : RecCalls().calls) made += c == "CreateOffscreenPlainSurface";
    EXPECT_EQ(RecBuf().Read(Convert, 0, 64, 1, row).Run(1), 0u);
    uint32_t madeAgain = 0;
    for (auto& c : RecCalls().calls) madeAgain += c == "CreateOffscreenPlainSurface";
    EXPECT_EQ(made, 1u);
    EXPECT_EQ(madeAgain, 1u);

    struct Case {
        HRESULT copy, lock;
        uint32_t result;
        bool none;
    } cases[] = {
        {D3DERR_DEVICELOST, S_OK, 2, false},
        {D3DERR_NOTAVAILABLE, S_OK, 7, false},
        {E_FAIL, S_OK, 9, false},
        {S_OK, E_FAIL, 0, true},  // no lock: the converter gets no pixels and pitch 0
    };
    // Failed copies give 2, 7 or 9 by their cause. A copy that works but cannot be locked still
    // gives 0, and the converter is called with a null source. A converter must therefore cope
    // with null pixels.
    for (const Case& c : cases) {
        RecD3D().renderTargetDataResult = c.copy;
        RecD3D().lockResult = c.lock;
        g_read = ReadCall{};
        RecBuf b;
        b.Read(Convert, 0, 64, 1, row);
        uint32_t advance = 0;
        // The record is executed directly because the entry would turn the 2 of a lost device into
        // 0.
        EXPECT_EQ(Dx9DdiExecute(1, d, b.Data(), b.Bytes(), &advance), c.result);
        EXPECT_EQ(g_read.none, c.none);
        if (c.none) {
            EXPECT_EQ(g_read.pitch, 0u);
        }
    }
}

TEST_F(Dx9DevTest, SixteenBitDisplayReadsAsArgb1555) {
    // The windowed back buffer takes the desktop's format, so this has to be set before the device
    // is created.
    RecD3D().desktop.Format = D3DFMT_X1R5G5B5;
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    uint32_t row[64] = {};
    g_read = ReadCall{};
    // Width 32 keeps the plain copy inside one source row: the converter copies 32 x 4 = 128
    // bytes, and a row of the 64 pixel wide back buffer at 2 bytes a pixel is 128 bytes too.
    EXPECT_EQ(RecBuf().Read(Convert, 0, 32, 1, row).Run(1), 0u);
    EXPECT_EQ(g_read.srcFormat, 3u);
    EXPECT_EQ(Dx9ConverterFormat(D3DFMT_R5G6B5), 5u);
    EXPECT_EQ(Dx9ConverterFormat(D3DFMT_A4R4G4B4), 2u);
    EXPECT_EQ(Dx9ConverterFormat(D3DFMT_R8G8B8), 4u);
}

// A texture's render surface for the copy and render-target tests.
uint32_t g_texSize[2] = {64, 32};
// Stands in for the texture side: whatever texture is asked for, it reports the size in g_texSize
// and makes a new A8R8G8B8 surface of that size. It keeps no pointer to the surface, so the
// reference belongs to the receiver.
uint32_t TexSurface(Dx9Device*, uint32_t, uint32_t, uint32_t, uint32_t* format, uint32_t size[2],
                    IDirect3DSurface9** surface) {
    *format = 0;
    size[0] = g_texSize[0];
    size[1] = g_texSize[1];
    *surface = new CRecSurface(g_texSize[0], g_texSize[1], D3DFMT_A8R8G8B8);
    return 0;
}

TEST_F(Dx9DevTest, CopyBackBufferIntoATexture) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    m_hooks.texSurface = TexSurface;
    Dx9SetHooks(&m_hooks);
    // The copy needs a texture of exactly the back buffer's size. Both values are set here because
    // g_texSize is shared and another test may have left its own size in it.
    g_texSize[0] = 64;
    g_texSize[1] = 32;
    EXPECT_EQ(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {5}).Run(1), 0u);
    // A failed copy is logged and answers 7; the program goes on.
    RecD3D().stretchResult = E_FAIL;
    RecLogLines().clear();
    EXPECT_EQ(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {5}).Run(1), 7u);
    ASSERT_FALSE(RecLogLines().empty());
    EXPECT_NE(RecLogLines().back().find("Failed to copy 22 to 21."), std::string::npos);
    // A lost device (which the walk answers as 0): Direct3D 9 leaves the
    // loss to the next present.
    RecD3D().stretchResult = D3DERR_DEVICELOST;
    EXPECT_EQ(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {5}).Run(1), 0u);
    EXPECT_FALSE(d->lost);
    // A driver error is one more failed copy.
    RecD3D().stretchResult = D3DERR_DRIVERINTERNALERROR;
    EXPECT_EQ(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {5}).Run(1), 7u);
    // This differs from setting a render target, where the same driver error does set the flag and
    // is reported at the next present.
    EXPECT_FALSE(d->driverError);
    // A texture of another size: 7 without a copy.
    RecD3D().stretchResult = S_OK;
    // The copy result is good again by now, so the 7 below can only come from the size: 32 x 32
    // against a back buffer of 64 x 32. The unchanged StretchRect count shows that the check comes
    // before the copy.
    g_texSize[0] = 32;
    size_t copies = 0;
    for (auto& c : RecCalls().calls) copies += c == "StretchRect";
    EXPECT_EQ(RecBuf().Op(DDI_OP_COPY_BACK_BUFFER, {5}).Run(1), 7u);
    size_t copiesAfter = 0;
    for (auto& c : RecCalls().calls) copiesAfter += c == "StretchRect";
    EXPECT_EQ(copies, copiesAfter);
    g_texSize[0] = 64;
}

TEST_F(Dx9DevTest, RenderTargetDepthSurfaces) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    m_hooks.texSurface = TexSurface;
    Dx9SetHooks(&m_hooks);
    // Switches to a target of the given size. The call list is cleared first, so the checks after
    // it see the calls of this switch alone.
    auto target = [](uint32_t w, uint32_t h, uint32_t flags) {
        g_texSize[0] = w;
        g_texSize[1] = h;
        RecCalls().calls.clear();
        return RecBuf().Op(DDI_OP_RENDER_TARGET, {7, flags}).Run(1);
    };
    auto called = [](const std::string& name) {
        for (auto& c : RecCalls().calls)
            if (c == name) return true;
        return false;
    };
    // Larger than the 64 x 32 back buffer: an extra depth surface that only grows.
    EXPECT_EQ(target(128, 16, 1), 0u);
    EXPECT_TRUE(called("CreateDepthStencilSurface 128x16"));
    EXPECT_TRUE(called("EvictManagedResources"));
    EXPECT_EQ(target(16, 64, 1), 0u);
    // Each side grows by itself to the larger of the old and the new value: 128 x 16 and 16 x 64
    // give 128 x 64.
    EXPECT_TRUE(called("CreateDepthStencilSurface 128x64"));
    EXPECT_EQ(target(100, 60, 1), 0u);
    // 100 x 60 is larger than the back buffer but fits inside 128 x 64, so the extra surface is
    // used again as it is.
    EXPECT_FALSE(called("CreateDepthStencilSurface 128x64"));
    // Within the back buffer: the swap chain's depth surface.
    EXPECT_EQ(target(32, 32, 1), 0u);
    EXPECT_TRUE(called("SetDepthStencilSurface"));
    // Flags 0: no depth surface, and the no-depth flag.
    EXPECT_EQ(target(32, 32, 0), 0u);
    EXPECT_TRUE(called("SetDepthStencilSurface none"));
    EXPECT_TRUE(d->noDepth);
    // Out of video memory while growing: 8, the target still set without depth.
    RecD3D().depthSurfaceResult = D3DERR_OUTOFVIDEOMEMORY;
    // 256 x 256 does not fit the 128 x 64 surface, so a new one is needed and its creation fails.
    EXPECT_EQ(target(256, 256, 1), 8u);
    EXPECT_TRUE(called("SetRenderTarget"));
    EXPECT_TRUE(called("SetDepthStencilSurface none"));
    // A driver internal error: 3 (hidden), then the present posts 0x8000.
    RecD3D().setRenderTargetResult = D3DERR_DRIVERINTERNALERROR;
    // This target fits the back buffer and needs no new depth surface, so the failure still set
    // for those plays no part here.
    EXPECT_EQ(target(32, 32, 1), 0u);
    EXPECT_TRUE(d->driverError);
    RecD3D().setRenderTargetResult = S_OK;
    OsInputQueueReset();
    // The target result is good again, so this record cannot raise the error a second time. The
    // present then posts the message and clears the flag, which makes it one report per error.
    EXPECT_EQ(RecBuf().Op(DDI_OP_RENDER_TARGET, {0xFFFFFFFFu, 1}).Op(DDI_OP_PRESENT, {0}).Run(1),
              0u);
    EXPECT_FALSE(d->driverError);
    bool posted = false;
    OsInputMsg msg;
    while (OsInputQueueRead(&msg, sizeof(msg))) posted |= msg.message == DX9_MSG_DRIVER_ERROR;
    EXPECT_TRUE(posted);
}

TEST_F(Dx9DevTest, NoWindowedModeAppliesFullScreen) {
    // No rule of the tables sets 0x40000: the device's adapter copy takes it here.
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    d->adapter.compat |= DX9_COMPAT_NO_WINDOWED;
    // 0x80 is bit 7, one of the bits that reset the device, so the change of mode arrives through
    // a reset and its presentation block. The mode is changed in the front end as well as in the
    // device.
    EXPECT_EQ(Apply(0x80), 0u);
    EXPECT_EQ(Front().mode, uint32_t{DX9_MODE_FULLSCREEN});
    EXPECT_EQ(d->mode, uint32_t{DX9_MODE_FULLSCREEN});
    ASSERT_FALSE(RecCalls().resets.empty());
    const D3DPRESENT_PARAMETERS& pp = RecCalls().resets.back();
    EXPECT_FALSE(pp.Windowed);
    // Full screen uses the size of the display, not the 64 x 32 of the window.
    EXPECT_EQ(pp.BackBufferWidth, 1024u);
    EXPECT_EQ(pp.BackBufferHeight, 768u);
    // No colour depth set: 32 on a 32-bit desktop, written back.
    EXPECT_EQ(Front().settings[0][DX9_SET_BITS], 32u);
}

// A depth of 24 becomes 32, and the depth in use is written back, so the front end's setting can
// change. The last case leaves the setting unset, which is why set is kept apart from bits.
TEST_F(Dx9DevTest, FullScreenColourDepth) {
    struct Case {
        bool set;
        uint32_t bits;
        D3DFORMAT format;
        uint32_t written;
    } cases[] = {{true, 24, D3DFMT_X8R8G8B8, 32},
                 {true, 16, D3DFMT_R5G6B5, 16},
                 {false, 0, D3DFMT_X8R8G8B8, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        TearDown();
        SetUp();
        Front().mode = 0;
        if (c.set) Front().Set(0, DX9_SET_BITS, c.bits);
        Front().Set(0, DX9_SET_REFRESH, 75);
        Front().Set(0, DX9_SET_VSYNC, 1);
        // Mode 0 is full screen. The mode and its settings are in the front end before these two
        // records, so the first creation is already full screen and no reset is involved.
        EXPECT_EQ(RecBuf().Create(0).Run(1), 0u);
        EXPECT_EQ(Apply(0xFFFFFFFFu), 0u);
        ASSERT_FALSE(RecCalls().creates.empty());
        const D3DPRESENT_PARAMETERS& pp = RecCalls().creates.back().pp;
        EXPECT_FALSE(pp.Windowed);
        EXPECT_EQ(pp.BackBufferFormat, c.format);
        EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 75u);
        EXPECT_EQ(pp.PresentationInterval, UINT(D3DPRESENT_INTERVAL_ONE));
        EXPECT_EQ(Front().settings[0][DX9_SET_BITS], c.written);
    }
}

// Destroying the last window must post the quit message, which belongs to the thread that posts
// it. The record therefore has to run on the thread that reads the queue below.
TEST_F(Dx9DevTest, DestroyingTheLastWindowEndsTheMessageLoop) {
    ASSERT_NE(CreateDevice(), nullptr);
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
    EXPECT_EQ(Dx9DdiGetDevice(1), nullptr);
    EXPECT_EQ(Dx9WindowCount(), 0u);
    MSG msg;
    // The system hands out WM_QUIT after the other posted messages, so the loop reads until the
    // queue is empty. Removing it also keeps it from ending a message loop in a later test.
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

}  // namespace
