// The suites both back ends share (GrDxWineTests.h, GrDxOverlayWineTests.h,
// GrDxBackEndTests.h) over the Direct3D 8 back end.

#include "DxBackEnd.h"
#include "Engine/graphics/Dx8/DxOverlay.h"
#include "Engine/graphics/DxCommon/GrDxBackEndTests.h"
#include "Engine/graphics/DxCommon/GrDxOverlayWineTests.h"
#include "Engine/graphics/DxCommon/GrDxWineTests.h"

namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxOverlayWineTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxOverlayTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxWineTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxDdiTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxBindTest, DxBackEnd);
INSTANTIATE_TYPED_TEST_SUITE_P(Dx8, GrDxWindowClassTest, DxBackEnd);

}  // namespace
