// The compass's geometry, the lines the player draws and sends in batches,
// the lines and pings received from the party, and the quest burst.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Products/Zv/Map/CompassCanvas.h"
#include "Products/Zv/Map/CompassQuestEffect.h"

namespace {

struct CompassSent {
    uint32_t lineId;
    std::vector<CharCliCompassPoint> points;
};
std::vector<CompassSent> g_compassSent;
void pCompassRecord(uint32_t lineId, uint32_t count, const CharCliCompassPoint* points) {
    g_compassSent.push_back({lineId, std::vector<CharCliCompassPoint>(points, points + count)});
}

const CompassRect kRect{0, 20, 200, 220};
const CompassView kView{{0, 0}, {1, 0}};

TEST(CompassGeometryTest, MeasureKeepsTheAspectOfOnePointOne) {
    struct Case {
        float w, h, outW, outH;
    } cases[] = {
        {200, 300, 200, 220},  // too tall: 200 x 1.1
        {300, 220, 200, 220},  // too wide: 220 / 1.1
        {100, 110, 100, 110},  // exact
        {220, 200, 181.81818f, 200},
    };
    for (const Case& c : cases) {
        float out[2];
        CompassMeasure(c.w, c.h, out);
        EXPECT_NEAR(out[0], c.outW, 1e-3f) << c.w << "x" << c.h;
        EXPECT_NEAR(out[1], c.outH, 1e-3f) << c.w << "x" << c.h;
    }
    float side = 0;
    const CompassRect r = CompassDiscRect(200, 220, &side);
    EXPECT_FLOAT_EQ(side, 200);
    EXPECT_FLOAT_EQ(r.left, 0);
    EXPECT_FLOAT_EQ(r.top, 20);
    EXPECT_FLOAT_EQ(r.right, 200);
    EXPECT_FLOAT_EQ(r.bottom, 220);
    // Frames of other proportions get a square of the side at their bottom:
    // 200 x 300 has the side min(200, 272.7) = 200, 150 x 110 the side 100.
    struct Square {
        float w, h, side, top;
    } squares[] = {{200, 300, 200, 100}, {150, 110, 100, 10}};
    for (const Square& q : squares) {
        const CompassRect d = CompassDiscRect(q.w, q.h, &side);
        EXPECT_FLOAT_EQ(side, q.side) << q.w << "x" << q.h;
        EXPECT_FLOAT_EQ(d.Width(), q.side) << q.w << "x" << q.h;
        EXPECT_FLOAT_EQ(d.Height(), q.side) << q.w << "x" << q.h;
        EXPECT_FLOAT_EQ(d.top, q.top) << q.w << "x" << q.h;
    }
}

TEST(CompassGeometryTest, WorldPointsTurnWithTheViewAndComeBack) {
    // 4000 units at 0.40625 / 4500 a unit: 0.361111 of the side.
    struct Case {
        Vector2 centre, dir, world;
        float xc, yc;
    } cases[] = {
        {{0, 0}, {1, 0}, {4000, 0}, 0, 0.361111f},  // straight ahead is up the disc
        {{0, 0}, {0, 1}, {0, 4000}, 0, 0.361111f},
        {{0, 0}, {0, 1}, {4000, 0}, 0.361111f, 0},  // to the right when facing +y
        {{1000, -500}, {1, 0}, {1000, 3500}, -0.361111f, 0},
        {{0, 0}, {0.6f, 0.8f}, {600, 800}, 0, 0.090278f},  // 1000 ahead
    };
    for (const Case& c : cases) {
        const CompassView v{c.centre, c.dir};
        const Vector2 d = CompassToDisc(v, c.world);
        EXPECT_NEAR(d.x, c.xc, 1e-5f);
        EXPECT_NEAR(d.y, c.yc, 1e-5f);
        const Vector2 f = CompassToFrame(v, kRect, c.world);
        EXPECT_NEAR(f.x, (c.xc + 0.5f) * 200, 1e-3f);
        EXPECT_NEAR(f.y, (c.yc + 0.5f) * 200 + 20, 1e-3f);
        const Vector2 back = CompassFromFrame(v, kRect, f);
        EXPECT_NEAR(back.x, c.world.x, 0.05f);
        EXPECT_NEAR(back.y, c.world.y, 0.05f);
    }
    // The disc: radius 0.40625 of the side (81.25 of 200) around (100, 120).
    EXPECT_TRUE(CompassInDisc(kRect, {100, 120}));
    EXPECT_TRUE(CompassInDisc(kRect, {100 + 81, 120}));
    EXPECT_FALSE(CompassInDisc(kRect, {100 + 82, 120}));
    EXPECT_FALSE(CompassInDisc(kRect, {5, 25}));
}

TEST(CompassMessageTest, PointsTravelInUnitsOf96) {
    struct Case {
        Vector2 world;
        int32_t x, y;
    } cases[] = {
        {{960, -960}, 10, -10},
        {{1000, 1010}, 10, 11},  // 10.42 and 10.52
        {{-47, 49}, 0, 1},
        {{1e9f, -1e9f}, 32767, -32768},  // beyond the message's 16 bits
    };
    for (const Case& c : cases) {
        const CharCliCompassPoint p = CompassToMessagePoint(c.world);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
    }
    const Vector2 w = CompassFromMessagePoint({-3, 7});
    EXPECT_FLOAT_EQ(w.x, -288);
    EXPECT_FLOAT_EQ(w.y, 672);
}

std::vector<uint8_t> pLineBytes(std::vector<uint32_t> words) {
    std::vector<uint8_t> b(words.size() * 4);
    std::memcpy(b.data(), words.data(), b.size());
    return b;
}

TEST(CompassMessageTest, LineRecordsAreCheckedWhereTheyArrive) {
    // x -2 in the low half (0xfffe), y 3 in the high half.
    std::vector<uint8_t> ok = pLineBytes({5, 9, 2, 0x0003FFFEu, 0x80007FFFu});
    CompassLineMsg m{};
    ASSERT_EQ(CompassLineDecode(ok.data(), uint32_t(ok.size()), &m), 1u);
    EXPECT_EQ(m.sender, 5u);
    EXPECT_EQ(m.lineId, 9u);
    ASSERT_EQ(m.count, 2u);
    EXPECT_EQ(m.points[0].x, -2);
    EXPECT_EQ(m.points[0].y, 3);
    EXPECT_EQ(m.points[1].x, 32767);
    EXPECT_EQ(m.points[1].y, -32768);

    std::vector<uint32_t> seventeen = {1, 1, 17};
    seventeen.resize(3 + 17, 0);
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        pLineBytes({1, 1}),               // no count
        pLineBytes({1, 1, 2, 0}),         // one point short
        pLineBytes({1, 1, 1, 0, 0}),      // one point too many
        pLineBytes(seventeen),            // more than the message holds
        pLineBytes({1, 1, 0xFFFFFFFFu}),  // a count that overflows the size
    };
    for (const std::vector<uint8_t>& b : bad)
        EXPECT_EQ(CompassLineDecode(b.data(), uint32_t(b.size()), &m), 0u) << b.size();
}

class CompassCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_compassSent.clear();
        m_canvas.SetRect(kRect);
    }
    // A stroke of a few points, then the update that sends it.
    uint32_t Stroke(uint32_t at) {
        m_canvas.MouseDown(kView, {100, 120}, at);
        m_canvas.MouseMove(kView, {110, 120}, at + 30);
        m_canvas.MouseUp(kView, {120, 120}, at + 60);
        const uint32_t id = m_canvas.OwnLineId();
        m_canvas.Update(kView, at + 300);
        return id;
    }
    CCompassCanvas m_canvas{pCompassRecord, 0};
};

TEST_F(CompassCanvasTest, OwnLineIdsCountDownFromSevenThenUp) {
    const uint32_t expected[] = {7, 6, 5, 4, 3, 2, 1, 0, 8, 9};
    uint32_t t = 0;
    for (uint32_t id : expected) {
        EXPECT_EQ(Stroke(t), id);
        t += 300;
    }
    ASSERT_FALSE(g_compassSent.empty());
    EXPECT_EQ(g_compassSent.front().lineId, 7u);
    EXPECT_EQ(g_compassSent.back().lineId, 9u);
}

TEST_F(CompassCanvasTest, AReleasedIdGoesToTheBackOfTheQueue) {
    EXPECT_EQ(Stroke(0), 7u);
    // Every point is gone 5 s after it was drawn: the line and its id are released.
    m_canvas.Update(kView, 6000);
    EXPECT_TRUE(m_canvas.Lines().empty());
    const uint32_t expected[] = {6, 5, 4, 3, 2, 1, 0, 7};
    uint32_t t = 6000;
    for (uint32_t id : expected) {
        EXPECT_EQ(Stroke(t), id);
        t += 300;
    }
}

TEST_F(CompassCanvasTest, AClickSendsOnePointAndPingsRed) {
    m_canvas.MouseDown(kView, {100, 120}, 0);
    m_canvas.MouseUp(kView, {100, 120}, 10);
    ASSERT_EQ(m_canvas.Pings().size(), 1u);
    EXPECT_EQ(m_canvas.Pings()[0].colour, COMPASS_RED);
    EXPECT_TRUE(m_canvas.Lines().empty());
    // No new line while the point waits to be sent.
    m_canvas.MouseDown(kView, {100, 120}, 20);
    EXPECT_TRUE(m_canvas.Lines().empty());
    m_canvas.Update(kView, 250);
    ASSERT_EQ(g_compassSent.size(), 1u);
    EXPECT_EQ(g_compassSent[0].lineId, 7u);
    ASSERT_EQ(g_compassSent[0].points.size(), 1u);
    // The middle of the disc is the centre (0, 0).
    EXPECT_EQ(g_compassSent[0].points[0].x, 0);
    EXPECT_EQ(g_compassSent[0].points[0].y, 0);
}

