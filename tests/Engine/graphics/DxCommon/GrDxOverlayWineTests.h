#pragma once
// The performance overlay on a real device of either back end (Wine's
// Direct3D under the test display): records 14, 30 and 28, the draw before a
// read-back and at present, the keys of the game window. Wine substitutes its
// own face for "Verdana", so the labels are checked for coverage and colour,
// not for glyphs. The 1024 x 768 graph runs full screen at the test display's
// own size: a window that size would not fit the display's work area.
//
// A back end's test folder includes this after its recording header and
// instantiates the suites with its traits:
//   struct B {
//       using Fixture = DxTest;  using Device = DxDevice;
//       static constexpr const char* kName = "Direct3D 8";
//       static constexpr uint32_t kModeWindowed, kModeFullscreen, kSetWidth, kSetHeight, kSetBits;
//       static void SetHooks(nullptr);  static Device* GetDevice(uint32_t id);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxOverlayWineTest, B);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxOverlayTest, B);

#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/DxCommon/GrDxOverlayEngine.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "Engine/graphics/DxCommon/GrDxRec.h"
#include "Engine/graphics/GrPerfHud.h"

namespace IGrDxOverlayTest {

inline RecReadBack g_readBack{{}, 99, 0, 0xFFFFFFu};  // colours only
inline const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

inline bool Grey(uint32_t p) { return (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16); }
inline bool Reddish(uint32_t p) { return (p & 0xFFFF) == 0 && p != 0; }

}  // namespace IGrDxOverlayTest

template <class B>
class GrDxOverlayWineTest : public B::Fixture {
protected:
    using Device = typename B::Device;

    void SetUp() override {
        B::Fixture::SetUp();
        B::SetHooks(nullptr);  // the system's Direct3D
        g_engine = RecOverlayEngine{};
    }
    // A real device with the engine callbacks of this test.
    Device* Open(uint32_t w, uint32_t h, uint32_t mode = B::kModeWindowed) {
        Front().mode = mode;
        Front().Set(mode, B::kSetWidth, w);
        Front().Set(mode, B::kSetHeight, h);
        if (mode == B::kModeFullscreen) Front().Set(mode, B::kSetBits, 32);
        EXPECT_EQ(RecBuf().Create(0).Run(1), 0u);
        EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
        Device* d = B::GetDevice(1);
        if (d == nullptr || d->d3d == nullptr) return nullptr;
        m_cb = *d->cb;
        m_cb.perfGraphGetInfo = fInfo;
        m_cb.idSetResident = fResident;
        m_cb.perfGraphSetMask = fMask;
        d->cb = &m_cb;
        return d;
    }
    void Close() {
        EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
        B::Fixture::Pump();
    }
    static void Sample(float a, float b, uint32_t id = kGraph) {
        static float values[2];
        values[0] = a;
        values[1] = b;
        EXPECT_EQ(
            RecBuf().Op(DDI_OP_PERF_SAMPLE, {id}, {reinterpret_cast<uintptr_t>(values)}).Run(1),
            0u);
    }
    static void ClearAndRead(uint32_t w, uint32_t h) {
        std::vector<uint32_t> out(w * h);
        EXPECT_EQ(RecBuf()
                      .Op(DDI_OP_CLEAR, {1, 0xFF000000u})
                      .Read(IGrDxOverlayTest::Keep, 0, w, h, out.data())
                      .Run(1),
                  0u);
        ASSERT_EQ(IGrDxOverlayTest::g_readBack.pixels.size(), size_t{w} * h);
    }
    static uint32_t At(uint32_t x, uint32_t y) {
        const RecReadBack& r = IGrDxOverlayTest::g_readBack;
        return r.pixels[y * r.width + x];
    }
    // Whether any pixel of the rectangle (inclusive) has the colour.
    static bool Any(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t colour) {
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                if (At(x, y) == colour) return true;
        return false;
    }
    // Lit pixels of the rectangle; all must pass `ok`.
    template <class F>
    static uint32_t Lit(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, F ok) {
        uint32_t n = 0;
        for (uint32_t y = y0; y <= y1; ++y)
            for (uint32_t x = x0; x <= x1; ++x)
                if (uint32_t p = At(x, y)) {
                    ++n;
                    EXPECT_TRUE(ok(p)) << std::hex << p << std::dec << " at " << x << "," << y;
                }
        return n;
    }
    DdiCallbacks m_cb{};
};

TYPED_TEST_SUITE_P(GrDxOverlayWineTest);

