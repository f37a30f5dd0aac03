#include "Engine/graphics/GrLight.h"

#include <cmath>
#include <vector>

#include "GrTestUtil.h"

namespace {

const uint8_t kRed[3] = {0, 0, 255};  // blue, green, red
const uint8_t kGrey[3] = {128, 128, 128};

struct SentLight {
    uint32_t slot, type;
    float color[3], color2[3], vector[3], range0, range1;
};

class GrLightTest : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        Create();
        m_device = GrDevGetDefaultId();
        Volume({-1, -1, -1}, {1, 1, 1});
    }
    void TearDown() override {
        for (HHandle h : m_handles) HandleClose(h);
        GrTest::TearDown();
    }
    HGrLight Keep(HHandle h) {
        m_handles.push_back(h);
        return h;
    }
    HGrLight Directional(const uint8_t* color = kGrey) {
        return Keep(GrLightCreate(GR_LIGHT_DIRECTIONAL, color, 1.0f));
    }
    HGrLight Point(float x, float y, float z, float range0, float range1,
                   HGrLightZone zone = nullptr) {
        HGrLight l = Keep(zone ? GrLightCreateInZone(zone, GR_LIGHT_POINT, kGrey, 1.0f)
                               : GrLightCreate(GR_LIGHT_POINT, kGrey, 1.0f));
        const float p[3] = {x, y, z};
        GrLightSetPosition(l, p, 0);
        GrLightSetRange(l, range0, range1);
        return l;
    }
    void Volume(Vector3 lo, Vector3 hi) { GrBoundFromBox(&m_bound, &lo, &hi); }
    bool Gather(CRefObject* zone = nullptr, CRefObject* second = nullptr,
                uint32_t includePoint = 1) {
        m_mask = 0xDEADBEEFu;
        return GrLightGather(m_device, zone, second, &m_bound, includePoint, &m_mask, &m_batch);
    }
    // The lights sent since the last call (the queue is submitted first).
    std::vector<SentLight> Sent() {
        Rec().records.clear();
        GrDevEndScene(nullptr);
        std::vector<SentLight> out;
        for (const RecRecord& r : Rec().records) {
            if (r.opcode != DDI_OP_LIGHT) continue;
            EXPECT_EQ(r.bytes.size(), 60u);
            EXPECT_EQ(Word(r, 0), 60u);
            SentLight s{Word(r, 8), Word(r, 12), {}, {}, {}, FWord(r, 52), FWord(r, 56)};
            for (uint32_t i = 0; i < 3; ++i) {
                s.color[i] = FWord(r, 16 + 4 * i);
                s.color2[i] = FWord(r, 28 + 4 * i);
                s.vector[i] = FWord(r, 40 + 4 * i);
            }
            out.push_back(s);
        }
        return out;
    }
    // The zone object behind a handle, as models hold it.
    static CRefObject* Zone(HGrLightZone z) { return HandleGet(z, HANDLE_KEY_GRLIGHTZONE); }

    uint32_t m_device = 0;
    GrBoundingVolume m_bound{};
    uint32_t m_mask = 0;
    uint32_t m_batch = 0;
    std::vector<HHandle> m_handles;
};

TEST_F(GrLightTest, ALightIsSentOnceWhenItTakesASlot) {
    HGrLight l = Directional(kRed);
    const float dir[3] = {0, 0, 2};
    GrLightSetDirection(l, dir, 0);
    ASSERT_TRUE(Gather());
    EXPECT_EQ(m_mask, 0x1u);
    EXPECT_EQ(m_batch, 0x1u);
    std::vector<SentLight> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slot, 0u);
    EXPECT_EQ(sent[0].type, 0u);
    // 255 x 1 / 255 = 1 in the red (third) float.
    EXPECT_FLOAT_EQ(sent[0].color[0], 0.0f);
    EXPECT_FLOAT_EQ(sent[0].color[1], 0.0f);
    EXPECT_FLOAT_EQ(sent[0].color[2], 1.0f);
    for (float c : sent[0].color2) EXPECT_EQ(c, 0.0f);
    // (0, 0, 2) normalised; the table root is within 0.4%.
    EXPECT_NEAR(sent[0].vector[2], 1.0f, 0.004f);
    EXPECT_TRUE(std::isinf(sent[0].range0) && std::isinf(sent[0].range1));

    // Used again in the same scene: nothing more is sent.
    m_batch = 0;
    ASSERT_TRUE(Gather());
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(m_mask, 0x1u);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);  // the new scene sent it again, in its old slot
    EXPECT_EQ(sent[0].slot, 0u);
}