TEST_F(CompassCanvasTest, BatchesHoldAtMostSixteenPoints) {
    struct Case {
        uint32_t updateEveryMs;  // 0: no update until the mouse is released
    } cases[] = {{16}, {0}};
    for (const Case& c : cases) {
        g_compassSent.clear();
        CCompassCanvas canvas(pCompassRecord, 0);
        canvas.SetRect(kRect);
        canvas.MouseDown(kView, {60, 120}, 0);
        uint32_t points = 0;
        for (uint32_t t = 26; t <= 1000; t += 26) {
            canvas.MouseMove(kView, {60 + float(t) * 0.05f, 120}, t);
            if (c.updateEveryMs) canvas.Update(kView, t);
            ++points;
        }
        canvas.MouseUp(kView, {120, 120}, 1010);
        canvas.Update(kView, 1300);
        // The first point, one a move (26 ms apart), the release.
        const uint32_t expected = 1 + points + 1;
        uint32_t total = 0;
        for (const CompassSent& s : g_compassSent) {
            EXPECT_LE(s.points.size(), CHAR_COMPASS_POINTS_MAX);
            EXPECT_EQ(s.lineId, 7u);
            total += uint32_t(s.points.size());
        }
        EXPECT_EQ(total, expected) << c.updateEveryMs;
        if (c.updateEveryMs) {
            // Every 250 ms about ten points: four or five batches in a second.
            EXPECT_GE(g_compassSent.size(), 4u);
            EXPECT_LE(g_compassSent.size(), 6u);
        }
    }
}

TEST_F(CompassCanvasTest, TheSendTimerKeepsItsOverrun) {
    // The timer starts at 250 ms; a late update shortens the next wait by its
    // overrun: 250 - (elapsed - timer), never below 0.
    struct Step {
        uint32_t now, timer;
    } steps[] = {
        {100, 150},   // 250 - 100
        {400, 100},   // 300 elapsed of 150 due: 250 - 150
        {450, 50},    // 100 - 50
        {2000, 0},    // overrun 1500
        {2000, 250},  // due at once: sent, a full period again
    };
    for (const Step& s : steps) {
        m_canvas.Update(kView, s.now);
        EXPECT_EQ(m_canvas.SendTimer(), s.timer) << s.now;
    }
}

TEST_F(CompassCanvasTest, ReceivedLinesFadeInPointByPointAndEndAfterFiveSeconds) {
    m_canvas.Update(kView, 1000);
    CompassLineMsg m{3, 2, 3, {{10, 0}, {20, 0}, {30, 0}}};
    m_canvas.ReceiveLine(m, 1000);
    ASSERT_EQ(m_canvas.Lines().size(), 1u);
    const CCompassCanvas::Line& line = m_canvas.Lines().begin()->second;
    EXPECT_EQ(line.colour, COMPASS_WHITE);
    ASSERT_EQ(line.points.size(), 3u);
    EXPECT_EQ(line.points[0].due, 1025u);
    EXPECT_EQ(line.points[2].due, 1075u);

    // At 1050: point 0 is due (alpha 1 - (0.05 x 0.2)^2), 1 due now, 2 due in 25 ms (alpha 0).
    m_canvas.Update(kView, 1050);
    ASSERT_EQ(m_canvas.Drawn().size(), 1u);
    const CCompassCanvas::DrawnLine& d = m_canvas.Drawn()[0];
    ASSERT_EQ(d.alphas.size(), 3u);
    EXPECT_NEAR(d.alphas[0], 1.0f - 0.01f * 0.01f, 1e-4f);
    EXPECT_NEAR(d.alphas[2], 0.0f, 1e-6f);
    // x 10 x 96 = 960 ahead: (0.5 + 960 x 0.40625 / 4500) x 200 = 117.333 in the disc rectangle.
    EXPECT_NEAR(d.positions[0].y, 117.333f, 1e-2f);

    // A second batch of the same line joins it.
    CompassLineMsg more{3, 2, 1, {{40, 0}}};
    m_canvas.ReceiveLine(more, 1100);
    EXPECT_EQ(m_canvas.Lines().begin()->second.points.size(), 4u);
    EXPECT_TRUE(m_canvas.Pings().empty());

    m_canvas.Update(kView, 7000);
    EXPECT_TRUE(m_canvas.Lines().empty());
    EXPECT_TRUE(m_canvas.Drawn().empty());
}

