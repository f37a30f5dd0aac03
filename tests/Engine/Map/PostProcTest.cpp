// Screen post-processing: the followers, the fades and the blended outputs,
// the simple path with its fallback quad, and the render targets with their
// check on the recording back end.
#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Map/PostProc.h"
#include "Engine/graphics/GrMatConst.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTex2d.h"
#include "MapTestFixture.h"

namespace {

class PostProcTest : public MapTest {
protected:
    void TearDown() override {
        PostProcShutdown();
        GrMatConstShutdown();
        MapTest::TearDown();
    }
    const PostProcOutputs& Out() { return *PostProcGetOutputs(); }
};

TEST_F(PostProcTest, FollowerStepsAsACriticallyDampedSpring) {
    // Worked apart (Python): T = 1, x = 0 -> y = 1, dt = 0.1: omega 2, k 0.2,
    // d = 1 / 1.2213333; x = 0.0174672, v = 0.3275109; a second step:
    // x = 0.0614452, v = 0.5363170.
    PostProcSpring s;
    s.y[0] = 1.0f;
    s.y[1] = -2.0f;  // components step alike
    PostProcSpringStep(&s, 2, 0.1f);
    EXPECT_NEAR(s.x[0], 0.0174672f, 1e-6f);
    EXPECT_NEAR(s.v[0], 0.3275109f, 1e-6f);
    EXPECT_NEAR(s.x[1], -2.0f * 0.0174672f, 1e-6f);
    EXPECT_EQ(s.x[2], 0.0f);
    PostProcSpringStep(&s, 1, 0.1f);
    EXPECT_NEAR(s.x[0], 0.0614452f, 1e-6f);
    EXPECT_NEAR(s.v[0], 0.5363170f, 1e-6f);

    // A fade-in moves the master by two such steps per update.
    PostProcFadeIn(1.0f);
    PostProcUpdate(0.1f);
    EXPECT_NEAR(Out().master, 0.0614452f, 1e-6f);
}

TEST_F(PostProcTest, FadeOutOfNoTimeDropsEveryEffectOnTheNextUpdate) {
    PostProcSetBloomBase(0, 0.25f);
    PostProcSetBloom(0.8f);
    const uint8_t bgr[3] = {0, 0, 255};
    PostProcSetTint(bgr, 0.5f, 0.5f);
    PostProcSetZoom(0.3f, 1.1f);
    PostProcFadeIn(0.5f);
    for (int i = 0; i < 3; ++i) PostProcUpdate(0.1f);
    EXPECT_EQ(Out().heldMask, POSTPROC_BLOOM | POSTPROC_ZOOM | POSTPROC_TINT);
    EXPECT_GT(Out().bloom, 0.25f);
    EXPECT_EQ(Out().passMask, POSTPROC_BLOOM | POSTPROC_ZOOM | POSTPROC_TINT);

    PostProcFadeOut(0.0f);
    EXPECT_EQ(Out().master, 0.0f);
    PostProcUpdate(0.1f);
    const PostProcOutputs& o = Out();
    EXPECT_EQ(o.heldMask, 0u);
    EXPECT_EQ(o.bloom, 0.25f);  // the baseline alone
    EXPECT_EQ(o.zoom[0], 0.0f);
    EXPECT_EQ(o.zoom[1], 1.0f);
    EXPECT_EQ(o.tint[0], 0.0f);
    EXPECT_EQ(o.tint[1], 1.0f);
    EXPECT_EQ(o.tintColour[0], 1.0f);
    EXPECT_EQ(o.passMask, POSTPROC_BLOOM);  // the bloom base still asks for the pass
}

TEST_F(PostProcTest, FadeInOfNoTimeTakesTheTargetAtOnce) {
    PostProcFadeIn(0.0f);
    EXPECT_EQ(Out().master, 1.0f);
    // Not held: the zoom and the tint take their values at once, scaled by m = 1.
    PostProcSetZoom(0.5f, 1.2f);
    const uint8_t bgr[3] = {0, 128, 255};
    PostProcSetTint(bgr, 0.0f, 0.5f);
    PostProcSetDistortion(0.1f, 2.0f, 3.0f);
    PostProcUpdate(0.1f);
    const PostProcOutputs& o = Out();
    EXPECT_EQ(o.master, 1.0f);
    EXPECT_FLOAT_EQ(o.zoom[0], 0.5f);
    EXPECT_FLOAT_EQ(o.zoom[1], 1.2f);
    EXPECT_FLOAT_EQ(o.tint[1], 0.5f);
    EXPECT_NEAR(o.tintColour[0], 1.0f, 1e-6f);                // red 255 x 0.003921569
    EXPECT_NEAR(o.tintColour[1], 128 * 0.003921569f, 1e-6f);  // green
    EXPECT_EQ(o.tintColour[2], 0.0f);
    // Weight 0 with saturation below 0.98 still asks for the tint pass.
    EXPECT_EQ(o.passMask, POSTPROC_ZOOM | POSTPROC_TINT);
    // The distortion starts at amplitude 0 and phase 0, then the phase runs
    // at the speed: 3 x 0.1.
    EXPECT_NEAR(o.phase, 0.3f, 1e-6f);
}

TEST_F(PostProcTest, SimplePathDrawsTheFallbackQuadForTheBloom) {
    // The recording device lacks the capability bits: the manager stays on
    // the simple path, initialised all the same.
    PostProcInit();
    EXPECT_EQ(PostProcIsInitialised(), 1u);
    EXPECT_EQ(PostProcGetTarget(3), nullptr);
    struct Case {
        uint32_t screenBlend;
        float bloom;
        uint32_t grey;  // floor(bloom x (0.125 or 0.25) x 255 + 128), at most 255
    } cases[] = {{1, 0.5f, 143}, {0, 1.0f, 191}, {0, 4.0f, 255}, {0, 0.0f, 0}};
    for (const Case& c : cases) {
        PostProcSetBloomBase(c.screenBlend, c.bloom);
        PostProcUpdate(0.02f);
        Rec().records.clear();
        Array<HGrModel> scene, late;
        late.Append(nullptr);  // not drawn on the simple path
        const uint32_t colour = 0xFF102030u;
        PostProcRender(&scene, &late, 1, &colour);
        if (c.grey) {
            ASSERT_EQ(scene.Count(), 1u) << c.bloom;
            const uint32_t g = c.grey;
            EXPECT_EQ(GrModelResolve(scene[0])->parts[0].color, g << 24 | g << 16 | g << 8 | g);
        } else {
            EXPECT_EQ(scene.Count(), 0u);
        }
        const auto clear = RecOfOp(DDI_OP_CLEAR);
        ASSERT_EQ(clear.size(), 1u);
        EXPECT_EQ(Word(clear[0], 8), 3u);  // colour and depth
        EXPECT_EQ(Word(clear[0], 12), colour);
        EXPECT_TRUE(RecOfOp(DDI_OP_RENDER_TARGET).empty());
        GrDevEndFrame(nullptr);
    }
    PostProcShutdown();
    EXPECT_EQ(PostProcIsInitialised(), 0u);
}

class PostProcTargetTest : public PostProcTest {
protected:
    void SetUp() override {
        PostProcTest::SetUp();
        m_dev = m_devices[0];
        SetSize(64, 32);
        GrDevSelectMode(m_dev, GR_MODE_WINDOWED);
    }
    void SetSize(uint32_t w, uint32_t h) {
        GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, GR_SET_WIDTH, w);
        GrDevSetModeSetting(m_dev, GR_MODE_WINDOWED, GR_SET_HEIGHT, h);
    }
    static uint32_t Id(uint32_t target) { return GrTextureGetId(PostProcGetTarget(target)); }
    HGrDevice m_dev = nullptr;
};

