// The performance overlay on a real Direct3D 8 device (Wine's Direct3D under
// the test display): records 14, 30 and 28, the draw before a read-back and
// at present, the keys of the game window. The lines and series are checked;
// the labels' blending belongs to the overlay states of the shader module.
// The 1024 x 768 graph runs full screen at the test display's own size.

#include <vector>

#include "DxRec.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/DxCommon/GrDxOverlayEngine.h"
#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "Engine/graphics/GrPerfHud.h"

namespace {

RecReadBack g_readBack{{}, 99, 0, 0xFFFFFFu};  // colours only
std::vector<uint32_t>& g_pixels = g_readBack.pixels;
uint32_t& g_width = g_readBack.width;
const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;

class DxOverlayWineTest : public DxTest {
protected:
    void SetUp() override {
        DxTest::SetUp();
        DxSetHooks(nullptr);  // the system's Direct3D
        g_engine = RecOverlayEngine{};
    }
    // A real device with the engine callbacks of this test.
    DxDevice* Open(uint32_t w, uint32_t h, uint32_t mode = DX_MODE_WINDOWED) {
        Front().mode = mode;
        Front().Set(mode, DX_SET_WIDTH, w);
        Front().Set(mode, DX_SET_HEIGHT, h);
        if (mode == DX_MODE_FULLSCREEN) Front().Set(mode, DX_SET_BITS, 32);
        EXPECT_EQ(RecBuf().Create(0).Run(1), 0u);
        EXPECT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
        DxDevice* d = DxDdiGetDevice(1);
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
        Pump();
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
        EXPECT_EQ(
            RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF000000u}).Read(Keep, 0, w, h, out.data()).Run(1), 0u);
        ASSERT_EQ(g_pixels.size(), size_t{w} * h);
    }
    static uint32_t At(uint32_t x, uint32_t y) { return g_pixels[y * g_width + x]; }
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

bool Grey(uint32_t p) { return (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == (p >> 16); }

TEST_F(DxOverlayWineTest, GraphAt1024x768ReadBackAndKeys) {
    DxDevice* d = Open(1024, 768, DX_MODE_FULLSCREEN);
    ASSERT_NE(d, nullptr) << "Direct3D 8 is not available (is Mesa installed for Wine?)";
    ASSERT_EQ(d->bbWidth, 1024u);
    ASSERT_EQ(d->bbHeight, 768u);

    // Samples before the overlay exists are ignored.
    Sample(50, 25);
    EXPECT_TRUE(g_engine.resident.empty());
    ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1), 0u);
    ASSERT_NE(d->overlay, nullptr);
    Sample(50, 25);
    ASSERT_EQ(g_engine.resident.size(), 1u);
    EXPECT_EQ(g_engine.resident[0], std::make_pair(7u, kGraph));
    ClearAndRead(1024, 768);
    for (uint32_t i = 0; i < 416; ++i) Sample(50, 25);
    ClearAndRead(1024, 768);

    // Outline at x 4 and 836 in white, grid line 1 at y 200 in grey.
    EXPECT_TRUE(Any(3, 300, 5, 300, 0xFFFFFFu));
    EXPECT_TRUE(Any(835, 300, 837, 300, 0xFFFFFFu));
    EXPECT_TRUE(Any(400, 199, 400, 201, 0x7F7F7Fu));
    // Series: 50 of 0..100 at y 384 in red, 25 at y 499 in green.
    for (uint32_t x : {10u, 400u, 830u}) {
        EXPECT_TRUE(Any(x, 383, x, 385, 0xFF0000u)) << x;
        EXPECT_TRUE(Any(x, 498, x, 500, 0x00FF00u)) << x;
    }

    // Alt+w through the window procedure flips toggle 0 and hands the mask
    // to the engine; Tab keeps the only graph.
    SendMessageW(d->window, WM_SYSCHAR, 'w', 0);
    ASSERT_EQ(g_engine.masks.size(), 1u);
    EXPECT_EQ(g_engine.masks[0], std::make_pair(kGraph, 1u));
    SendMessageW(d->window, WM_CHAR, 9, 0);
    EXPECT_EQ(d->overlay->current, kGraph);
    // The present draws it too.
    EXPECT_EQ(RecBuf().Op(DDI_OP_PRESENT, {0}).Run(1), 0u);

    // Off: the frame has no overlay.
    ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {0}).Run(1), 0u);
    ClearAndRead(1024, 768);
    EXPECT_FALSE(Any(3, 300, 5, 300, 0xFFFFFFu));
    // On again, then the release notice deletes the graph: nothing is drawn.
    ASSERT_EQ(RecBuf().Op(DDI_OP_PERF_OVERLAY, {1}).Run(1), 0u);
    ASSERT_EQ(RecBuf().Op(DDI_OP_RELEASE_ID, {7, kGraph}).Run(1), 0u);
    EXPECT_EQ(d->overlay->current, 0u);
    ClearAndRead(1024, 768);
    EXPECT_EQ(Lit(0, 0, 1023, 767, Grey), 0u);
    Close();
}

}  // namespace

namespace {

class DxOverlayTest : public DxTest {};

TEST_F(DxOverlayTest, SwitchWaitsForALostDeviceAndOffKeepsTheGraphs) {
    DxDevice* d = CreateDevice();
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
    Destroy();
    EXPECT_EQ(DxDdiGetDevice(1), nullptr);
}

}  // namespace
