#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Agent/Agent.h"
#include "Products/Zv/Av/AvApi.h"

namespace {

// A view standing as a cylinder of the given radius and height, with an
// optional filter penalty.
class CTestView : public CAvAgent {
public:
    CTestView(uint32_t agent, uint32_t type, float radius = 50.0f, float height = 200.0f,
              float penalty = 0.0f)
        : CAvAgent(agent, type), m_penalty(penalty) {
        extents[1][0] = radius;
        extents[1][1] = height;
    }
    uint32_t Collect(uint32_t, float, Array<HGrModel>*) override {
        AvAgentFade(this);
        return 0;
    }
    uint32_t MatchesFilter(uint32_t mask, float* penalty) override {
        *penalty = m_penalty;
        return (typeCode & mask) != 0 ? 1u : 0u;
    }
    float m_penalty;
};

void pAddAgent(uint32_t id, float x, float y, float dx = 1.0f, float dy = 0.0f, float vx = 0.0f,
               float vy = 0.0f) {
    AgAgentInfo info{};
    info.id = id;
    info.kind = AG_KIND_CHARACTER;
    info.position = {x, y, 0, 0};
    info.direction = {dx, dy};
    info.velocity = {vx, vy};
    ASSERT_EQ(AgWorldAddAgent(&info), 1u);
}

CTestView* pAddView(uint32_t id, float x, float y, uint32_t type = AV_TYPE_ITEM,
                    float penalty = 0.0f) {
    pAddAgent(id, x, y);
    auto* v = new CTestView(id, type, 50.0f, 200.0f, penalty);
    AvManagerRegister(v);
    return v;
}

void pSetDirection(uint32_t id, float dx, float dy) {
    AgPosition p{};
    AgAgentGetPosition(&p, id);
    AgVector2 v{0.0f, 0.0f}, d{dx, dy};
    ASSERT_EQ(AgAgentSetMotion(id, &p, &v, &d), 1u);
}

// Marks every view within the view range of the camera as visible.
void pCollect() {
    Array<HGrModel> list;
    uint32_t first = 0, count = 0;
    AvCollect(&list, &first, 0.016f, &count);
    EXPECT_EQ(count, 0u);
}

class AvViewTest : public testing::Test {
protected:
    void SetUp() override {
        AgWorldShutdown();
        AvInit();
        const Vector3 eye{0.0f, 0.0f, -100.0f}, at{1.0f, 0.0f, -100.0f};
        AvSetCamera(&eye, &at);
    }
    void TearDown() override {
        AvShutdown();
        AgWorldShutdown();
    }
};

TEST_F(AvViewTest, ViewsFollowTheAgentWorld) {
    pAddAgent(3, 100.0f, 200.0f, 1.0f, 0.0f, 40.0f, -20.0f);
    auto* v = new CTestView(3, AV_TYPE_ITEM);
    AvManagerRegister(v);
    EXPECT_EQ(v->position.x, 100.0f);
    EXPECT_EQ(v->velocity.x, 40.0f);
    // A frame of 0 changes nothing, not even the world's clock.
    const uint32_t clock = AgWorldGetTime();
    AvFrame(0.0f);
    EXPECT_EQ(AgWorldGetTime(), clock);
    // Half a second: 100 + 40 x 0.5, 200 - 20 x 0.5; the velocity is the mean
    // of the agent's and the view's (both 40 and -20 here).
    AvFrame(0.5f);
    EXPECT_EQ(AgWorldGetTime(), clock + 500);
    EXPECT_FLOAT_EQ(v->position.x, 120.0f);
    EXPECT_FLOAT_EQ(v->position.y, 190.0f);
    EXPECT_FLOAT_EQ(v->velocity.x, 40.0f);
    EXPECT_FLOAT_EQ(v->velocity.y, -20.0f);
    Vector3 out{};
    AvGetPosition(&out, 3);
    EXPECT_FLOAT_EQ(out.x, 120.0f);
}

TEST_F(AvViewTest, FadeWithTheCameraDistance) {
    // Camera at (0, 0, -100); views on the same height along x. The fade takes
    // round((d - 4750) x target x 0.004) off the target beyond 4750 and goes to
    // 0 beyond 5000: 4850 and 255 give 255 - 102 = 153; 4900 and 100 give
    // 100 - 60 = 40.
    const struct {
        float distance;
        uint8_t target;
        uint8_t alpha;
    } cases[] = {{4850.0f, 255, 153}, {4750.0f, 255, 255}, {1000.0f, 255, 255},
                 {4900.0f, 100, 40},  {5100.0f, 255, 0},   {1000.0f, 77, 77}};
    uint32_t id = 10;
    std::vector<CTestView*> views;
    for (const auto& c : cases) {
        CTestView* v = pAddView(id++, 0.0f, 0.0f);
        v->position = {c.distance, 0.0f, -100.0f};
        AvAgentSetAlphaTarget(v, c.target);
        views.push_back(v);
    }
    pCollect();
    for (size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->alpha, cases[i].alpha) << cases[i].distance;
}

TEST_F(AvViewTest, TurnAtTheDescribedRate) {
    CTestView* v = pAddView(4, 0.0f, 0.0f);
    ASSERT_FLOAT_EQ(v->facingAngle, 0.0f);
    // A quarter turn: rate = (pi / 2) x 6.3661976 = 10 rad/s, 0.05 s -> 0.5 rad.
    pSetDirection(4, 0.0f, 1.0f);
    AvFrame(0.05f);
    EXPECT_NEAR(v->facingAngle, 0.5f, 1e-4f);
    EXPECT_NEAR(v->facing.x, std::cos(0.5f), 1e-4f);
    EXPECT_TRUE(v->flags & AV_FLAG_TURN_POSITIVE);
    // Next: delta = 1.0707963, rate 6.8169 -> step 0.340845.
    AvFrame(0.05f);
    EXPECT_NEAR(v->facingAngle, 0.840845f, 1e-4f);
    // A small negative turn is driven at least at 5 rad/s: -0.1 -> 0.01 s x -5.
    pSetDirection(4, std::cos(0.740845f), std::sin(0.740845f));
    AvFrame(0.01f);
    EXPECT_NEAR(v->facingAngle, 0.790845f, 1e-4f);
    EXPECT_TRUE(v->flags & AV_FLAG_TURN_NEGATIVE);
    EXPECT_FALSE(v->flags & AV_FLAG_TURN_POSITIVE);
    // The step never passes the target: 0.05 rad at 5 rad/s for 1 s ends on it.
    AvFrame(1.0f);
    EXPECT_NEAR(v->facingAngle, 0.740845f, 1e-4f);
    // Below one degree the facing snaps and the flag stays for that frame only.
    pSetDirection(4, std::cos(0.75f), std::sin(0.75f));
    AvFrame(0.01f);
    EXPECT_FLOAT_EQ(v->facingAngle, std::atan2(std::sin(0.75f), std::cos(0.75f)));
    EXPECT_TRUE(v->flags & AV_FLAG_TURN_POSITIVE);
    AvFrame(0.01f);
    EXPECT_FALSE(v->flags & (AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE));
}

TEST_F(AvViewTest, HalfATurnTurnsPositively) {
    CTestView* v = pAddView(4, 0.0f, 0.0f);
    pSetDirection(4, -1.0f, 0.0f);  // delta = pi exactly
    AvFrame(0.01f);
    EXPECT_GT(v->facingAngle, 0.0f);
    EXPECT_TRUE(v->flags & AV_FLAG_TURN_POSITIVE);
}

// Ray from (0, 0, -100) along +x; views are cylinders of radius 50 and height
// 200 standing on z = 0, so the ray meets a view at x with t = x - 50.
struct PickCase {
    const char* what;
    float x[3];        // 0 = no view
    float penalty[3];  // added x 200 to the score
    uint32_t picked;   // agent 1..3, 0 none
};

TEST_F(AvViewTest, PickScoresAndTies) {
    const PickCase cases[] = {
        {"the nearer", {2000, 1000, 0}, {0, 0, 0}, 2},
        {"nearer than 500 ignored", {400, 1500, 0}, {0, 0, 0}, 2},
        {"equal scores: the later id", {1000, 1000, 0}, {0, 0, 0}, 2},
        {"penalty pushes back", {1000, 1100, 0}, {1, 0, 0}, 2},
        {"penalty within reach", {1000, 1300, 0}, {1, 0, 0}, 1},
        {"beyond the distance", {6000, 0, 0}, {0, 0, 0}, 0},
    };
    for (const PickCase& c : cases) {
        AvShutdown();
        AgWorldShutdown();
        AvInit();
        for (uint32_t i = 0; i < 3; ++i)
            if (c.x[i] != 0) pAddView(i + 1, c.x[i], 0.0f, AV_TYPE_ITEM, c.penalty[i]);
        // The camera at the ray's origin sees all of them but the far one.
        pCollect();
        const Vector3 o{0.0f, 0.0f, -100.0f}, u{1.0f, 0.0f, 0.0f};
        CAvAgent* got = AvManagerPickRay(AV_TYPE_ITEM, &o, &u, AV_VIEW_RANGE);
        EXPECT_EQ(got ? got->agentId : 0u, c.picked) << c.what;
    }
}

TEST_F(AvViewTest, PickHonoursTheFilterAndAVerticalRay) {
    pAddView(1, 1000.0f, 0.0f, AV_TYPE_GADGET);
    pAddView(2, 2000.0f, 0.0f, AV_TYPE_ITEM);
    pCollect();
    const Vector3 o{0.0f, 0.0f, -100.0f}, u{1.0f, 0.0f, 0.0f};
    CAvAgent* got = AvManagerPickRay(AV_TYPE_ITEM, &o, &u, AV_VIEW_RANGE);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->agentId, 2u);
    // A ray straight down onto a view picks nothing and does not stop.
    const Vector3 above{1000.0f, 0.0f, -1000.0f}, down{0.0f, 0.0f, 1.0f};
    EXPECT_EQ(AvManagerPickRay(AV_TYPE_GADGET, &above, &down, AV_VIEW_RANGE), nullptr);
}

