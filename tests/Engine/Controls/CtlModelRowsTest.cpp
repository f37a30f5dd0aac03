// The controls' model transforms land in the engine model's slots as the
// rows given, and leave the transform stacks as they were.

#include "Engine/Controls/CtlModelRows.h"

#include <gtest/gtest.h>

#include <array>

#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTrans.h"

namespace {

class ModelRowsTest : public testing::Test {
protected:
    void SetUp() override {
        const float rect[4] = {0, 1, 1, 0};
        m_material = GrMatCreateSolidColorPlain(std::array<uint8_t, 4>{1, 2, 3, 255}.data());
        m_model = GrBuildRectModel(rect, 1, 0, m_material);
        ASSERT_NE(m_model, nullptr);
    }
    void TearDown() override {
        HandleCloseSafe(m_model);
        HandleCloseSafe(m_material);
    }
    HGrMaterial m_material = nullptr;
    HGrModel m_model = nullptr;
};

// A quarter turn about z and a translation: rigid, as the model view uses.
constexpr float kRows[12] = {0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7};

TEST_F(ModelRowsTest, WorldAndTextureSlotsHoldTheRows) {
    // Tops that are not identity: the rows replace them, not multiply them.
    const Vector3 shift{9, 9, 9};
    GrTransPush(GR_STACK_WORLD);
    GrTransTranslate(GR_STACK_WORLD, &shift);
    GrTransPush(GR_STACK_TEXTURE);
    GrTransTranslate(GR_STACK_TEXTURE, &shift);
    const GrTransform world = *GrTransGetTop(GR_STACK_WORLD);
    const GrTransform texture = *GrTransGetTop(GR_STACK_TEXTURE);
    CtlModelSetWorld(m_model, kRows);
    const GrTransform* t = GrModelGetSlotTransform(GrModelResolve(m_model), 0);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(t->rows[i / 4][i % 4], kRows[i]) << i;
    CtlModelSetTexTransform(m_model, 1, kRows);
    const GrModel* m = GrModelResolve(m_model);
    ASSERT_EQ(m->texTransforms.Count(), 2u);
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(m->texTransforms[1].rows[i / 4][i % 4], kRows[i]) << i;
    for (uint32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(GrTransGetTop(GR_STACK_WORLD)->rows[i / 4][i % 4], world.rows[i / 4][i % 4]);
        EXPECT_EQ(GrTransGetTop(GR_STACK_TEXTURE)->rows[i / 4][i % 4], texture.rows[i / 4][i % 4]);
    }
    GrTransPop(GR_STACK_WORLD, 1);
    GrTransPop(GR_STACK_TEXTURE, 1);
}

TEST(ModelRows, TranslationIsIdentityWithTheOffsetInTheLastColumn) {
    float rows[12];
    CtlRowsTranslation(rows, 3, -4, 0.5f);
    const float expected[12] = {1, 0, 0, 3, 0, 1, 0, -4, 0, 0, 1, 0.5f};
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(rows[i], expected[i]) << i;
}

}  // namespace