TEST_F(GrLightTest, ChangedSettingsAreSentAgainUnchangedOnesAreNot) {
    HGrLight l = Point(1, 2, 3, INFINITY, 5);
    ASSERT_TRUE(Gather());
    const float same[3] = {1, 2, 3};
    GrLightSetPosition(l, same, 0);
    GrLightSetRange(l, INFINITY, 5);
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(Sent().size(), 1u);

    // 128 x 0.5 / 255 and 64 x 2 / 255 in the second colour.
    const uint8_t c2[3] = {64, 64, 64};
    ASSERT_TRUE(Gather());
    GrLightSetColor(l, kGrey, 0.5f);
    GrLightSetAmbient(l, c2, 2.0f);
    m_batch = 0;
    ASSERT_TRUE(Gather());
    std::vector<SentLight> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].type, 1u);
    EXPECT_FLOAT_EQ(sent[1].color[0], 128 * 0.5f / 255);
    EXPECT_FLOAT_EQ(sent[1].color2[1], 64 * 2.0f / 255);
    EXPECT_EQ(sent[1].vector[1], 2.0f);
    EXPECT_EQ(sent[1].range1, 5.0f);

    // A position through the world transform: translated by (10, 0, 0).
    GrTransform t{};
    t.rows[0][0] = t.rows[1][1] = t.rows[2][2] = 1;
    t.rows[0][3] = 10;
    GrTransPush(2);
    GrTransLoad(2, &t);
    GrLightSetPosition(l, same, 1);
    GrTransPop(2, 1);
    m_batch = 0;
    ASSERT_TRUE(Gather());
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].vector[0], 11.0f);
}

TEST_F(GrLightTest, DirectionsTurnWithTheWorldRotationOnly) {
    HGrLight l = Directional();
    // A quarter turn about z with a translation, which a direction ignores:
    // rows (0, -1, 0 | 5), (1, 0, 0 | 5), (0, 0, 1 | 5) take x to y.
    GrTransform t{};
    t.rows[0][1] = -1;
    t.rows[1][0] = 1;
    t.rows[2][2] = 1;
    t.rows[0][3] = t.rows[1][3] = t.rows[2][3] = 5;
    GrTransPush(2);
    GrTransLoad(2, &t);
    const float x[3] = {3, 0, 0};
    GrLightSetDirection(l, x, 1);
    GrTransPop(2, 1);
    ASSERT_TRUE(Gather());
    std::vector<SentLight> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].vector[0], 0.0f, 1e-6f);
    EXPECT_NEAR(sent[0].vector[1], 1.0f, 0.004f);
    EXPECT_NEAR(sent[0].vector[2], 0.0f, 1e-6f);
    // The same direction again still sends the light anew.
    ASSERT_TRUE(Gather());
    GrLightSetDirection(l, x, 0);
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(GrLightTest, TheThirtyThirdLightFailsItsGather) {
    for (uint32_t i = 0; i < 33; ++i) Directional();
    EXPECT_FALSE(Gather());
    EXPECT_EQ(m_mask, 0xFFFFFFFFu);
    EXPECT_EQ(m_batch, 0xFFFFFFFFu);
    std::vector<SentLight> sent = Sent();
    ASSERT_EQ(sent.size(), 32u);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(sent[i].slot, i);
}

TEST_F(GrLightTest, ANewLightRecyclesTheLeastRecentlyUsedSlotOutsideTheBatch) {
    HGrLightZone full = Keep(GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE));
    HGrLightZone one = Keep(GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE));
    HGrLightZone other = Keep(GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE));
    for (uint32_t i = 0; i < 32; ++i) Keep(GrLightCreateInZone(full, 0, kGrey, 1));
    HGrLight c = Keep(GrLightCreateInZone(one, 0, kGrey, 1));
    Keep(GrLightCreateInZone(other, 0, kGrey, 1));
    ASSERT_TRUE(Gather(Zone(full)));  // slots 0..31, used in that order
    Sent();
    // Slot 0 is the least recently used but belongs to the batch: slot 1.
    m_batch = 0x1;
    ASSERT_TRUE(Gather(Zone(full)));  // every slot owned again this scene
    m_batch = 0x1;
    ASSERT_TRUE(Gather(Zone(one)));
    EXPECT_EQ(m_mask, 0x2u);
    // A changed light gives its slot back to the front of the list: without
    // that the next new light would take slot 2.
    GrLightSetColor(c, kRed, 1);
    m_batch = 0;
    ASSERT_TRUE(Gather(Zone(other)));
    EXPECT_EQ(m_mask, 0x2u);
    std::vector<SentLight> sent = Sent();
    ASSERT_EQ(sent.size(), 34u);  // the new scene resent the 32, then c and one more
    EXPECT_EQ(sent[32].slot, 1u);
    EXPECT_EQ(sent[33].slot, 1u);
}

