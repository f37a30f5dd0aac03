// The shared device and overlay tests (GrDxWineTests.h, GrDxOverlayWineTests.h) over the
// Direct3D 9 back end.

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/DxCommon/GrDxOverlayWineTests.h"
#include "Engine/graphics/DxCommon/GrDxWineTests.h"

namespace {

struct Dx9BackEnd {
    using Fixture = Dx9Test;
    using Device = Dx9Device;
    static constexpr const char* kName = "Direct3D 9";
    static constexpr uint32_t kModeWindowed = DX9_MODE_WINDOWED;
    static constexpr uint32_t kModeFullscreen = DX9_MODE_FULLSCREEN;
    static constexpr uint32_t kSetWidth = DX9_SET_WIDTH;
    static constexpr uint32_t kSetHeight = DX9_SET_HEIGHT;
    static constexpr uint32_t kSetBits = DX9_SET_BITS;
    static void SetHooks(const Dx9Hooks* hooks) { Dx9SetHooks(hooks); }
    static Device* GetDevice(uint32_t id) { return Dx9DdiGetDevice(id); }
    // What makes the front end take this back end: vertex shaders, no
    // reference device; and the adapter's video memory.
    static void ExpectAdapter(uint32_t flags, uint32_t videoMemory) {
        EXPECT_NE(flags & DDI_ADAPTER_VERTEX_SHADERS, 0u);
        EXPECT_EQ(flags & DDI_ADAPTER_REFERENCE, 0u);
        EXPECT_NE(videoMemory, 0u);
    }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxOverlayWineTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxOverlayTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxWineTest, Dx9BackEnd);

}  // namespace
