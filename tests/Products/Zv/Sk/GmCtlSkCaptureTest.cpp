// The skill capture flash: its fade, colour, growth and spin over the
// recording back end's engine.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/graphics/GrTestUtil.h"
#include "Products/Zv/Sk/GmCtlSkCapture.h"

namespace {

class GmCtlSkCaptureTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        state.model = GmCtlSkCaptureBuildModel();
        ASSERT_NE(state.model, nullptr);
    }
    void TearDown() override {
        HandleClose(state.model);
        GrTest::TearDown();
    }
    uint32_t Colour() const { return GrModelResolve(state.model)->parts[0].color; }
    const GrTransform& Slot(uint32_t k) const {
        return *GrModelGetSlotTransform(GrModelResolve(state.model), k);
    }
    // The uniform scale of a slot: the length of its first row.
    float Scale(uint32_t k) const {
        const float* r = Slot(k).rows[0];
        return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    }
    GmCtlSkCaptureState state{};
};

TEST(GmCtlSkCaptureFade, RisesOverTheFirstTenthAndFallsOverTheLast) {
    const float cases[][2] = {{0, 0},    {0.05f, 0.5f}, {0.1f, 1}, {0.5f, 1},
                              {0.9f, 1}, {0.95f, 0.5f}, {1, 0}};
    for (const auto& c : cases) EXPECT_NEAR(GmCtlSkCaptureFade(c[0]), c[1], 1e-5) << c[0];
}

TEST_F(GmCtlSkCaptureTest, AlphaFollowsTheFadeAsEveryColourByte) {
    // 0.15 s of 3 s: t = 0.05, a = 0.5, floor(127.5) = 127.
    EXPECT_FALSE(GmCtlSkCaptureAdvance(&state, 0.15f, 56, 56));
    EXPECT_EQ(Colour(), 0x7F7F7F7Fu);
    EXPECT_FALSE(GmCtlSkCaptureAdvance(&state, 1.0f, 56, 56));
    EXPECT_EQ(Colour(), 0xFFFFFFFFu);
}

TEST_F(GmCtlSkCaptureTest, SquaresGrowAndSpinAboutTheCentre) {
    // t = 0: squares 0 and 1 at (56 + 56) / 2 x 0.8 = 44.8, square 2 at 1.5 times that.
    GmCtlSkCaptureAdvance(&state, 0, 56, 56);
    EXPECT_NEAR(Scale(0), 44.8f, 1e-3);
    EXPECT_NEAR(Scale(2), 67.2f, 1e-3);
    EXPECT_NEAR(Slot(0).rows[0][3], 28.0f, 1e-4);
    EXPECT_NEAR(Slot(0).rows[1][3], 28.0f, 1e-4);
    // t = 0.25: squares 0 and 1 turn by pi/4 and -0.4712 radians: opposite ways.
    GmCtlSkCaptureAdvance(&state, 0.75f, 56, 56);
    EXPECT_LT(Slot(0).rows[0][1] * Slot(1).rows[0][1], 0.0f);
}

TEST_F(GmCtlSkCaptureTest, ALongStepDrawsTheLastStateAndEnds) {
    EXPECT_TRUE(GmCtlSkCaptureAdvance(&state, 3.5f, 40, 60));
    EXPECT_EQ(Colour(), 0u);
    // t = 1: every square at 0.75 of (40 + 60) / 2 x 0.8 = 30.
    for (uint32_t k = 0; k < 3; ++k) EXPECT_NEAR(Scale(k), 30.0f, 1e-3) << k;
    EXPECT_NEAR(Slot(2).rows[0][3], 20.0f, 1e-4);
    EXPECT_NEAR(Slot(2).rows[1][3], 30.0f, 1e-4);
}

}  // namespace
