/*
 * Tests lightning effects, in which sources fire bolts at targets over time and the bolts are
 * drawn as ribbons. The fixture builds an effect through the handle calls, and the tests read or
 * overwrite its fields through GrLightningResolve. Targets and sources go in first, then
 * GrLightningUpdate runs the timers and fires bolts, and OutputVertices turns the live bolts into
 * vertices and indices. Which target is struck is random, so the generator is seeded again before
 * each test.
 */
#include "Engine/graphics/GrLightning.h"

#include <cmath>
#include <set>

#include "Base/rtl/Random.h"
#include "Engine/graphics/GrMatrix.h"
#include "GrTestUtil.h"

namespace {

// A spread of zero keeps bolt ends exactly on the given positions, so coordinates can be compared
// for equality.
const float kNoRange[2] = {0, 0};

class GrLightningTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        RandomRand15Seed(1);
    }
    void TearDown() override {
        for (HGrLightning l : m_effects) HandleClose(l);
        GrTest::TearDown();
    }
    // Both limits of the life range are equal, so the life of a bolt is known rather than drawn. A
    // refused effect comes back null and is not kept for closing.
    HGrLightning Make(float life = 1, uint32_t segments = 4, float shapeRate = 0) {
        const float lives[2] = {life, life};
        HGrLightning l = GrLightningCreate(0, lives, shapeRate, segments, 0, 10, 1, 0.2f, 0);
        if (l) m_effects.push_back(l);
        return l;
    }
    // A failing ASSERT_TRUE leaves only this helper; the calling test goes on.
    void Target(HGrLightning l, float x, float y, float z) {
        const float p[3] = {x, y, z};
        ASSERT_TRUE(GrLightningAddTarget(l, GR_LIGHTNING_DISC, kNoRange, p));
    }
    // Returns the new source's index, 0 for the first, or -1 when it is refused. Bit n of the mask
    // allows target n.
    int32_t Source(HGrLightning l, float period, uint32_t targets) {
        const float p[3] = {0, 0, 0};
        return GrLightningAddSource(l, GR_LIGHTNING_BALL, period, kNoRange, p, targets);
    }
    std::vector<HGrLightning> m_effects;
};

TEST_F(GrLightningTest, SourceFiresOncePerPeriod) {
    // Period 0.1 s, seven updates of 0.05 s (0.35 s): from a timer of 0 the
    // source fires when the timer passes 0.1 (at 0.15, 0.25, 0.35): 3 bolts;
    // from 0.099: at 0.149, 0.249, 0.349 and once more: 4.
    for (float start : {0.0f, 0.099f}) {
        HGrLightning l = Make();
        Target(l, 0, 0, 10);
        ASSERT_EQ(Source(l, 0.1f, 1), 0);
        // The timer is overwritten so that the first shot falls at a known moment.
        GrLightningResolve(l)->sources[0].timer = start;
        for (int k = 0; k < 7; ++k) GrLightningUpdate(l, 1, 0.05f, 1);
        // Bolts live 1 s and only 0.35 s pass, so none has expired and the live count equals the
        // number fired.
        EXPECT_EQ(GrLightningResolve(l)->bolts.Count(), start == 0 ? 3u : 4u);
    }
    // A period of 0 becomes 0.01 s.
    HGrLightning l = Make();
    Source(l, 0, 1);
    EXPECT_EQ(GrLightningResolve(l)->sources[0].period, 0.01f);
}

