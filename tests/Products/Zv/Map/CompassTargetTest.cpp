// The compass's agent dots by category pass and the quest marker's pose.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "Products/Zv/Map/CompassTarget.h"

namespace {

const CompassRect kTargetRect{0, 20, 200, 220};
const CompassView kTargetView{{0, 0}, {1, 0}};

// Agents 1 (pass 1 and 5), 2 (pass 4), 3 (outside the range, pass 7).
void pTargetFind(uint32_t mask, std::vector<uint32_t>* out) {
    if (mask == 0x00fc0008u || mask == 0x0001f808u) out->push_back(1);
    if (mask == 0x0001f8d0u) out->push_back(2);
    if (mask == 0x00000801u) out->push_back(3);
}
uint32_t pTargetPosition(uint32_t id, Vector2* out) {
    static const std::map<uint32_t, Vector2> at = {{1, {4000, 0}}, {2, {0, -2250}}, {3, {4600, 0}}};
    *out = at.at(id);
    return 1;
}

TEST(CompassTargetTest, DotsFollowThePassesAndStayInsideTheDisc) {
    const std::vector<CompassDot> dots =
        CompassTargetCollectDots(kTargetView, kTargetRect, pTargetFind, pTargetPosition);
    // Agent 3 is 4600 away: 0.4153 > 0.40625, no dot.
    ASSERT_EQ(dots.size(), 3u);
    struct Want {
        uint32_t id, style;
        float x, y;
    } want[] = {
        {1, COMPASS_DOT_DIMMED, 100, 172.222f},  // 4000 ahead: (0.5 + 0.36111) x 200
        {2, COMPASS_DOT_SECOND, 140.625f,
         100},  // 2250 to the right (-y facing +x): (0.5 + 0.203125) x 200
        {1, COMPASS_DOT_PLAIN, 100, 172.222f},  // drawn again, plain, on top
    };
    for (size_t i = 0; i < dots.size(); ++i) {
        EXPECT_EQ(dots[i].agentId, want[i].id) << i;
        EXPECT_EQ(dots[i].style, want[i].style) << i;
        EXPECT_NEAR(dots[i].pos.x, want[i].x, 1e-2f) << i;
        EXPECT_NEAR(dots[i].pos.y, want[i].y, 1e-2f) << i;
    }
    EXPECT_EQ(CompassDimColour(0xFFF0A064u), 0xFF785032u);
}

TEST(CompassTargetTest, TheQuestMarkerSpinsInsideAndSitsOnTheRimOutside) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        Vector2 world;
        bool inside;
        uint32_t alpha;
        float x, y;  // of a 200 side
    } cases[] = {
        {{450, 0},
         true,
         102,
         100,
         108.125f},  // r 0.040625: 0.040625 x 2510.77 is 102, floored to 101 or 102
        {{2000, 0}, true, 255, 100, 136.111f},  // r 0.18056
        {{9000, 0}, false, 255, 100, 181.25f},  // onto the rim: 0.40625
        {{0, 9000}, false, 255, 18.75f, 100},   // to the left
    };
    for (const Case& c : cases) {
        CompassQuestMarker m{true, c.world, 0};
        const CompassQuestPose p = CompassQuestMarkerUpdate(&m, kTargetView, 200, 1.0f);
        EXPECT_EQ(p.inside, c.inside);
        EXPECT_NEAR(float(p.alpha), float(c.alpha), 1.0f);
        EXPECT_NEAR(p.pos.x, c.x, 1e-2f);
        EXPECT_NEAR(p.pos.y, c.y, 1e-2f);
        // One second turns the spin back by pi / 8 from 0: 2 pi - pi / 8.
        EXPECT_NEAR(m.spin, 2 * kPi - kPi / 8, 1e-4f);
    }
    // A whole turn takes 16 seconds.
    CompassQuestMarker m{true, {2000, 0}, 0};
    for (int i = 0; i < 160; ++i) CompassQuestMarkerUpdate(&m, kTargetView, 200, 0.1f);
    const float turned = std::fmod(m.spin, 2 * kPi);
    EXPECT_NEAR(std::fmin(turned, 2 * kPi - turned), 0.0f, 1e-3f);
}

}  // namespace