TEST_F(AvViewTest, TargetCycleByDeviationAndDistance) {
    // The focus (a character) at the origin facing +x; targets are items.
    pAddView(1, 0.0f, 0.0f, AV_TYPE_CHAR);
    // Scores: A straight ahead at 1000 -> 1000; B at (0, 1000): a quarter turn
    // off, 1.5707963 x 3.1830988 = 5 + 1000 -> 1005; C at 4600 ahead is above
    // 4500 and never taken.
    pAddView(2, 1000.0f, 0.0f);
    pAddView(3, 0.0f, 1000.0f);
    pAddView(4, 4600.0f, 0.0f);
    // No focus view: nothing.
    EXPECT_EQ(AvTargetCycleNearest(AV_TYPE_ITEM), nullptr);
    AvSetFocusAgent(1);
    auto id = [](CAvAgent* v) { return v ? v->agentId : 0u; };
    EXPECT_EQ(id(AvTargetCycleNearest(AV_TYPE_ITEM)), 2u);
    EXPECT_EQ(id(AvTargetCycleNext(AV_TYPE_ITEM)), 3u);
    // All visited: the walk starts again from the head.
    EXPECT_EQ(id(AvTargetCycleNext(AV_TYPE_ITEM)), 2u);
    EXPECT_EQ(id(AvTargetCycleNext(AV_TYPE_ITEM)), 3u);
    EXPECT_EQ(id(AvTargetCyclePrevious(AV_TYPE_ITEM)), 2u);
    // The current view leaves: the cycle moves on to a scoring neighbour.
    AvManagerUnregister(AvGetView(2));
    EXPECT_EQ(id(AvTargetCycleGetCurrent()), 3u);
    EXPECT_EQ(id(AvTargetCycleNext(AV_TYPE_ITEM)), 3u);
    // Another filter starts a new cycle.
    EXPECT_EQ(AvTargetCycleNext(AV_TYPE_GADGET), nullptr);
}