TEST_F(GrLightningTest, FiresOnlyAtTargetsBothAllowedAndEnabled) {
    // A life of 10 s outlasts the 3.05 s simulated here, so the live count can stand for the
    // number fired.
    HGrLightning l = Make(10);
    Target(l, 0, 0, 10);
    Target(l, 10, 0, 0);
    Target(l, 0, 10, 0);
    Source(l, 0.1f, 0x1);  // may strike target 0 only
    GrLightningResolve(l)->sources[0].timer = 0;
    for (int k = 0; k < 10; ++k) GrLightningUpdate(l, 1, 0.15f, 0x7);
    // Refers to the array inside the effect, so later counts are seen without resolving again.
    const Array<GrLightningBolt>& bolts = GrLightningResolve(l)->bolts;
    ASSERT_GT(bolts.Count(), 5u);
    for (const GrLightningBolt& b : bolts) EXPECT_EQ(b.target, 0u);
    // The ball spread of range 0 starts the bolt at the source exactly.
    EXPECT_EQ(bolts[0].start.x, 0.0f);
    EXPECT_EQ(bolts[0].end.z, 10.0f);

    // No target enabled, or none shared with the source's mask: nothing
    // fires, but the timer runs.
    uint32_t before = bolts.Count();
    float timer = GrLightningResolve(l)->sources[0].timer;
    EXPECT_EQ(GrLightningUpdate(l, 1, 0.05f, 0), 1u);
    // The timer wraps at the period: 0.08 + 0.05 = 0.13 would leave 0.03.
    EXPECT_NEAR(GrLightningResolve(l)->sources[0].timer, std::fmod(timer + 0.05f, 0.1f), 1e-5f);
    // 0x6 enables targets 1 and 2 while the source allows 0x1, and 0x6 & 0x1 is 0.
    for (int k = 0; k < 10; ++k) GrLightningUpdate(l, 1, 0.15f, 0x6);
    EXPECT_EQ(bolts.Count(), before);
}

TEST_F(GrLightningTest, ThirtyTwoTargetsCanAllBeStruckAndNoMore) {
    HGrLightning l = Make(0.5f);
    for (int k = 0; k < 32; ++k) Target(l, static_cast<float>(k), 0, 10);
    const float p[3] = {0, 0, 0};
    EXPECT_FALSE(GrLightningAddTarget(l, GR_LIGHTNING_DISC, kNoRange, p));
    EXPECT_EQ(GrLightningResolve(l)->targetBits, 0xFFFFFFFFu);
    Source(l, 0.01f, 0xFFFFFFFFu);
    std::set<uint32_t> struck;
    // About 4000 strikes over 32 targets make some 125 each if evenly spread, so a missing one
    // points to a target that cannot be chosen. The set collects across updates because a life of
    // 0.5 s is shorter than the 1 s step.
    for (int k = 0; k < 40; ++k) {
        GrLightningUpdate(l, 1, 1.0f, 0xFFFFFFFFu);  // about 100 bolts each
        for (const GrLightningBolt& b : GrLightningResolve(l)->bolts) struck.insert(b.target);
    }
    EXPECT_EQ(struck.size(), 32u);
}

TEST_F(GrLightningTest, MovingEndsDragsLiveBolts) {
    HGrLightning l = Make(10);
    Target(l, 0, 0, 10);
    Source(l, 0.1f, 1);
    GrLightningResolve(l)->sources[0].timer = 0;
    // From 0 the timer passes 0.1 once within 0.15 s, which gives the single bolt used below.
    GrLightningUpdate(l, 1, 0.15f, 1);
    const Array<GrLightningBolt>& bolts = GrLightningResolve(l)->bolts;
    ASSERT_EQ(bolts.Count(), 1u);
    const float moved[3] = {5, 0, 10}, src[3] = {0, 3, 0};
    ASSERT_TRUE(GrLightningSetTarget(l, 0, GR_LIGHTNING_DISC, kNoRange, moved));
    ASSERT_TRUE(GrLightningSetSource(l, 0, GR_LIGHTNING_BALL, 0.1f, kNoRange, src, 1));
    EXPECT_EQ(bolts[0].end.x, 5.0f);
    EXPECT_EQ(bolts[0].start.y, 3.0f);
    // Only index 0 was added, so both setters refuse index 1.
    EXPECT_FALSE(GrLightningSetTarget(l, 1, GR_LIGHTNING_DISC, kNoRange, moved));
    EXPECT_FALSE(GrLightningSetSource(l, 1, GR_LIGHTNING_BALL, 0.1f, kNoRange, src, 1));
}

