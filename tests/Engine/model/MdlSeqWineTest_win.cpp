// Sequences on the real platform: an instance of the writer's 'wine-seq'
// model (a quad on one bone, tools/mdlbuild/animmodels.py) plays its two
// sequences with a cross-fade between them; at chosen model-clock times the
// Direct3D 9 back end draws it under the test display (Wine over Mesa) and
// the pixels read back show the quad where the key tracks put the bone.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/graphics/Dx8/DxDdi.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMatIntern.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlSeq.h"
#include "Engine/model/MdlTex.h"
#include "Engine/model/Model.h"
#include "MdlDx9Fixture_win.h"
#include "MdlTestFixture.h"

namespace {

constexpr uint32_t kSize = 32;

// The sequences on a back end's device; the camera stands `back` units
// behind the origin and the instance as far further away, so the quad keeps
// its depth of 20 in front of the camera.
void pSequencesMoveTheQuad(const GrBackEnds* backEnds, float back) {
    HArchive archive = GrDx9TestArchiveAttach();
    const FileId id = 0x4101;
    ASSERT_NO_FATAL_FAILURE(MdlDx9StoreModel(id, "wine-seq"));

    if (backEnds)
        GrDxTestInit(backEnds);
    else
        GrDx9TestInit(false);
    HGrDevice dev = nullptr;
    ASSERT_NO_FATAL_FAILURE(GrDx9TestDeviceCreate(&dev, kSize, kSize));

    // The instance at depth 20 in front of a camera at the origin looking
    // along +z; the view is ±10 wide at depth 100, so ±2 at the quad's
    // depth: x on screen is 16 + 8 x. Drawn at once (creation flag 0x20), in
    // plain white rather than its missing texture. The skinned quad is drawn
    // with the depth test and depth writes on; only the culling is off
    // (material flag 0x80), as the quad's winding turns its back to the
    // camera.
    char16_t name[4];
    FileMakeName(id, name);
    const Vector3 at = {0, 0, 20 + back};
    HModel h = ModelCreate(name, &at, MDL_FLAG_NO_IMPOSTOR | MDL_FLAG_TEX_TESTED, nullptr);
    ASSERT_TRUE(ModelIsReady(h));
    const uint8_t white[4] = {255, 255, 255, 255};
    HGrMaterial material = GrMatCreateSolidColor(white, 0x80, 0);
    GrModelSetPartMaterial(MDL_RESOLVE(h)->grModel, 0, material);

    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    GrTransIdentity(GR_STACK_VIEW);
    const Vector3 toCamera = {0, 0, -back};
    GrTransTranslate(GR_STACK_VIEW, &toCamera);
    GrTransIdentity(GR_STACK_WORLD);

    std::vector<uint32_t> pixels(kSize * kSize);
    auto draw = [&](float seconds) {
        ModelAdvanceTime(seconds);
        Array<HGrModel> list;
        ModelUpdate(h, &list, seconds, MDL_UPDATE_NO_VIEW);
        EXPECT_EQ(list.Count(), 1u);
        GrModelListSetCamera(list.Count(), list.Data());
        pixels = GrDx9TestDrawRead(dev, list.Count(), list.Data(), kSize, kSize);
    };
    auto lit = [&](uint32_t x, uint32_t y) { return (pixels[y * kSize + x] & 0xFFFFFFu) != 0; };
    // The quad spans x in [left, right] pixels on the middle row; pixels a
    // pixel and a half inside are lit, those a pixel and a half outside dark.
    auto expectSpan = [&](float left, float right) {
        EXPECT_TRUE(lit(static_cast<uint32_t>(left + 1.5f), 16)) << left;
        EXPECT_TRUE(lit(static_cast<uint32_t>(right - 1.5f), 16)) << right;
        if (left >= 2.0f) {
            EXPECT_FALSE(lit(static_cast<uint32_t>(left - 1.5f), 16)) << left;
        }
        if (right <= 30.0f) {
            EXPECT_FALSE(lit(static_cast<uint32_t>(right + 1.5f), 16)) << right;
        }
    };

    // Sequence 1 at 25000 ticks: the bone at x = -1 + 2 x 0.25 = -0.5, the
    // quad from -1.5 to 0.5, pixels 4 to 20.
    ModelSetSequenceById(h, 1, MDL_PLAY_CUT);
    draw(0.25f);
    expectSpan(4.0f, 20.0f);
    // 0.5 s later: x = 0.5, pixels 12 to 28.
    draw(0.5f);
    expectSpan(12.0f, 28.0f);

    // Into sequence 2 with a fade. 0.1 s in, sequence 2 at 210000 puts the
    // bone at (0, -0.8), sequence 1 at 85000 at (0.7, 0), each with weight
    // 0.5: x = 0.35, pixels 10.8 to 26.8 (y = -0.4 keeps the middle row).
    ModelSetSequenceById(h, 2, 0);
    draw(0.1f);
    expectSpan(10.8f, 26.8f);
    // The fade over, 0.2 s later: sequence 2 alone at 230000, x = 0, y =
    // -0.4: pixels 8 to 24.
    draw(0.2f);
    expectSpan(8.0f, 24.0f);

    HandleClose(h);
    HandleClose(material);
    ModelShutdown();
    GrDx9TestShutdown(dev, false);
    ModelFileCacheShutdown();
    GrDx9TestArchiveDetach(archive);
}

TEST(MdlSeqWineTest, TwoSequencesAndTheirCrossFadeMoveTheQuadAsTheKeysSay) {
    pSequencesMoveTheQuad(nullptr, 0.0f);
}

// Direct3D 8 draws the animated quad through the view and the projection:
// with the camera moved 30 units back (and the instance with it) the quad
// shows where it shows on Direct3D 9.
TEST(MdlSeqWineTest, OnDirect3D8TheQuadShowsThroughAMovedCamera) {
    static const GrBackEnds kDx8 = {DxDdiExecute, nullptr};
    pSequencesMoveTheQuad(&kDx8, 30.0f);
}

}  // namespace