TEST_F(AvViewTest, HideAndShowNest) {
    CTestView* a = pAddView(1, 0.0f, 0.0f);
    AvHideAll();
    AvHideAll();
    AvShowAll();
    EXPECT_TRUE(a->flags & AV_FLAG_HIDDEN);
    EXPECT_EQ(AvIsShown(), 0u);
    // Made while hidden: starts hidden.
    CTestView* b = pAddView(2, 0.0f, 0.0f);
    EXPECT_TRUE(b->flags & AV_FLAG_HIDDEN);
    AvShowAll();
    EXPECT_EQ(AvIsShown(), 1u);
    EXPECT_FALSE(a->flags & AV_FLAG_HIDDEN);
    EXPECT_FALSE(b->flags & AV_FLAG_HIDDEN);
}

TEST_F(AvViewTest, RegistryByIdReplacesAndForgets) {
    // Ids come from the server: a very large one takes no array of its size.
    pAddView(0xFFFFFF00u, 0.0f, 0.0f);
    CTestView* first = pAddView(5, 0.0f, 0.0f, AV_TYPE_GADGET);
    EXPECT_EQ(AvGetGadgetView(5), first);
    EXPECT_EQ(AvGetItemView(5), nullptr);
    // A second view at the same id replaces the first (which is deleted: the
    // leak checker reports it otherwise).
    auto* second = new CTestView(5, AV_TYPE_ITEM);
    AvManagerRegister(second);
    EXPECT_EQ(AvGetView(5), second);
    EXPECT_EQ(AvManagerGetViewCount(), 2u);
    Array<uint32_t> found;
    AvFindAgents(AV_TYPE_ITEM, &found);
    ASSERT_EQ(found.Count(), 2u);
    EXPECT_EQ(found[0], 5u);  // id order
    EXPECT_EQ(found[1], 0xFFFFFF00u);
    EXPECT_EQ(AvManagerUnregister(second), 1u);
    EXPECT_EQ(AvGetView(5), nullptr);
    EXPECT_EQ(AvGetView(6), nullptr);
    EXPECT_EQ(AvManagerGetViewCount(), 1u);
}

