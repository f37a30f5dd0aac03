// The model and camera queries the device back ends make through the
// callback table: part planes, palettes, world matrices, bump and texture
// transforms. Expected matrices are worked out by hand in the comments.

#include <gtest/gtest.h>

#include <vector>

#include "Base/rtl/Handle.h"
#include "Engine/graphics/GrModel.h"
#include "GrMatTestMaterial.h"
#include "GrTestUtil.h"

namespace {

constexpr uint32_t kGrModelDdiNone = 0xFFFFFFFFu;

// Rows {x, y, z, translation}: a quarter turn about z, moved by (3, 4, 6).
const float kA[3][4] = {{0, -1, 0, 3}, {1, 0, 0, 4}, {0, 0, 1, 6}};
// A shear with its own translation (7, 8, 0).
const float kB[3][4] = {{2, 3, 0, 7}, {5, -1, 0, 8}, {0, 0, 1, 0}};

class GrModelDdiTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        GrMatInternInit();
        GrModelInit();
        Create();
    }
    void TearDown() override {
        for (HHandle h : m_handles) HandleClose(h);
        m_handles.clear();
        GrModelShutdown();
        GrMatInternShutdown();
        GrTest::TearDown();
    }
    // One part of two single-bone groups (bones 0 and 1).
    HGrModel TwoBoneModel() {
        uint8_t v[32] = {};
        ByteStore32(v + 12, 0);
        ByteStore32(v + 28, 1);
        const uint32_t counts[2] = {1, 1}, bones[2] = {0, 1};
        HGrGeoset g = GrGeosetCreateEx(2, 0x3, v, 0, nullptr, 2, counts, 2, bones, 0);
        HGrMaterial m = GrTestMaterial(1, 1);
        HGrModel model = GrModelCreate(1, &g, &m, nullptr, nullptr);
        m_handles.push_back(model);
        m_handles.push_back(g);
        m_handles.push_back(m);
        return model;
    }
    static void Load(uint32_t stack, const float rows[3][4]) {
        GrTransIdentity(stack);
        GrTransMultiply(stack, rows[0], rows[1], rows[2]);
    }
    static uint32_t IdOf(HGrModel model) { return GrModelResolve(model)->Id(); }
    static void ExpectMatrix(const float* got, const std::vector<float>& want) {
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "element " << i;
    }
    std::vector<HHandle> m_handles;
};

TEST_F(GrModelDdiTest, PartWorldAndPaletteFollowTheSlots) {
    HGrModel model = TwoBoneModel();
    Load(GR_STACK_WORLD, kA);
    GrModelSetTransform(model, 0);
    Load(GR_STACK_WORLD, kB);
    GrModelSetTransform(model, 1);

    // Reached through the engine's table, as a back end does.
    const DdiCallbacks& cb = GrDdiCallbackTable();
    ASSERT_NE(cb.modelGetTransforms, nullptr);
    uint32_t count = 0;
    const float(*m)[16] = nullptr;
    cb.modelGetTransforms(IdOf(model), 0, &count, &m);
    ASSERT_EQ(count, 2u);
    // Row-vector form: row c is {rows[0][c], rows[1][c], rows[2][c], c == 3}.
    ExpectMatrix(m[0], {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 4, 6, 1});
    ExpectMatrix(m[1], {2, 5, 0, 0, 3, -1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1});

    // Slot 40 counts the part's transforms; the palette itself is the model
    // module's answer that the back ends fetch directly.
    ASSERT_NE(cb.modelGetTransformCount, nullptr);
    uint32_t transforms = 0;
    cb.modelGetTransformCount(IdOf(model), 0, &transforms);
    EXPECT_EQ(transforms, 2u);
    const GrTransform* palette = nullptr;
    DdiModelGetPartPalette(IdOf(model), 0, &palette);
    ASSERT_NE(palette, nullptr);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(palette[0].rows[r][c], kA[r][c]);
            EXPECT_FLOAT_EQ(palette[1].rows[r][c], kB[r][c]);
        }

    // A changed slot shows in the next answer.
    Load(GR_STACK_WORLD, kB);
    GrModelSetTransform(model, 0);
    cb.modelGetTransforms(IdOf(model), 0, &count, &m);
    ExpectMatrix(m[0], {2, 5, 0, 0, 3, -1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1});
}

