// The path map's debug view on the real Direct3D 9 device (Wine over Mesa):
// a ground plane of one 100-unit box, its walls in magenta seen from the
// side 1000 units away, read back; hidden again, nothing is drawn.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"
#include "Engine/graphics/GrDx9TestDevice_win.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"

namespace {

constexpr uint32_t kSize = 32;

TEST(PathDebugWineTest, TheWallsOfTheGroundShowInTheirColour) {
    HArchive archive = GrDx9TestArchiveAttach();
    GrDx9TestInit();
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    const float origin[2] = {0, 0};
    static const uint32_t guid[4] = {1, 2, 3, 4};
    PathContext* ctx = PathCreate(guid, 1, origin);
    ASSERT_NE(ctx, nullptr);
    std::vector<Trapezoid> t(1);
    t[0].leftPortal = t[0].rightPortal = PATH_NO_PORTAL;
    t[0].topLeftX = t[0].bottomLeftX = -50;
    t[0].topRightX = t[0].bottomRightX = 50;
    t[0].topY = -50;
    t[0].bottomY = 50;
    PathMap m{};
    m.trapezoidCount = 1;
    m.trapezoids = t.data();
    ctx->data->maps.Append(m);
    PathDebugShow(ctx, 1, 0xFFFF00FFu);

    // From (0, -1000, 0) toward the box, the view +-200 wide at depth 2000:
    // the near wall (x -50..50, z -100..100) at 950 units spans the middle
    // columns 16 -+ 8.4 and every row; the columns at the sides stay clear.
    const float rect[4] = {-200, -200, 200, 200};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 2000.0f);
    GrTransIdentity(GR_STACK_VIEW);
    const Vector3 eye{0, -1000, 0}, target{0, 0, 0}, up{0, 0, -1};
    GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
    auto draw = [&] {
        Array<HHandle> models;
        PathDebugGetModels(ctx, &models);
        GrModelListSetCamera(models.Count(), models.Data());
        return GrDx9TestDrawRead(dev, models.Count(), models.Data(), kSize, kSize);
    };
    std::vector<uint32_t> px = draw();
    ASSERT_EQ(px.size(), size_t{kSize} * kSize);
    for (uint32_t y : {2u, 16u, 29u}) {
        EXPECT_EQ(px[y * kSize + 16] & 0xFFFFFFu, 0xFF00FFu) << y;
        EXPECT_EQ(px[y * kSize + 2] & 0xFFFFFFu, 0u) << y;
        EXPECT_EQ(px[y * kSize + 29] & 0xFFFFFFu, 0u) << y;
    }
    PathDebugShow(ctx, 0, 0);
    px = draw();
    EXPECT_EQ(px[16 * kSize + 16] & 0xFFFFFFu, 0u) << "hidden";

    PathDestroy(ctx);
    GrDx9TestShutdown(dev);
    GrDx9TestArchiveDetach(archive);
}

}  // namespace