TEST_F(PostProcTargetTest, TargetsAreMadeTestedAndResized) {
    const uint32_t resets = GrDevGetResetCount(m_dev);
    Rec().records.clear();
    PostProcPassesStartUp(0xEu);
    ASSERT_NE(PostProcGetTarget(1), nullptr);
    ASSERT_NE(PostProcGetTarget(3), nullptr);
    EXPECT_EQ(PostProcGetTarget(4), nullptr);          // never requested
    EXPECT_EQ(PostProcGetTarget(0), nullptr);          // the back buffer
    EXPECT_EQ(GrDevGetResetCount(m_dev), resets + 1);  // the other users rebuild
    // The test switches to 3, 1 and 2 as textures, then back.
    auto rt = RecOfOp(DDI_OP_RENDER_TARGET);
    ASSERT_EQ(rt.size(), 4u);
    EXPECT_EQ(Word(rt[0], 8), Id(3));
    EXPECT_EQ(Word(rt[1], 8), Id(1));
    EXPECT_EQ(Word(rt[2], 8), Id(2));
    EXPECT_EQ(Word(rt[0], 12), 0u);
    EXPECT_EQ(Word(rt[3], 8), 0xFFFFFFFFu);
    EXPECT_EQ(Word(rt[3], 12), 1u);

    // Nothing changed: ready at no cost.
    Rec().records.clear();
    EXPECT_EQ(PostProcTargetsReady(), 1u);
    EXPECT_TRUE(RecOfOp(DDI_OP_RENDER_TARGET).empty());
    // Another user's reset: the targets are only tested.
    HGrTexture three = PostProcGetTarget(3);
    GrDevSignalReset(m_dev);
    EXPECT_EQ(PostProcTargetsReady(), 1u);
    EXPECT_EQ(RecOfOp(DDI_OP_RENDER_TARGET).size(), 4u);
    EXPECT_EQ(PostProcGetTarget(3), three);
    // A new size resizes in place and raises the reset count.
    const uint32_t before = GrDevGetResetCount(m_dev);
    SetSize(128, 64);
    EXPECT_EQ(PostProcTargetsReady(), 1u);
    EXPECT_EQ(PostProcGetTarget(3), three);
    EXPECT_EQ(GrDevGetResetCount(m_dev), before + 1);
}