TEST_F(GrModelDdiTest, TransformCountAndRowFormFollowTheSlots) {
    HGrModel model = TwoBoneModel();
    Load(GR_STACK_WORLD, kB);
    GrModelSetTransform(model, 0);
    Load(GR_STACK_WORLD, kA);
    GrModelSetTransform(model, 1);
    uint32_t count = 0;
    DdiModelGetTransformCount(IdOf(model), 0, &count);
    EXPECT_EQ(count, 2u);
    // The 3x4 form is the transforms' rows as they are: {kB, kA}.
    const float(*rows)[12] = nullptr;
    count = 0;
    DdiModelGetTransforms3x4(IdOf(model), 0, &count, &rows);
    ASSERT_EQ(count, 2u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            EXPECT_FLOAT_EQ(rows[0][r * 4 + c], kB[r][c]);
            EXPECT_FLOAT_EQ(rows[1][r * 4 + c], kA[r][c]);
        }
}

TEST_F(GrModelDdiTest, DepthPlaneIsCarriedIntoEachPartMatrix) {
    // View rows: right (0.8, 0, -0.6), up (0, 1, 0), forward (0.6, 0, 0.8), depth offset -5.
    const float view[3][4] = {{0.8f, 0, -0.6f, 0}, {0, 1, 0, 0}, {0.6f, 0, 0.8f, -5}};
    const float rect[4] = {-10, -10, 10, 10};
    GrTransIdentity(GR_STACK_PROJECTION);
    GrTransPerspective(GR_STACK_PROJECTION, rect, 100.0f);
    Load(GR_STACK_VIEW, view);
    HGrModel model = TwoBoneModel();
    Load(GR_STACK_WORLD, kA);
    GrModelSetTransform(model, 0);
    Load(GR_STACK_WORLD, kB);
    GrModelSetTransform(model, 1);
    GrModelSetCamera(model);
    const uint32_t camera = GrModelResolve(model)->camera->Id();

    const float(*p)[4] = nullptr;
    GrDdiCallbackTable().cameraGetDepthRows(camera, IdOf(model), 0, &p);
    // Through kA, forward n = (0.6, 0, 0.8): (n.col0, n.col1, n.col2, n.T - 5)
    // = (0, -0.6, 0.8, 1.8 + 4.8 - 5 = 1.6). Check: local (1, 2, 3) is world
    // (1, 5, 9), depth 0.6 + 7.2 - 5 = 2.8 = -1.2 + 2.4 + 1.6.
    const float want0[4] = {0, -0.6f, 0.8f, 1.6f};
    // Through kB: (1.2, 1.8, 0.8, 4.2 - 5 = -0.8).
    const float want1[4] = {1.2f, 1.8f, 0.8f, -0.8f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p[0][k], want0[k], 1e-5) << k;
        EXPECT_NEAR(p[1][k], want1[k], 1e-5) << k;
    }
}