TEST_F(GrLightningTest, OutputsARibbonAndSurvivesAZeroLengthBolt) {
    HGrLightning l = Make(10, 2);
    Target(l, 0, 0, 9);
    Target(l, 0, 0, 0);  // on the source: a bolt of length 0
    Source(l, 0.1f, 0x3);
    GrLightning* g = GrLightningResolve(l);
    g->sources[0].timer = 0;
    // Updates go on until four bolts exist, with ten updates as the limit, to give both targets a
    // chance to be struck.
    for (int k = 0; k < 10 && g->bolts.Count() < 4; ++k) GrLightningUpdate(l, 1, 0.15f, 0x3);
    ASSERT_GE(g->bolts.Count(), 2u);
    bool zeroLength = false;
    for (const GrLightningBolt& b : g->bolts) zeroLength |= b.target == 1;
    // Without a bolt at target 1 the finite checks below would not cover length 0.
    ASSERT_TRUE(zeroLength);
    uint32_t nv = g->GetVertexCount(), ni = g->GetIndexCount();
    // Two segments take a tip at each end and two vertex pairs between: 1 + 2 x 2 + 1 = 6. Four
    // triangles join them, hence 12 indices.
    ASSERT_EQ(nv, 6u * g->bolts.Count());
    ASSERT_EQ(ni, 12u * g->bolts.Count());
    // OutputVertices fills raw memory, so the order and sizes of these fields must match the
    // vertex it writes.
    struct V {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    std::vector<V> out(nv);
    std::vector<uint16_t> idx(ni);
    GrTransform identity;
    GrMatrixIdentity(&identity);
    GrCamera camera;
    camera.view = identity;
    camera.view.rows[0][3] = 5;  // the eye at (-5, 0, 0)
    // Starts at 1 so that the 0 expected afterwards must come from the call.
    uint32_t pre = 1;
    g->OutputVertices(nv, out.data(), 265, ni, idx.data(), &identity, &camera, &pre, 0);
    EXPECT_EQ(pre, 0u);
    for (const V& v : out) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        EXPECT_TRUE(std::isfinite(v.u));
    }
    // Per bolt: (0, 2, 1), (1, 2, 3), (2, 4, 3), (3, 4, 5) for two segments.
    const uint16_t expect[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(idx[k], expect[k]);
    for (uint32_t b = 0; b < g->bolts.Count(); ++b) {
        const GrLightningBolt& bolt = g->bolts[b];
        // A bolt of length 0 has no direction, so no side offset is predicted for it.
        if (bolt.target != 0) continue;
        // A vertical bolt is straight (A = B = 0): its points lie on the
        // z axis offset only sideways by the half width (side is along y for
        // an eye on the x axis).
        for (uint32_t k = 1; k < 5; ++k) {
            EXPECT_NEAR(out[6 * b + k].x, 0.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(out[6 * b + k].y), 1.0f, 0.01f);
        }
        // Vertices 0 and 5 are the tips, without a sideways pair; the last one must end on the
        // target.
        EXPECT_EQ(out[6 * b].v, 0.5f);
        EXPECT_EQ(out[6 * b + 5].z, 9.0f);
    }
}

TEST_F(GrLightningTest, RefusesBadRecords) {
    // life is in order, so the three calls that use it each spoil something else: the segment
    // count, the texture length or the rate.
    const float life[2] = {1, 2}, swapped[2] = {2, 1};
    EXPECT_EQ(GrLightningCreate(0, swapped, 0, 4, 0, 10, 1, 0.2f, 0), nullptr);
    EXPECT_EQ(GrLightningCreate(0, life, 0, 0, 0, 10, 1, 0.2f, 0), nullptr);  // no segments
    EXPECT_EQ(GrLightningCreate(0, life, 0, 4, 0, 0, 1, 0.2f, 0), nullptr);   // texture length
    EXPECT_EQ(GrLightningCreate(0, life, NAN, 4, 0, 10, 1, 0.2f, 0), nullptr);
    HGrLightning l = Make();
    const float p[3] = {0, 0, 0};
    EXPECT_EQ(GrLightningAddSource(l, 3, 0.1f, kNoRange, p, 1), -1);
    EXPECT_EQ(GrLightningAddSource(l, 0, 0.1f, swapped, p, 1), -1);
    EXPECT_FALSE(GrLightningAddTarget(l, 3, kNoRange, p));
    EXPECT_FALSE(GrLightningAddTarget(l, 0, swapped, p));
    const float t = 0;
    const uint8_t c[4] = {0, 0, 0, 0};
    // Zero keys are refused although both pointers are valid.
    EXPECT_FALSE(GrLightningSetColorKeys(l, 0, &t, c));
    // Refused calls must leave nothing behind in either list.
    EXPECT_EQ(GrLightningResolve(l)->sources.Count(), 0u);
    EXPECT_EQ(GrLightningResolve(l)->targetList.Count(), 0u);
}

}  // namespace