TEST_F(AvViewTest, RectangleQueryAndNameFilter) {
    pAddView(1, 100.0f, 100.0f);
    pAddView(2, 900.0f, 100.0f);
    pAddView(3, 120.0f, 150.0f, AV_TYPE_GADGET);
    Array<uint32_t> found;
    const GeomRectF area{0.0f, 0.0f, 500.0f, 500.0f};
    AvFindAgentsInRect(&area, AV_TYPE_ITEM, &found);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], 1u);
    AvSetNameFilter(AV_TYPE_GADGET);
    EXPECT_FALSE(AvGetView(1)->flags & AV_FLAG_NAME_FILTER);
    EXPECT_TRUE(AvGetView(3)->flags & AV_FLAG_NAME_FILTER);
    // A view registered later follows the filter too.
    pAddView(4, 0.0f, 0.0f, AV_TYPE_GADGET);
    EXPECT_TRUE(AvGetView(4)->flags & AV_FLAG_NAME_FILTER);
    AvSetNameFilter(0);
    EXPECT_FALSE(AvGetView(3)->flags & AV_FLAG_NAME_FILTER);
}

TEST(AvAgentLabel, ShownStateAndStyleFromTheFlags) {
    const struct {
        uint32_t flags;
        uint32_t shown, proximity;
        int32_t style;
    } cases[] = {
        {0, 0, 0, -6},
        {AV_FLAG_HOVER, 1, 0, -4},
        {AV_FLAG_TARGETED, 1, 0, -5},
        {AV_FLAG_HOVER | AV_FLAG_TARGETED, 1, 0, -4},
        {AV_FLAG_NAME_FILTER | AV_FLAG_HIDDEN, 0, 0, -6},
        {AV_FLAG_NEAR_NAME_FILTER, 0, 0, -6},
        {AV_FLAG_NEAR_NAME_FILTER | AV_FLAG_NEAR_FOCUS, 1, 1, -6},
        {AV_FLAG_NEAR_NAME_FILTER | AV_FLAG_NEAR_FOCUS | AV_FLAG_RESERVED, 0, 0, -6},
        {AV_FLAG_PICK_CANDIDATE, 1, 0, -6},
    };
    for (const auto& c : cases) {
        uint32_t proximity = 9;
        int32_t style = 0;
        EXPECT_EQ(AvAgentLabelShown(c.flags, &proximity, &style), c.shown) << std::hex << c.flags;
        EXPECT_EQ(proximity, c.proximity) << std::hex << c.flags;
        EXPECT_EQ(style, c.style) << std::hex << c.flags;
    }
}

}  // namespace
