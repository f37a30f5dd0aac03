// The command walk, the dispatch and the small state handlers.

#include <cstring>
#include <thread>

#include "Dx9Rec.h"

namespace {

using Dx9DdiTest = Dx9Test;

TEST_F(Dx9DdiTest, EmptyBufferDoesNothing) {
    EXPECT_EQ(Dx9DdiEntry(1, 0, nullptr), 0u);
    EXPECT_EQ(Dx9DdiGetDevice(1), nullptr);
}

TEST_F(Dx9DdiTest, LastResultCountsWithLostAndDriverErrorHidden) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    // Adapter 5 does not exist: 4, even after records that succeeded.
    EXPECT_EQ(
        RecBuf().Op(DDI_OP_FOG_HEIGHT, {0, 0, 0}).Query(5, 0, nullptr, nullptr, nullptr).Run(1),
        4u);
    // A lost device answers 2 to the overlay switch; the entry reports 0.
    d->lost = true;
    uint32_t advance = 0;
    RecBuf overlay;
    overlay.Op(DDI_OP_PERF_OVERLAY, {1});
    EXPECT_EQ(Dx9DdiExecute(1, d, overlay.Data(), overlay.Bytes(), &advance), 2u);
    EXPECT_EQ(overlay.Run(1), 0u);
    d->lost = false;
}

// Size words that cannot be a record inside the buffer end the walk before
// that record, with 9 and a log line; nothing after it runs.
TEST_F(Dx9DdiTest, DrawBatchSizeOutsideTheBufferStopsTheWalk) {
    ASSERT_NE(CreateDevice(), nullptr);
    for (uint32_t total : {8u, 12u, 64u}) {
        SCOPED_TRACE(total);
        RecLogLines().clear();
        uint32_t after = 0;
        RecBuf b;
        b.Op(DDI_OP_DRAW_BATCH, {0xFF000000u, total}).Query(0, 0, nullptr, &after, nullptr);
        EXPECT_EQ(b.Run(1), 9u);
        EXPECT_EQ(after, 0u);
        EXPECT_TRUE(RecLogged("draw batch"));
    }
    // A batch of its header alone opens the scene and the walk goes on.
    uint32_t after = 0;
    EXPECT_EQ(RecBuf().Op(DDI_OP_DRAW_BATCH, {0, 16}).Query(0, 0, nullptr, &after, nullptr).Run(1),
              0u);
    EXPECT_NE(after, 0u);
}

TEST_F(Dx9DdiTest, AnotherThreadMayDriveTheBackEndAfterTheLastDeviceIsGone) {
    ASSERT_NE(CreateDevice(), nullptr);
    Destroy(1);
    uint32_t result = 99;
    uint32_t flags = 0;
    std::thread t([&] { result = RecBuf().Query(0, 0, nullptr, &flags, nullptr).Run(0); });
    t.join();
    EXPECT_EQ(result, 0u);
    EXPECT_NE(flags, 0u);
}

TEST_F(Dx9DdiTest, FogIsOnOnlyWhenEndLiesBeyondStart) {
    struct Case {
        float start, end;
        bool on;
    } cases[] = {
        {-5.0f, 0.0f, false},  // end 0: off whatever start is
        {10.0f, 5.0f, false},  // end below start
        {7.0f, 7.0f, false},   // end equal to start (would divide by zero)
        {2.0f, 10.0f, true},
    };
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        EXPECT_EQ(Dx9FogIsOn(c.start, c.end), c.on);
        EXPECT_EQ(RecBuf().Fog(0xFF336699u, c.start, c.end).Run(1), 0u);
        EXPECT_EQ(d->fogOn, c.on);
    }
    // The last one is on: 1/(10-2) = 0.125, 10/(10-2) = 1.25, colour bytes / 255.
    EXPECT_FLOAT_EQ(d->fogScale, 0.125f);
    EXPECT_FLOAT_EQ(d->fogOffset, 1.25f);
    EXPECT_FLOAT_EQ(d->fogColorF[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(d->fogColorF[2], 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(d->fogColorF[3], 1.0f);
}

TEST_F(Dx9DdiTest, HeightBandNeedsLowBelowHigh) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    auto band = [](float low, float high) {
        uint32_t l, h;
        std::memcpy(&l, &low, 4);
        std::memcpy(&h, &high, 4);
        return RecBuf().Op(DDI_OP_FOG_HEIGHT, {l, h, 0}).Run(1);
    };
    band(3.0f, 3.0f);
    EXPECT_FALSE(d->heightOn);
    band(2.0f, 6.0f);
    EXPECT_TRUE(d->heightOn);
    // low, 1/(2*4), 1/4, 6/4.
    EXPECT_FLOAT_EQ(d->heightBand[1], 0.125f);
    EXPECT_FLOAT_EQ(d->heightBand[3], 1.5f);
}

TEST_F(Dx9DdiTest, ViewportFractionsMeasureUpward) {
    struct Case {
        float f[4];  // left, bottom, right, top
        uint32_t rect[4];
    } cases[] = {
        {{0, 0, 1, 1}, {0, 0, 1024, 768}},
        {{0, 0.5f, 1, 1}, {0, 0, 1024, 384}},    // the upper half
        {{0, 0, 1, 0.5f}, {0, 384, 1024, 384}},  // the lower half
        {{0.25f, 0, 0.75f, 1}, {256, 0, 512, 768}},
    };
    for (const Case& c : cases) {
        uint32_t r[4];
        Dx9ViewportRect(c.f, 1024, 768, r);
        EXPECT_EQ(std::vector<uint32_t>(r, r + 4), std::vector<uint32_t>(c.rect, c.rect + 4));
    }
    // Record 20 with the apply word sets it on the device's back buffer (64 x 32).
    ASSERT_NE(CreateDevice(), nullptr);
    RecCalls().viewports.clear();
    EXPECT_EQ(RecBuf().Viewport(0, 0.5f, 1, 1, 1).Run(1), 0u);
    ASSERT_EQ(RecCalls().viewports.size(), 1u);
    const D3DVIEWPORT9& vp = RecCalls().viewports[0];
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Y, 0u);
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 16u);
    // Without the apply word only the fractions are stored.
    EXPECT_EQ(RecBuf().Viewport(0, 0, 1, 1, 0).Run(1), 0u);
    EXPECT_EQ(RecCalls().viewports.size(), 1u);
}