TEST_F(PostProcTargetTest, ZeroSizeIsNeverReadyAndNotAFailure) {
    SetSize(0, 32);
    PostProcPassesStartUp(0xEu);
    EXPECT_EQ(PostProcTargetsReady(), 0u);
    EXPECT_EQ(PostProcGetTarget(3), nullptr);
    SetSize(64, 32);
    EXPECT_EQ(PostProcTargetsReady(), 1u);
    EXPECT_NE(PostProcGetTarget(3), nullptr);
    PostProcPassesRelease();
    EXPECT_EQ(PostProcGetTarget(3), nullptr);
}

TEST_F(PostProcTargetTest, SceneIntoTheTargetAndTheBackBufferCopy) {
    PostProcPassesStartUp(0xEu);
    Rec().records.clear();
    PostProcClearTarget(3, 2, 0);
    PostProcDrawToTarget(3, 0, nullptr);
    PostProcCopy(0, 3);
    PostProcRestoreBackBuffer();
    std::vector<std::pair<uint32_t, uint32_t>> seen;  // opcode, word 8
    for (const RecRecord& r : Rec().records)
        if (r.opcode == DDI_OP_RENDER_TARGET || r.opcode == DDI_OP_CLEAR ||
            r.opcode == DDI_OP_COPY_BACK_BUFFER)
            seen.emplace_back(r.opcode, Word(r, 8));
    const std::vector<std::pair<uint32_t, uint32_t>> expect = {
        {DDI_OP_RENDER_TARGET, Id(3)},  // with depth: a scene goes there
        {DDI_OP_CLEAR, 2u},
        {DDI_OP_RENDER_TARGET, 0xFFFFFFFFu},
        {DDI_OP_COPY_BACK_BUFFER, Id(3)},
    };
    EXPECT_EQ(seen, expect);
    EXPECT_EQ(Word(RecOfOp(DDI_OP_RENDER_TARGET)[0], 12), 1u);
}

TEST(PostProcBlur, TapWeightsSumToOne) {
    float sum = 0.0f;
    for (float w : kPostProcBlurWeights) sum += w;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    // The taps sit between texel pairs: the bilinear reads of a wider kernel.
    for (float t : kPostProcBlurTaps) EXPECT_LE(std::fabs(t), 3.0f);
}

}  // namespace

TEST_F(PostProcTargetTest, QualifyingDeviceRunsTheBloomPasses) {
    // A device with the capability bits (0x10000 and 0x800 set, 0x80 clear)
    // and 64 MiB: the pass programs make valid materials and a bloom frame
    // draws the scene into target 3, downsamples it into target 1, blurs
    // between 1 and 2 four times and composites into the back buffer.
    Close(m_dev);
    Rec().config[1].caps = {{16, 0x11}, {17, 0x22}, {18, 0x10800}, {23, 64u << 20}};
    m_dev = Create();
    ASSERT_NE(m_dev, nullptr);
    SetSize(64, 32);
    GrDevSelectMode(m_dev, GR_MODE_WINDOWED);
    ASSERT_NE(GrDevGetSetting(m_dev, GR_SET_SHADER_QUALITY), 0u);
    PostProcInit();
    EXPECT_EQ(PostProcIsInitialised(), 1u);
    ASSERT_NE(PostProcGetTarget(3), nullptr);
    PostProcSetBloomBase(0, 0.5f);
    PostProcUpdate(0.02f);
    Rec().records.clear();
    Array<HGrModel> scene;
    const uint32_t colour = 0xFF000000u;
    PostProcRender(&scene, nullptr, 1, &colour);
    EXPECT_EQ(scene.Count(), 0u);  // no fallback quad
    std::vector<uint32_t> targets;
    for (const RecRecord& r : RecOfOp(DDI_OP_RENDER_TARGET)) targets.push_back(Word(r, 8));
    const uint32_t back = 0xFFFFFFFFu;
    const std::vector<uint32_t> expect = {Id(3), Id(1), Id(2), Id(1), Id(2), Id(1), back};
    EXPECT_EQ(targets, expect);
    // The composite is drawn after the last switch, into the back buffer.
    size_t last = 0, draws = 0;
    for (size_t k = 0; k < Rec().records.size(); ++k) {
        const uint32_t op = Rec().records[k].opcode;
        if (op == DDI_OP_RENDER_TARGET) last = k, draws = 0;
        if (op >= DDI_OP_DRAW_BATCH && op <= DDI_OP_DRAW_GEOSET && k > last) ++draws;
    }
    EXPECT_GT(draws, 0u);
    GrDevEndFrame(nullptr);
}