TYPED_TEST_P(GrDxOverlayWineTest, GraphAt1024x768ReadBackAndKeys) {
    using IGrDxOverlayTest::Grey;
    using IGrDxOverlayTest::Reddish;
    auto* d = this->Open(1024, 768, TypeParam::kModeFullscreen);
    ASSERT_NE(d, nullptr) << TypeParam::kName << " is not available (is Mesa installed for Wine?)";
    ASSERT_EQ(d->bbWidth, 1024u);
    ASSERT_EQ(d->bbHeight, 768u);

    // Samples before the overlay exists are ignored.
    this->Sample(50, 25);
    EXPECT_TRUE(g_engine.resident.empty());
    ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1), 0u);
    ASSERT_NE(d->overlay, nullptr);
    // Unknown graphs (no series) are never created.
    this->Sample(1, 1, 9);
    EXPECT_TRUE(g_engine.resident.empty());

    // The first read lays the graph out; then a full sweep of samples.
    this->Sample(50, 25);
    ASSERT_EQ(g_engine.resident.size(), 1u);
    EXPECT_EQ(g_engine.resident[0], std::make_pair(7u, kGraph));
    this->ClearAndRead(1024, 768);
    for (uint32_t i = 0; i < 416; ++i) this->Sample(50, 25);
    this->ClearAndRead(1024, 768);

    // Outline at x 4 and 836 and at y 154 and 614 in white, grid line 1 at
    // y 200 (154 + 46) in grey.
    EXPECT_TRUE(this->Any(3, 300, 5, 300, 0xFFFFFFu));
    EXPECT_TRUE(this->Any(835, 300, 837, 300, 0xFFFFFFu));
    EXPECT_TRUE(this->Any(400, 153, 400, 155, 0xFFFFFFu));
    EXPECT_TRUE(this->Any(400, 613, 400, 615, 0xFFFFFFu));
    EXPECT_TRUE(this->Any(400, 199, 400, 201, 0x7F7F7Fu));
    // Series: 50 of 0..100 at y 384 in red, 25 at y 499 in green, across the graph.
    for (uint32_t x : {10u, 400u, 830u}) {
        EXPECT_TRUE(this->Any(x, 383, x, 385, 0xFF0000u)) << x;
        EXPECT_TRUE(this->Any(x, 498, x, 500, 0x00FF00u)) << x;
    }
    // Legend box from x 900 to 1020, one row per series below the top.
    EXPECT_TRUE(this->Any(899, 170, 901, 170, 0xFFFFFFu));
    EXPECT_TRUE(this->Any(1019, 170, 1021, 170, 0xFFFFFFu));
    EXPECT_TRUE(this->Any(950, 185, 950, 187, 0xFFFFFFu));

    // Labels: the title above the graph in white, the first series name in
    // red, the largest value beside the top, "Legend" above the box.
    EXPECT_GT(this->Lit(4, 138, 131, 153, Grey), 20u);
    EXPECT_GT(this->Lit(902, 155, 1018, 169, Reddish), 10u);
    EXPECT_GT(this->Lit(837, 146, 899, 161, Grey), 5u);
    EXPECT_GT(this->Lit(900, 138, 1023, 153, Grey), 10u);
    // Nothing between the grid lines away from the series.
    EXPECT_EQ(this->Lit(100, 250, 300, 290, Grey), 0u);

    // Alt+w through the window procedure flips toggle 0 and hands the mask
    // to the engine; Tab keeps the only graph.
    SendMessageW(d->window, WM_SYSCHAR, 'w', 0);
    ASSERT_EQ(g_engine.masks.size(), 1u);
    EXPECT_EQ(g_engine.masks[0], std::make_pair(kGraph, 1u));
    SendMessageW(d->window, WM_CHAR, 9, 0);
    EXPECT_EQ(d->overlay->current, kGraph);
    // The present draws it too.
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);

    // Off: the frame has no overlay; on again: it is back.
    ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {0}).Run(1), 0u);
    this->ClearAndRead(1024, 768);
    EXPECT_FALSE(this->Any(3, 300, 5, 300, 0xFFFFFFu));
    EXPECT_EQ(this->Lit(4, 138, 131, 153, Grey), 0u);
    ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1), 0u);
    this->ClearAndRead(1024, 768);
    EXPECT_GT(this->Lit(4, 138, 131, 153, Grey), 20u);

    // The release notice deletes the graph: nothing is drawn.
    ASSERT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {7, kGraph}).Run(1), 0u);
    EXPECT_EQ(d->overlay->current, 0u);
    this->ClearAndRead(1024, 768);
    EXPECT_EQ(this->Lit(0, 0, 1023, 767, Grey), 0u);
    this->Close();
}

TYPED_TEST_P(GrDxOverlayWineTest, BuffersTooSmallForTheOverlayDrawNothing) {
    const uint32_t sizes[2][2] = {{160, 480}, {640, 60}};
    for (const auto& s : sizes) {
        auto* d = this->Open(s[0], s[1]);
        ASSERT_NE(d, nullptr) << TypeParam::kName
                              << " is not available (is Mesa installed for Wine?)";
        ASSERT_EQ(d->bbWidth, s[0]);
        ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1), 0u);
        this->Sample(50, 25);
        this->ClearAndRead(s[0], s[1]);
        EXPECT_EQ(this->Lit(0, 0, s[0] - 1, s[1] - 1, IGrDxOverlayTest::Grey), 0u)
            << s[0] << "x" << s[1];
        // A present with the overlay on works as well.
        EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
        this->Close();
    }
}

REGISTER_TYPED_TEST_SUITE_P(GrDxOverlayWineTest, GraphAt1024x768ReadBackAndKeys,
                            BuffersTooSmallForTheOverlayDrawNothing);

// The switch over the recording device: nothing changes while the device is
// lost, and off only hides the graphs.
template <class B>
class GrDxOverlayTest : public B::Fixture {};

TYPED_TEST_SUITE_P(GrDxOverlayTest);

TYPED_TEST_P(GrDxOverlayTest, SwitchWaitsForALostDeviceAndOffKeepsTheGraphs) {
    auto* d = this->CreateDevice();
    ASSERT_NE(d, nullptr);
    d->lost = true;
    RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1);
    EXPECT_EQ(d->overlay, nullptr);  // nothing changes while lost
    d->lost = false;
    EXPECT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1), 0u);
    ASSERT_NE(d->overlay, nullptr);
    EXPECT_EQ(d->overlay->enabled, 1u);
    EXPECT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {0}).Run(1), 0u);
    ASSERT_NE(d->overlay, nullptr);  // off only hides it
    EXPECT_EQ(d->overlay->enabled, 0u);
    this->Destroy();
    EXPECT_EQ(TypeParam::GetDevice(1), nullptr);
}

REGISTER_TYPED_TEST_SUITE_P(GrDxOverlayTest, SwitchWaitsForALostDeviceAndOffKeepsTheGraphs);