TEST_F(Dx9DdiTest, ClearFillsTheTargetInsideAScene) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {3, 0xFF102030u}).Run(1), 0u);
    EXPECT_TRUE(d->inScene);
    ASSERT_EQ(RecCalls().clears.size(), 1u);
    EXPECT_EQ(RecCalls().clears[0], DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
    // Stencil only with a stencil depth format (D24S8 here).
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {4, 0}).Run(1), 0u);
    EXPECT_EQ(RecCalls().clears[1], DWORD(D3DCLEAR_STENCIL));
}

TEST_F(Dx9DdiTest, DriverStatusAndWindowQuery) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    uint32_t ok = 7;
    char16_t name[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(RecBuf()
                  .Op(DDI_OP_DRIVER_STATUS, {4},
                      {reinterpret_cast<uintptr_t>(&ok), reinterpret_cast<uintptr_t>(name)})
                  .Run(1),
              0u);
    EXPECT_EQ(ok, 1u);
    // "nvidia" cut to the capacity, terminated.
    EXPECT_EQ(std::u16string(name), u"nvi");
    uintptr_t window = 0;
    EXPECT_EQ(RecBuf().Op(DDI_OP_GET_WINDOW, {}, {reinterpret_cast<uintptr_t>(&window)}).Run(1),
              0u);
    EXPECT_EQ(window, reinterpret_cast<uintptr_t>(d->window));
    EXPECT_NE(window, 0u);
}

TEST_F(Dx9DdiTest, ClearingDeviceFlagsReportsSetting18) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->adapter.caps & DX9_CAP_VS_11, 0u);
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR_DEVICE_FLAGS, {DX9_CAP_VS_11}).Run(1), 0u);
    // Vertex shaders take the usable bit with them; D24S8 adds the stencil bit.
    EXPECT_EQ(d->adapter.caps & (DX9_CAP_VS_11 | DX9_CAP_VS_USABLE), 0u);
    EXPECT_EQ(Front().settings[2][DX9_SET_FLAGS], d->adapter.caps | DX9_CAP_STENCIL);
}

TEST_F(Dx9DdiTest, ClipPlanesOnlyWithoutTheCompatibilityFlag) {
    Dx9Device* d = CreateDevice();
    ASSERT_NE(d, nullptr);
    auto planes = [](uint32_t apply, std::vector<float> p) {
        RecCalls().renderStates.clear();
        RecCalls().calls.clear();
        std::vector<uint32_t> words = {apply, static_cast<uint32_t>(p.size() / 4)};
        for (float f : p) {
            uint32_t b;
            std::memcpy(&b, &f, 4);
            words.push_back(b);
        }
        std::vector<uint32_t> rec = {static_cast<uint32_t>(8 + 4 * words.size()),
                                     DDI_OP_CLIP_PLANES};
        rec.insert(rec.end(), words.begin(), words.end());
        return Dx9DdiEntry(1, static_cast<uint32_t>(rec.size() * 4), rec.data());
    };
    auto enable = [] {
        for (auto& s : RecCalls().renderStates)
            if (s.first == D3DRS_CLIPPLANEENABLE) return static_cast<int64_t>(s.second);
        return int64_t(-1);
    };
    auto planeCalls = [] {
        uint32_t n = 0;
        for (auto& c : RecCalls().calls) n += c == "SetClipPlane";
        return n;
    };
    // Hardware adapters carry the flag: the planes are stored, the device untouched.
    ASSERT_NE(d->adapter.compat & DX9_COMPAT_NO_CLIP_PLANES, 0u);
    EXPECT_EQ(planes(1, {1, 0, 0, 1, 0, 1, 0, 1}), 0u);
    EXPECT_EQ(d->clipCount, 2u);
    EXPECT_EQ(enable(), -1);
    EXPECT_EQ(planeCalls(), 0u);
    d->adapter.compat &= ~uint32_t{DX9_COMPAT_NO_CLIP_PLANES};
    EXPECT_EQ(planes(1, {1, 0, 0, 1, 0, 1, 0, 1}), 0u);
    EXPECT_EQ(planeCalls(), 2u);
    EXPECT_EQ(enable(), 3);
    EXPECT_EQ(planes(1, {}), 0u);
    EXPECT_EQ(enable(), 0);
    // Without the apply word only the planes are stored.
    EXPECT_EQ(planes(0, {0, 0, 1, 0}), 0u);
    EXPECT_EQ(d->clipCount, 1u);
    EXPECT_EQ(enable(), -1);
}

}  // namespace