TEST_F(GrModelDdiTest, BumpMatricesReduceTheAuxiliarySlots) {
    HGrModel model = TwoBoneModel();
    const float c[3][4] = {{0.5f, -0.25f, 0, 1}, {0.125f, 0.75f, 0, 2}, {0, 0, 1, 0}};
    Load(GR_STACK_SPARE, c);
    GrModelSetAuxTransform(model, 0);
    Load(GR_STACK_SPARE, kB);
    GrModelSetAuxTransform(model, 1);

    const DdiCallbacks& cb = GrDdiCallbackTable();
    const float(*b)[4] = nullptr;
    const uint32_t first[2] = {0x100, 0x101};
    cb.modelGetStageTransforms(IdOf(model), 2, first, &b);
    // {row0.x, row1.x, row0.y, row1.y}; the word's upper bits do not choose the slot.
    const float wantC[4] = {0.5f, 0.125f, -0.25f, 0.75f}, wantB[4] = {2, 5, 3, -1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(b[0][k], wantC[k]);
        EXPECT_FLOAT_EQ(b[1][k], wantB[k]);
    }
    // A stage without a source keeps what the last call left.
    const uint32_t second[2] = {0x101, kGrModelDdiNone};
    cb.modelGetStageTransforms(IdOf(model), 2, second, &b);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(b[0][k], wantB[k]);
        EXPECT_FLOAT_EQ(b[1][k], wantB[k]);
    }
    const uint32_t beyond[1] = {2};
    EXPECT_DEATH(cb.modelGetStageTransforms(IdOf(model), 1, beyond, &b), "transform slot");
}

TEST_F(GrModelDdiTest, TextureTransformsInFullAndTwoCoordinateForm) {
    HGrModel model = TwoBoneModel();
    Load(GR_STACK_TEXTURE, kB);
    GrModelSetTexTransform(model, 1);

    const DdiCallbacks& cb = GrDdiCallbackTable();
    const float(*m)[16] = nullptr;
    const uint32_t sources[3] = {0x201, kGrModelDdiNone, 1};
    const uint32_t flags[3] = {1, 0, 0};
    cb.modelGetTextureTransforms(IdOf(model), 3, sources, flags, &m);
    // Full: u' = 2u + 3v + 7, v' = 5u - v + 8 as a row-vector 4x4.
    ExpectMatrix(m[0], {2, 5, 0, 0, 3, -1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1});
    // (u, v, 1) form: the translation row comes third, with 1 for the w term.
    ExpectMatrix(m[2], {2, 5, 0, 0, 3, -1, 0, 0, 7, 8, 1, 0, 0, 0, 0, 1});
    // (u, v, 1) = (1, 2, 1) gives (2 + 6 + 7, 5 - 2 + 8) = (15, 11).
    EXPECT_FLOAT_EQ(1 * m[2][0] + 2 * m[2][4] + 1 * m[2][8], 15.0f);
    EXPECT_FLOAT_EQ(1 * m[2][1] + 2 * m[2][5] + 1 * m[2][9], 11.0f);

    // Stage 1 stays untouched across calls; slot 0 exists (zero-filled) but 2 does not.
    const uint32_t again[2] = {kGrModelDdiNone, kGrModelDdiNone};
    cb.modelGetTextureTransforms(IdOf(model), 2, again, flags, &m);
    ExpectMatrix(m[0], {2, 5, 0, 0, 3, -1, 0, 0, 0, 0, 1, 0, 7, 8, 0, 1});
    const uint32_t beyond[1] = {2};
    EXPECT_DEATH(cb.modelGetTextureTransforms(IdOf(model), 1, beyond, flags, &m), "transform slot");
}

TEST_F(GrModelDdiTest, ReleasedModelIdIsFatal) {
    HGrModel model = TwoBoneModel();
    const uint32_t id = IdOf(model);
    HGrModel keep = TwoBoneModel();  // keeps the id table as large
    ASSERT_NE(keep, nullptr);
    HandleClose(model);
    m_handles.erase(m_handles.begin());
    const GrTransform* palette = nullptr;
    EXPECT_DEATH(DdiModelGetPartPalette(id, 0, &palette), "Dereferenced id object");
    uint32_t count = 0;
    const float(*m)[16] = nullptr;
    EXPECT_DEATH(GrDdiCallbackTable().modelGetTransforms(id, 0, &count, &m),
                 "Dereferenced id object");
}

}  // namespace
