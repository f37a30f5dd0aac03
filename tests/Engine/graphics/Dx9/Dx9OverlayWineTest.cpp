// The shared overlay tests (GrDxOverlayWineTests.h) over the Direct3D 9 back end.

#include "Dx9Rec.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/DxCommon/GrDxOverlayWineTests.h"

namespace {

struct Dx9OverlayBackEnd {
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
};

INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxOverlayWineTest, Dx9OverlayBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxOverlayTest, Dx9OverlayBackEnd);

}  // namespace
