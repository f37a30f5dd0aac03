// Fog switched off after it was on (the map does so when it leaves a hazy
// environment) on the Direct3D 9 device under the test display: a quad drawn
// with depth fog and then with height fog shows the fog's colour, and drawn
// again with the fog off it shows exactly the colour it had before any fog.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kSize = 32;

TEST(MapHazeWineTest, FogOffAfterFogDrawsWithoutHaze) {
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));
    // A white quad at depth 50 filling the view (z down, the camera at the
    // origin looking along +z).
    const float v[4][3] = {{-20, -20, 50}, {20, -20, 50}, {-20, 20, 50}, {20, 20, 50}};
    const uint16_t ix[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
    HGrGeoset g = GrGeosetCreate(4, 0x1, v, 12, ix, 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrMaterial m = GrMatCreateSolidColor(white, 0x2E0, 0);
    HGrModel model = GrModelCreate(1, &g, &m, nullptr, nullptr);
    ASSERT_NE(model, nullptr);
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrDx9TestModelPlace(model, {0, 0, 0});

    const GrColor none = 0, red = 0xFFFF0000u;
    auto middle = [&] {
        return GrDx9TestDrawRead(dev, model, kSize, kSize)[kSize / 2 * kSize + kSize / 2] &
               0xFFFFFFu;
    };
    GrDevSetFog(dev, &none, 0, 0);
    GrDevSetFogHeight(dev, 0, 0);
    const uint32_t clear = middle();
    ASSERT_EQ(clear, 0xFFFFFFu);
    // Depth fog from 10 to 60: the quad at 50 is four fifths red, so green
    // and blue keep a fifth of 255 (51).
    GrDevSetFog(dev, &red, 10.0f, 60.0f);
    const uint32_t fogged = middle();
    EXPECT_EQ((fogged >> 16) & 0xFF, 255u) << std::hex << fogged;
    EXPECT_NEAR(double((fogged >> 8) & 0xFF), 51.0, 3.0) << std::hex << fogged;
    EXPECT_NEAR(double(fogged & 0xFF), 51.0, 3.0) << std::hex << fogged;
    // Fog off: the colour before any fog, not a trace of the haze.
    GrDevSetFog(dev, &none, 0, 0);
    EXPECT_EQ(middle(), clear) << std::hex << clear;
    // The height band on top of the fog, then both off again.
    GrDevSetFog(dev, &red, 10.0f, 60.0f);
    GrDevSetFogHeight(dev, -100.0f, 100.0f);
    EXPECT_NE(middle(), clear);
    GrDevSetFog(dev, &none, 0, 0);
    GrDevSetFogHeight(dev, 0, 0);
    EXPECT_EQ(middle(), clear) << std::hex << clear;

    for (HHandle h : {HHandle(model), HHandle(m), HHandle(g)}) HandleClose(h);
    GrDx9TestShutdown(dev);
}

}  // namespace