TEST_F(GrLightTest, DisabledLightsAreNotGatheredUntilEnabled) {
    HGrLight l = Directional();
    GrLightDisable(l);
    ASSERT_TRUE(Gather());
    EXPECT_EQ(m_mask, 0u);
    EXPECT_TRUE(Sent().empty());
    GrLightEnable(l);
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(m_mask, 0x1u);
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(GrLightTest, PointLightsReachPartsByTheirBoxes) {
    // The part's box is -1..1. Box edges that only touch do not count.
    struct Case {
        float x, range0, range1;
        uint32_t includePoint;
        bool lit;
    } cases[] = {
        {100, INFINITY, 1, 1, true},   // infinite range0: every part of the zone
        {100, INFINITY, 1, 0, false},  // point lights not wanted
        {2.5f, 10, 2, 1, true},        // 0.5..4.5 overlaps -1..1
        {3, 10, 2, 1, false},          // 1..5 only touches
        {4, 10, 2, 1, false},
    };
    for (const Case& c : cases) {
        HGrLight l = Point(c.x, 0, 0, c.range0, c.range1);
        m_batch = 0;
        ASSERT_TRUE(Gather(nullptr, nullptr, c.includePoint));
        EXPECT_EQ(m_mask != 0, c.lit) << c.x << " " << c.range1;
        Sent();
        m_handles.pop_back();
        HandleClose(l);
    }
}

TEST_F(GrLightTest, ZonesCombineWithTheDefaultZoneUnlessExclusive) {
    HGrLight sun = Directional();
    HGrLightZone open = Keep(GrLightZoneCreate(0));
    HGrLightZone closed = Keep(GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE));
    HGrLightZone extra = Keep(GrLightZoneCreate(0));
    Point(0, 0, 0, INFINITY, 1, open);
    Point(0, 0, 0, INFINITY, 1, closed);
    Point(0, 0, 0, INFINITY, 1, extra);
    (void)sun;

    ASSERT_TRUE(Gather(Zone(open)));
    EXPECT_EQ(__builtin_popcount(m_mask), 2);  // its light and the sun
    Sent();
    m_batch = 0;
    ASSERT_TRUE(Gather(Zone(closed)));
    EXPECT_EQ(__builtin_popcount(m_mask), 1);
    Sent();
    // The second zone is gathered first, then the model's, then the default.
    m_batch = 0;
    ASSERT_TRUE(Gather(Zone(open), Zone(extra)));
    EXPECT_EQ(__builtin_popcount(m_mask), 3);
    Sent();
    // Without a model zone the current one stands in.
    GrLightZoneSelect(closed);
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(__builtin_popcount(m_mask), 1);
    GrLightZoneSelectDefault();
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(__builtin_popcount(m_mask), 1);  // the sun alone
}

TEST_F(GrLightTest, GridZonesFindOnlyNearbyFiniteRangeLights) {
    HGrLightZone z = Keep(GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE));
    HGrLight nearLight = Point(2.5f, 0, 0, 10, 2, z);
    Point(900, 900, 0, 10, 2, z);               // far away in the grid
    Point(900, 900, 0, INFINITY, INFINITY, z);  // infinite reach stays in the list
    const float bounds[4] = {0 - 192, 0 - 192, 1536, 1536};
    GrLightZoneSetGrid(z, bounds, 2);  // cells of 192
    ASSERT_TRUE(Gather(Zone(z)));
    EXPECT_EQ(__builtin_popcount(m_mask), 2);
    Sent();
    // Moving the near light away leaves the infinite one.
    const float away[3] = {600, 600, 0};
    GrLightSetPosition(nearLight, away, 0);
    m_batch = 0;
    ASSERT_TRUE(Gather(Zone(z)));
    EXPECT_EQ(__builtin_popcount(m_mask), 1);
    Sent();
    // Without point lights only directional ones count.
    m_batch = 0;
    ASSERT_TRUE(Gather(Zone(z), nullptr, 0));
    EXPECT_EQ(m_mask, 0u);

    // A copy of the zone has the same lights, grid included.
    CRefObject* copy = GrLightZoneCopy(Zone(z));
    m_batch = 0;
    Volume({599, 599, -1}, {601, 601, 1});
    ASSERT_TRUE(Gather(copy));
    EXPECT_EQ(__builtin_popcount(m_mask), 2);
    EXPECT_EQ(Sent().size(), 2u);  // the copies are lights of their own
    copy->Release();
}

TEST_F(GrLightTest, AClosedLightGivesUpItsSlot) {
    HGrLight a = Directional();
    ASSERT_TRUE(Gather());
    Sent();
    m_handles.clear();
    HandleClose(a);
    // A new light, possibly at the same address, is sent on first use.
    Directional();
    m_batch = 0;
    ASSERT_TRUE(Gather());
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(GrLightTest, TheFrameCounterTakesTheLargestGather) {
    Directional();
    Directional();
    Directional();
    ASSERT_TRUE(Gather());
    m_batch = 0;
    ASSERT_TRUE(Gather(nullptr, nullptr, 0));
    GrDevEndFrame(nullptr);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERF_LAST_FRAME), 3u);
    GrDevEndFrame(nullptr);
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERF_LAST_FRAME), 0u);
}

}  // namespace