TEST_F(CompassCanvasTest, AReceivedSinglePointIsARedPing) {
    CompassLineMsg m{4, 1, 1, {{5, -5}}};
    m_canvas.ReceiveLine(m, 0);
    EXPECT_TRUE(m_canvas.Lines().empty());
    ASSERT_EQ(m_canvas.Pings().size(), 1u);
    EXPECT_EQ(m_canvas.Pings()[0].colour, COMPASS_RED);
    EXPECT_FLOAT_EQ(m_canvas.Pings()[0].world.x, 480);
    EXPECT_FLOAT_EQ(m_canvas.Pings()[0].world.y, -480);
}

TEST_F(CompassCanvasTest, LinesAreFlattenedOntoTheInnerCircle) {
    const Vector2 far[] = {{9000, 0}, {9000, 100}};
    m_canvas.ShowLine(2, far);
    m_canvas.Update(kView, 10);
    ASSERT_EQ(m_canvas.Drawn().size(), 1u);
    EXPECT_EQ(m_canvas.Drawn()[0].colour, COMPASS_YELLOW);
    // 9000 ahead is 0.8125 of the side: onto 0.375, that is (100, 175) of the 200 side.
    const Vector2 p = m_canvas.Drawn()[0].positions[0];
    EXPECT_NEAR(p.x, 100, 1e-3f);
    EXPECT_NEAR(p.y, 175, 1e-3f);
    // Another window's line replaces the one before.
    const Vector2 near[] = {{0, 0}, {100, 0}, {200, 0}};
    m_canvas.ShowLine(3, near);
    ASSERT_EQ(m_canvas.Lines().size(), 1u);
    EXPECT_EQ(m_canvas.Lines().begin()->second.points.size(), 3u);
}

uint32_t g_compassAgentAlive = 1;
uint32_t pCompassAgentAt(uint32_t, Vector2* out) {
    *out = {1, 2};
    return g_compassAgentAlive;
}

TEST_F(CompassCanvasTest, AtMostEightPingsOfThreeSeconds) {
    for (uint32_t i = 0; i < 9; ++i) m_canvas.PointPing({float(i), 0}, COMPASS_RED);
    EXPECT_EQ(m_canvas.Pings().size(), 8u);
    m_canvas.Update(kView, 2900, pCompassAgentAt);
    EXPECT_EQ(m_canvas.Pings().size(), 8u);
    m_canvas.Update(kView, 3100, pCompassAgentAt);
    EXPECT_TRUE(m_canvas.Pings().empty());

    // An agent ping follows the agent and ends when it disappears.
    g_compassAgentAlive = 1;
    m_canvas.AgentPing(77, COMPASS_RED);
    m_canvas.Update(kView, 3200, pCompassAgentAt);
    ASSERT_EQ(m_canvas.Pings().size(), 1u);
    EXPECT_FLOAT_EQ(m_canvas.Pings()[0].world.y, 2);
    g_compassAgentAlive = 0;
    m_canvas.Update(kView, 3300, pCompassAgentAt);
    EXPECT_TRUE(m_canvas.Pings().empty());
}

TEST(CompassQuestEffectTest, AlphaFadesInAndOut) {
    // floor(f x 0.85 x 255): f 0.5 gives 108, f 1 gives 216.
    struct Case {
        float age;
        uint32_t alpha;
    } cases[] = {{0, 0},      {0.05f, 108}, {0.1f, 216}, {0.5f, 216},
                 {0.9f, 216}, {0.95f, 108}, {1.0f, 0},   {2.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(CompassQuestEffectAlpha(c.age), c.alpha) << c.age;
}

TEST(CompassQuestEffectTest, TheSquaresGrowThenShrinkAndTheEffectEndsAfterASecond) {
    CompassQuestEffectState s;
    const float dt = 1.0f / 120;
    float atHalf = 0;
    while (!CompassQuestEffectStep(&s, dt)) {
        if (std::fabs(s.age - 0.5f) < dt / 2) atHalf = s.value;
    }
    // A critically damped spring from 0 to 1 with omega 4: 1 - (1 + 2) e^-2 = 0.594 at 0.5 s.
    EXPECT_NEAR(atHalf, 1.0f - 3.0f * std::exp(-2.0f), 0.01f);
    EXPECT_GT(s.age, 1.0f);
    EXPECT_LT(s.age, 1.0f + 2 * dt);
    // The second half pulls it back towards 0 from x0 = 0.594 moving at
    // v0 = 16 x 0.5 x e^-2 = 1.083: (x0 + (v0 + 4 x0) 0.5) e^-2 = 0.314.
    EXPECT_NEAR(s.value, 0.314f, 0.02f);
}

}  // namespace
