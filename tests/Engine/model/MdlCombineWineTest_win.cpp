// A combined model on the real platform: a head and a body whose seam
// vertices lie a quarter unit apart are combined, drawn by the Direct3D 9
// back end under the test display (Wine over Mesa) and read back across the
// seam, where only the welding closes the gap.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrGeoset.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlCombine.h"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"

namespace {

constexpr uint32_t kSize = 32;

using MdlCombineWineTest = MdlArchiveTest;

TEST_F(MdlCombineWineTest, WeldedSeamIsDrawnWithoutAGap) {
    CMdlAnimData* base = nullptr;
    ModelFileLoad(PutModel(0x3000, "cmb-base").c_str(), nullptr, &base, nullptr);
    ASSERT_NE(base, nullptr);
    pMdlDataAddRef(base);
    CMdlGeomData* parts[2] = {};
    const char* fixtures[2] = {"cmb-head", "cmb-body-low"};
    for (uint32_t i = 0; i < 2; ++i) {
        ModelFileLoad(PutModel(0x3100 + i, fixtures[i]).c_str(), &parts[i], nullptr, nullptr);
        ASSERT_NE(parts[i], nullptr);
        pMdlDataAddRef(parts[i]);
    }

    // The device: Direct3D 9 through the engine's front end.
    GrDx9TestInit(false);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    CMdlGeomData* target = pCMdlGeomDataCreate(u"combined");
    pMdlDataAddRef(target);
    uint32_t masks[2] = {};
    const MdlReplacedTables replaced(base);
    ASSERT_EQ(MdlCombineModels(target, 2, parts, base, nullptr, masks), 1u);
    replaced.Free(base);
    ASSERT_EQ(target->meshCount, 1u);

    // The level-0 geoset with one white material; bones C and D are palette
    // slots 0 and 1, both placed like the model.
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrMaterial material = GrMatCreateSolidColor(white, 0x3E0, 0);
    HGrModel model = GrModelCreate(1, &target->meshGeosets[0], &material, nullptr, nullptr);
    ASSERT_NE(model, nullptr);

    // Camera at the origin looking along +z, the view ±10 wide at depth 100:
    // the model (x and y within ±1) at depth 20 spans pixels 8 to 24 each
    // way, 8 pixels a unit. The body's own top edge (y = -0.25) would leave
    // two rows next to the middle row uncovered.
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    const Vector3 at{0, 0, 20};
    GrTransTranslate(GR_STACK_WORLD, &at);
    GrModelSetTransform(model, 0);
    GrModelSetTransform(model, 1);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetCamera(model);

    const std::vector<uint32_t> pixels = GrDx9TestDrawRead(dev, model, kSize, kSize);
    auto pixel = [&](uint32_t x, uint32_t y) { return pixels[y * kSize + x] & 0xFFFFFFu; };
    // Every row from the head's top to the body's bottom, across the seam
    // (rows 13 to 19 hold the seam and both sides of it), is covered.
    for (uint32_t y = 9; y <= 22; ++y) {
        for (uint32_t x : {9u, 12u, 16u, 19u, 22u})
            EXPECT_EQ(pixel(x, y), 0xFFFFFFu) << x << "," << y;
    }
    // Outside the model: the view's corners and edges.
    for (auto [x, y] :
         {std::pair{1u, 1u}, {30u, 30u}, {16u, 2u}, {2u, 16u}, {29u, 16u}, {16u, 29u}})
        EXPECT_EQ(pixel(x, y), 0u) << x << "," << y;

    HandleClose(model);
    HandleClose(material);
    pMdlDataRelease(target, 1);
    GrDx9TestShutdown(dev, false);
    for (CMdlGeomData* p : parts) pMdlDataRelease(p, 1);
    pMdlDataRelease(base, 1);
}

}  // namespace
