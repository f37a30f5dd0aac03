#pragma once
// The real device path of either back end: its library under the test
// display (Wine's Direct3D over Mesa's software renderer): an adapter query,
// a device created by the settings record, clears read back, fog on the
// device, a present and the end of the message loop when the last game
// window goes; vertex and index buffers on the device. Windowed mode only:
// the virtual display cannot switch modes.
//
// A back end's test folder includes this after its recording header and
// instantiates the suite with the traits of GrDxOverlayWineTests.h plus
//   static void ExpectAdapter(uint32_t flags, uint32_t videoMemory);  // record 26's answer
//   using Alloc = ...;                            // a buffer allocation
//   static constexpr uint32_t kWideStride;        // the wider test vertex's size
//   static constexpr uint32_t kDedicatedIndices;  // the fewest indices given their own buffer
//   static Alloc* AllocVertices(Device*, bool wide, uint32_t count);  // position only or wider
//   static Alloc* AllocIndices(Device*, uint32_t count);
//   static void* Lock(Device*, Alloc*);
//   static void Unlock(Device*, Alloc*);
//   static uint32_t Bind(Device*, Alloc* vertices, Alloc* indices);  // the stride bound
//   INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxWineTest, B);

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "Engine/graphics/DxCommon/GrDxReadBack.h"
#include "Engine/graphics/DxCommon/GrDxRec.h"

namespace IGrDxWineTest {
inline RecReadBack g_readBack;
inline const DdiReadPixelsProc Keep = RecKeep<&g_readBack>;
}  // namespace IGrDxWineTest

template <class B>
class GrDxWineTest : public B::Fixture {
protected:
    void SetUp() override {
        B::Fixture::SetUp();
        // The system's library, clock, sleep and video-memory query.
        B::SetHooks(nullptr);
    }
};

TYPED_TEST_SUITE_P(GrDxWineTest);

TYPED_TEST_P(GrDxWineTest, RecordsCreateClearReadBackAndPresent) {
    using namespace IGrDxWineTest;
    using B = TypeParam;
    std::vector<uint32_t>& pixels = g_readBack.pixels;
    char16_t desc[64] = {};
    uint32_t flags = 0;
    uint32_t mem = 0;
    ASSERT_EQ(RecBuf().Query(0, 64, desc, &flags, &mem).Run(0), 0u)
        << B::kName << " is not available (is Mesa installed for Wine?)";
    B::ExpectAdapter(flags, mem);
    EXPECT_NE(desc[0], 0);

    Front().Set(B::kModeWindowed, B::kSetWidth, 64);
    Front().Set(B::kModeWindowed, B::kSetHeight, 32);
    ASSERT_EQ(RecBuf().Create(0).Run(1), 0u);
    auto* d = B::GetDevice(1);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(d->window, nullptr);
    EXPECT_EQ(d->d3d, nullptr);  // the creation record makes no Direct3D device

    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    ASSERT_NE(d->d3d, nullptr);
    EXPECT_EQ(d->bbWidth, 64u);
    EXPECT_EQ(d->bbHeight, 32u);
    EXPECT_EQ(Front().settings[B::kModeWindowed][B::kSetWidth], 64u);

    std::vector<uint32_t> out(64 * 32);
    pixels.clear();
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF336699u}).Read(Keep, 0, 64, 32, out.data()).Run(1),
              0u);
    ASSERT_EQ(pixels.size(), 64u * 32u);
    EXPECT_EQ(g_readBack.srcFormat, 0u);  // X8R8G8B8 desktop
    for (uint32_t p : {pixels.front(), pixels[64 * 16 + 32], pixels.back()})
        EXPECT_EQ(p & 0xFFFFFFu, 0x336699u);

    // A second colour: the read-back surface is reused and shows the new clear.
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF10E020u}).Read(Keep, 0, 64, 32, out.data()).Run(1),
              0u);
    ASSERT_EQ(pixels.size(), 64u * 32u);
    EXPECT_EQ(pixels[64 * 31 + 63] & 0xFFFFFFu, 0x10E020u);

    // Fog reaches the real device (checked calls would stop the test).
    EXPECT_EQ(RecBuf().Op(DDI_OP_FOG, {0xFF808080u, RecBits(1), RecBits(100), 1}).Run(1), 0u);
    EXPECT_TRUE(d->fogOn);

    uint32_t frame = d->frame;
    EXPECT_EQ(RecBuf().Op(DDI_OP_CLEAR, {1, 0xFF000000u}).Op(DDI_OP_PRESENT, {0}).Run(1), 0u);
    EXPECT_EQ(d->frame, frame + 1);
    EXPECT_FALSE(d->lost);

    // Destroying the last game window ends the message loop: drain its WM_QUIT.
    EXPECT_EQ(RecBuf().Op(DDI_OP_DESTROY_DEVICE).Run(1), 0u);
    MSG msg;
    bool quit = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit |= msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
}

// Shared and dedicated buffers are made, filled through locks, read back and bound.
TYPED_TEST_P(GrDxWineTest, RealBuffersTakeAndGiveBackTheirData) {
    using B = TypeParam;
    Front().Set(B::kModeWindowed, B::kSetWidth, 64);
    Front().Set(B::kModeWindowed, B::kSetHeight, 32);
    ASSERT_EQ(RecBuf().Create(0).Run(1), 0u);
    ASSERT_EQ(RecBuf().Op(DDI_OP_APPLY_SETTINGS, {0xFFFFFFFFu}).Run(1), 0u);
    auto* d = B::GetDevice(1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->d3d, nullptr) << B::kName << " is not available (is Mesa installed for Wine?)";

    struct Case {
        bool index, wide;
        uint32_t count;
    } cases[] = {
        {false, false, 3}, {false, true, 5}, {true, false, 6}, {true, false, B::kDedicatedIndices}};
    std::vector<typename B::Alloc*> allocs;
    for (const Case& c : cases) {
        auto* a = c.index ? B::AllocIndices(d, c.count) : B::AllocVertices(d, c.wide, c.count);
        ASSERT_NE(a, nullptr);
        auto* p = static_cast<uint8_t*>(B::Lock(d, a));
        ASSERT_NE(p, nullptr);
        for (uint32_t i = 0; i < a->size; ++i) p[i] = static_cast<uint8_t>(i * 7 + a->offset);
        B::Unlock(d, a);
        allocs.push_back(a);
    }
    EXPECT_EQ(allocs[0]->owner, allocs[1]->owner);
    // The first three vertices take 36 bytes, rounded up to a whole wider vertex.
    const uint32_t wideStart = (36 + B::kWideStride - 1) / B::kWideStride * B::kWideStride;
    EXPECT_EQ(allocs[1]->offset, wideStart);
    EXPECT_EQ(allocs[3]->owner->capacity, B::kDedicatedIndices * 2)
        << B::kDedicatedIndices << " indices get their own buffer";
    for (auto* a : allocs) {
        auto* p = static_cast<const uint8_t*>(B::Lock(d, a));
        ASSERT_NE(p, nullptr);
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < a->size; ++i)
            wrong += p[i] != static_cast<uint8_t>(i * 7 + a->offset);
        B::Unlock(d, a);
        EXPECT_EQ(wrong, 0u) << a->size;
    }
    EXPECT_EQ(B::Bind(d, allocs[1], allocs[2]), B::kWideStride);
}

REGISTER_TYPED_TEST_SUITE_P(GrDxWineTest, RecordsCreateClearReadBackAndPresent,
                            RealBuffersTakeAndGiveBackTheirData);
