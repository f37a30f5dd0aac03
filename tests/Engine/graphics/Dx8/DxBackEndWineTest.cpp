// The shared device and overlay tests (GrDxWineTests.h, GrDxOverlayWineTests.h) over the
// Direct3D 8 back end.

#include "DxRec.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/DxCommon/GrDxOverlayWineTests.h"
#include "Engine/graphics/DxCommon/GrDxWineTests.h"

namespace {

struct DxBackEnd {
    using Fixture = DxTest;
    using Device = DxDevice;
    static constexpr const char* kName = "Direct3D 8";
    static constexpr uint32_t kModeWindowed = DX_MODE_WINDOWED;
    static constexpr uint32_t kModeFullscreen = DX_MODE_FULLSCREEN;
    static constexpr uint32_t kSetWidth = DX_SET_WIDTH;
    static constexpr uint32_t kSetHeight = DX_SET_HEIGHT;
    static constexpr uint32_t kSetBits = DX_SET_BITS;
    static void SetHooks(const DxHooks* hooks) { DxSetHooks(hooks); }
    static Device* GetDevice(uint32_t id) { return DxDdiGetDevice(id); }
    // A hardware device: the flag every adapter carries and the hardware one.
    static void ExpectAdapter(uint32_t flags, uint32_t) {
        EXPECT_NE(flags & DX_CAP_ALWAYS_80, 0u);
        EXPECT_NE(flags & DX_CAP_HAL, 0u);
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxOverlayWineTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxOverlayTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxWineTest, DxBackEnd);

}  // namespace
