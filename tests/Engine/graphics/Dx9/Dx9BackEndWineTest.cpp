// The suites both back ends share (GrDxWineTests.h, GrDxOverlayWineTests.h,
// GrDxBackEndTests.h) over the Direct3D 9 back end.

#include "Dx9BackEnd.h"
#include "Engine/graphics/Dx9/Dx9Overlay.h"
#include "Engine/graphics/DxCommon/GrDxBackEndTests.h"
#include "Engine/graphics/DxCommon/GrDxOverlayWineTests.h"
#include "Engine/graphics/DxCommon/GrDxWineTests.h"

namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxOverlayWineTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxOverlayTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxWineTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxDdiTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxBindTest, Dx9BackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx9, GrDxWindowClassTest, Dx9BackEnd);

}  // namespace
