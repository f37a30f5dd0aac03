// Model impostors on the real platform: an instance of the writer's
// 'imp-wine' model (an upright quad filling its extent box, radius 30 and
// top 80, with a green texture, tools/mdlbuild/animmodels.py) stands beyond
// its impostor distance and is drawn by the Direct3D 9 back end under the
// test display (Wine over Mesa) as its billboard, whose captured picture
// reads back green where the instance stands; with the full-LOD switch of
// the "-lodfull" start option the same instance is drawn as its model.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlInst.h"
#include "Engine/model/MdlSteps.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"

namespace {

constexpr uint32_t kSize = 32;

class MdlImpostorWineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_archive = GrDx9TestArchiveAttach();
        GrDx9TestInit(true);
        ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&m_dev, kSize, kSize));
        GrDevSetDefault(m_dev);
        ASSERT_NO_FATAL_FAILURE(MdlDx9StoreModel(0x4301, "imp-wine"));
        // Its texture: a 4 x 4 uncompressed 32-bit TGA, all green.
        std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 32, 0x28};
        for (int i = 0; i < 16; ++i) tga.insert(tga.end(), {0x00, 0xFF, 0x00, 0xFF});
        ASSERT_NO_FATAL_FAILURE(GrDx9TestFileStore(0x4302, 0, tga));
        MdlImpostorInitialize();
    }
    void TearDown() override {
        if (m_model) HandleClose(m_model);
        if (m_dev) GrDevEndFrame(m_dev);
        MdlImpostorShutdown();
        ModelShutdown();
        MdlTexShutdown();
        ModelFileCacheShutdown();
        GrDx9TestShutdown(m_dev, true);
        GrDx9TestArchiveDetach(m_archive);
    }
    // The eye 5000 units along -y from the instance at the origin, level
    // with the middle of its quad (z -40, up is -z), looking along +y; the
    // view is +-200 wide at depth 10000, so +-100 at the instance: the quad
    // (60 x 80) covers 30% x 40% of the frame around its middle, pixels
    // 11..20 across and 10..21 down of 32.
    // Frames of 20 ms of the model clock (update, draw, read back) until
    // the draw list holds the wanted graphics model alone and something
    // covers the middle pixel of the blue frame, or two seconds have passed; the last frame's
    // pixels and whether the list held it.
    bool Draw(HGrModel (*wanted)(HModel), std::vector<uint32_t>* pixels) {
        const Vector3 eye = {0, -5000, -40}, target = {0, 0, -40}, up = {0, 0, -1};
        const float rect[4] = {-200, -200, 200, 200};
        const GrColor none = 0;
        GrDevSetFog(m_dev, &none, 0, 0);
        GrDevSetFogHeight(m_dev, 0, 0);
        pixels->assign(kSize * kSize, 0x12345678u);
        bool listed = false;
        for (int frame = 0; frame < 100; ++frame) {
            GrTransIdentity(GR_STACK_PROJECTION);
            GrTransPerspective(GR_STACK_PROJECTION, rect, 10000.0f);
            GrTransIdentity(GR_STACK_VIEW);
            GrTransLookAt(GR_STACK_VIEW, &eye, &target, &up);
            ModelViewChanged(eye.x, eye.y, eye.z, 0, 1, 0);
            ModelAdvanceTime(0.02f);
            Array<HGrModel> list;
            ModelUpdate(m_model, &list, 0.02f, 0);
            GrModelListSetCamera(list.Count(), list.Data());
            *pixels = GrDx9TestClearDrawRead(m_dev, 0xFF0000FFu, kSize, kSize, [&] {
                GrDevDrawModels(m_dev, list.Count(), list.Data(), 0);
            });
            listed = list.Count() == 1 && list[0] == wanted(m_model);
            if (listed && ((*pixels)[16 * kSize + 16] & 0xFFFFFFu) != 0x0000FFu) break;
            Sleep(20);
        }
        for (uint32_t& p : *pixels) p &= 0xFFFFFF;
        return listed;
    }
    static HGrModel Billboard(HModel h) {
        const ModelInstance* inst = MDL_RESOLVE(h);
        return inst->impostor ? MdlImpostorGetModel(inst->impostor) : nullptr;
    }
    static HGrModel OwnModel(HModel h) { return MDL_RESOLVE(h)->grModel; }
    // Where the instance stands (the middle of the quad) the frame holds
    // the colour drawn over the blue it was cleared to; the corners, far
    // outside the quad and the billboard, stay blue.
    static void ExpectCovered(const std::vector<uint32_t>& px, uint32_t colour) {
        for (auto [x, y] : {std::pair{16u, 16u}, {13u, 12u}, {18u, 19u}})
            EXPECT_EQ(px[y * kSize + x], colour) << x << "," << y;
        for (auto [x, y] : {std::pair{1u, 1u}, {30u, 1u}, {1u, 30u}, {30u, 30u}})
            EXPECT_EQ(px[y * kSize + x], 0x0000FFu) << x << "," << y;
    }

    HArchive m_archive = nullptr;
    HGrDevice m_dev = nullptr;
    HModel m_model = nullptr;
};

TEST_F(MdlImpostorWineTest, BeyondItsDistanceAnInstanceIsDrawnAsItsImpostorUnlessLodIsFull) {
    ASSERT_EQ(MdlImpostorIsEnabled(), 1u);
    char16_t name[4];
    FileMakeName(0x4301, name);
    // Impostors allowed: the model's distance is max(2 x 30, 80) x 5.208 x
    // 1.303, about 543, raised to the least distance 3000; it stands 5000
    // away.
    const Vector3 at = {0, 0, 0};
    m_model = ModelCreate(name, &at, MDL_FLAG_FULL_DETAIL, nullptr);
    ASSERT_NE(m_model, nullptr);
    std::vector<uint32_t> px;
    const bool asImpostor = Draw(Billboard, &px);
    ASSERT_NE(MDL_RESOLVE(m_model)->flags & MDL_FLAG_IMPOSTOR, 0u);
    ASSERT_TRUE(asImpostor) << "not drawn as its impostor";
    // The billboard shows its region of the sheet: the captured green
    // where the instance stands.
    {
        SCOPED_TRACE("impostor");
        ExpectCovered(px, 0x00FF00u);
    }
    // "-lodfull": level of detail suspended for instances and meshes.
    ModelSuspendLod(1);
    ModelSuspendMeshLod(1);
    EXPECT_TRUE(Draw(OwnModel, &px)) << "not drawn as its model";
    {
        SCOPED_TRACE("full detail");
        ExpectCovered(px, 0x00FF00u);
    }
    ModelSuspendLod(0);
    ModelSuspendMeshLod(0);
}

}  // namespace
