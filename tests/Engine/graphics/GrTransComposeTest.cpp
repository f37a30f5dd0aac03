#include <cmath>

#include "GrTestUtil.h"

namespace {

using GrTransComposeTest = GrTest;

Vector3 Through(uint32_t stack, Vector3 p, uint32_t inverse = 0) {
    GrTransTransformPoints(stack, inverse, 1, &p);
    return p;
}

void ExpectPoint(const Vector3& got, float x, float y, float z) {
    EXPECT_NEAR(got.x, x, 1e-4f);
    EXPECT_NEAR(got.y, y, 1e-4f);
    EXPECT_NEAR(got.z, z, 1e-4f);
}

TEST_F(GrTransComposeTest, ComposePopAppliesWhatWasBuiltAfterThePushedLevel) {
    // Pushed level L = translation {1, 2, 3}; above it S = scale 2. The
    // result is S x L: (1, 1, 1) -> (2, 3, 4) -> (4, 6, 8). (L x S would
    // give (3, 4, 5).)
    const Vector3 offset = {1, 2, 3};
    for (uint32_t stack : {uint32_t(GR_STACK_WORLD), uint32_t(GR_STACK_PROJECTION)}) {
        GrTransIdentity(stack);
        GrTransTranslate(stack, &offset);
        const uint32_t marks = GrTransGetMarkCount(stack);
        const uint32_t pushedDepth = GrTransGetDepth(stack);
        GrTransPush(stack);
        GrTransIdentity(stack);
        GrTransScale(stack, 2.0f);
        GrTransComposePop(stack);
        EXPECT_EQ(GrTransGetMarkCount(stack), marks) << stack;
        EXPECT_EQ(GrTransGetDepth(stack), pushedDepth + 1) << stack;
        ExpectPoint(Through(stack, {1, 1, 1}), 4, 6, 8);
        // The inverse that the projection stack keeps follows.
        if (stack == GR_STACK_PROJECTION) ExpectPoint(Through(stack, {4, 6, 8}, 1), 1, 1, 1);
        GrTransIdentity(stack);
    }
}

TEST_F(GrTransComposeTest, ClearRotationKeepsTranslationAndTheAxisLengthsInMode2) {
    // M = T{5, 6, 7} x R(z, 90 degrees) x S{2, 3, 4}: its axes are R's images
    // of {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, of lengths 2, 3, 4.
    const Vector3 t = {5, 6, 7}, z = {0, 0, 1}, s = {2, 3, 4};
    struct Case {
        uint32_t mode;
        float x, y, z;  // the image of (1, 1, 1)
    } cases[] = {{2, 7, 9, 11}, {0, 6, 7, 8}};
    for (const Case& c : cases) {
        GrTransIdentity(GR_STACK_WORLD);
        GrTransTranslate(GR_STACK_WORLD, &t);
        GrTransRotate(GR_STACK_WORLD, &z, 3.14159265f / 2);
        GrTransScale3(GR_STACK_WORLD, &s);
        const Vector3 before = Through(GR_STACK_WORLD, {1, 1, 1});
        // Cleared on a fresh level above a push: the pushed level stays.
        GrTransPush(GR_STACK_WORLD);
        GrTransClearRotation(GR_STACK_WORLD, c.mode);
        ExpectPoint(Through(GR_STACK_WORLD, {1, 1, 1}), c.x, c.y, c.z);
        GrTransPop(GR_STACK_WORLD, 1);
        ExpectPoint(Through(GR_STACK_WORLD, {1, 1, 1}), before.x, before.y, before.z);
    }
    GrTransIdentity(GR_STACK_WORLD);
}

}  // namespace
