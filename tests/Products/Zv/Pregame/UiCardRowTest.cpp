// The card carousel's camera, path, scroll clamp, edge scrolling, flip-in,
// keys, clicks and scrolling a chosen card into view.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Products/Zv/Pregame/UiCardRow.h"

namespace {

struct Notice {
    uint32_t code, word, index;
};

class CHost final : public CUiCardRowHost {
public:
    uint32_t CardHit(uint32_t index, float, float) override { return hits.count(index) ? 1 : 0; }
    void CardNotify(uint32_t code, uint32_t* word, uint32_t index) override {
        notices.push_back({code, *word, index});
        if (code == UI_CARD_NOTIFY_CHOSEN && keepWord) *word = keepWord;
    }
    void CardSound(uint32_t id) override { sounds.push_back(id); }
    uint32_t Count(uint32_t code) const {
        uint32_t n = 0;
        for (const Notice& x : notices) n += x.code == code;
        return n;
    }
    std::set<uint32_t> hits;
    uint32_t keepWord = 0;
    std::vector<Notice> notices;
    std::vector<uint32_t> sounds;
};

// The character selector's parameters.
constexpr UiCardSelectParams kSelector = {0.4f, 0.4f, 0.0f, 1.0f, 1.0f, 8};

class UiCardRowTest : public ::testing::Test {
protected:
    void Make(uint32_t visible, uint32_t cards) {
        UiCardSelectParams p = kSelector;
        p.visibleCount = visible;
        ASSERT_EQ(UiCardRowInit(&row, &p, &host), 1u);
        for (uint32_t i = 0; i < cards; ++i) UiCardRowAdd(&row, 1);
    }
    void Run(float seconds, float dt) {
        for (float t = 0; t < seconds; t += dt) UiCardRowUpdate(&row, dt);
    }
    void TearDown() override { UiCardRowShutdown(&row); }
    UiCardRow row;
    CHost host;
};

TEST_F(UiCardRowTest, CreationNeedsThreeVisiblePositions) {
    for (uint32_t v : {0u, 1u, 2u}) {
        UiCardSelectParams p = kSelector;
        p.visibleCount = v;
        EXPECT_EQ(UiCardRowInit(&row, &p, &host), 0u) << v;
    }
    UiCardSelectParams p = kSelector;
    p.visibleCount = 3;
    EXPECT_EQ(UiCardRowInit(&row, &p, &host), 1u);
    EXPECT_EQ(UiCardRowInit(&row, &kSelector, nullptr), 0u);
}

TEST_F(UiCardRowTest, FieldOfViewFollowsTheFrameAspect) {
    // Expected by Python with the layout rule: k = 1.2 * 0.4 = 0.48; aspect
    // a with 2 / a <= k widens the view to a k, else 2 units and 75 degrees.
    struct Case {
        float w, h, viewWidth, fov;
    };
    const Case cases[] = {
        {1, 1, 2.0f, 1.3089969f},
        {16, 9, 2.0f, 1.3089969f},
        {2.0f / 0.48f, 1, 2.0f, 1.3089969f},  // the boundary: both rules give 75 degrees
        {10, 1, 4.8f, 2.1466702f},
    };
    Make(8, 0);
    for (const Case& c : cases) {
        UiCardRowLayout(&row, c.w, c.h);
        EXPECT_NEAR(row.viewWidth, c.viewWidth, 1e-4f) << c.w;
        EXPECT_NEAR(row.fovX, c.fov, 1e-5f) << c.w;
    }
    // A zero-sized frame keeps the last camera.
    UiCardRowLayout(&row, 0, 0);
    EXPECT_NEAR(row.viewWidth, 4.8f, 1e-4f);
    EXPECT_TRUE(std::isfinite(row.pathPoints[0].x));
}

TEST_F(UiCardRowTest, PathIsHalfAnEllipseThroughCatmullRom) {
    Make(8, 0);  // seven points, r = (0.4 + 2) / 2 = 1.2
    ASSERT_EQ(row.pathCount, 7u);
    EXPECT_NEAR(row.pathPoints[0].x, -1.2f, 1e-5f);
    EXPECT_NEAR(row.pathPoints[3].z, 1.2f, 1e-5f);
    EXPECT_NEAR(row.pathPoints[6].x, 1.2f, 1e-5f);
    // Position and tangent by Python with the same spline.
    struct Case {
        float t;
        Vector3 p, tan;
    };
    const Case cases[] = {
        {0.0f, {-1.2f, 0, 0}, {0, 0, 0}},
        {0.3f, {-0.7025907f, 0, 0.9717782f}, {0.5039381f, 0, 0.3721690f}},
        {0.5f, {0, 0, 1.2f}, {0.3f, 0, 0.0803848f}},
        {0.95f, {1.1723572f, 0, 0.1409642f}, {0.1091965f, 0, -0.6055270f}},
    };
    for (const Case& c : cases) {
        Vector3 p, tan;
        UiCardRowPathEval(&row, c.t, &p, &tan);
        EXPECT_NEAR(p.x, c.p.x, 1e-5f) << c.t;
        EXPECT_NEAR(p.z, c.p.z, 1e-5f) << c.t;
        EXPECT_NEAR(tan.x, c.tan.x, 1e-5f) << c.t;
        EXPECT_NEAR(tan.z, c.tan.z, 1e-5f) << c.t;
    }
}

TEST_F(UiCardRowTest, ScrollIsClampedByCardCount) {
    // L = ((N - 1) / 2 - (V / 2 - 2)) / (V - 1); no scrolling at N <= V - 2.
    struct Case {
        uint32_t visible, cards;
        float limit;
    };
    const Case cases[] = {
        {8, 12, 0.5f},        // (5.5 - 2) / 7
        {8, 7, 1.0f / 7.0f},  // (3 - 2) / 7
        {8, 6, 0.0f},         // N = V - 2
        {5, 4, 0.25f},        // (1.5 - 0.5) / 4
        {5, 3, 0.0f},
    };
    for (const Case& c : cases) {
        Make(c.visible, c.cards);
        UiCardRowSetPointer(&row, -1.0f, 0.0f, 1);
        Run(3.0f, 0.05f);
        EXPECT_NEAR(row.scroll.value, c.limit, 1e-5f) << c.visible << " " << c.cards;
        UiCardRowSetPointer(&row, 1.0f, 0.0f, 1);
        Run(3.0f, 0.05f);
        EXPECT_NEAR(row.scroll.value, -c.limit, 1e-5f) << c.visible << " " << c.cards;
        UiCardRowShutdown(&row);
    }
}

TEST_F(UiCardRowTest, EdgeScrollSpeedGrowsTowardTheEdge) {
    // With V = 8: speed = (8 / 8) d^2 per second, d = (|x| - 0.75) * 4.
    struct Case {
        float x, perSecond;
    };
    const Case cases[] = {
        {-1.0f, 1.0f}, {-0.8f, 0.04f}, {-0.75f, 0.0f}, {0.0f, 0.0f}, {0.8f, -0.04f}, {1.0f, -1.0f},
    };
    for (const Case& c : cases) {
        Make(8, 12);
        UiCardRowSetPointer(&row, c.x, 0.0f, 1);
        for (int i = 0; i < 4; ++i) UiCardRowUpdate(&row, 0.1f);
        EXPECT_NEAR(row.scroll.value, 0.4f * c.perSecond, 1e-5f) << c.x;
        UiCardRowShutdown(&row);
    }
    // Outside the control the edge does not scroll.
    Make(8, 12);
    UiCardRowSetPointer(&row, -1.0f, 0.0f, 0);
    Run(1.0f, 0.1f);
    EXPECT_EQ(row.scroll.value, 0.0f);
}

TEST_F(UiCardRowTest, CardsFlipInOneAfterAnother) {
    struct Case {
        uint32_t cards;
        float lastDelay;  // when the last card starts after the first
    };
    const Case cases[] = {{1, 0.0f}, {5, 0.5f}, {12, 0.5f}};
    for (const Case& c : cases) {
        Make(8, c.cards);
        host.sounds.clear();
        std::vector<float> start(c.cards, -1.0f);
        const float dt = 0.01f;
        for (int step = 0; step < 200; ++step) {
            UiCardRowUpdate(&row, dt);
            for (uint32_t i = 0; i < c.cards; ++i)
                if (start[i] < 0 && (row.cards[i].flags & UI_CARD_FLIPPED))
                    start[i] = row.introClock;
        }
        EXPECT_NEAR(start[c.cards - 1] - start[0], c.lastDelay, 1.5f * dt) << c.cards;
        uint32_t flips = 0;
        for (uint32_t id : host.sounds) flips += id == UI_CARD_SOUND_FLIP;
        EXPECT_EQ(flips, c.cards);
        EXPECT_GT(row.cards[c.cards - 1].flip.value, 0.99f);  // upright after two seconds
        UiCardRowShutdown(&row);
    }
    // A restart lays the cards flat and plays the flips again.
    Make(8, 3);
    Run(2.0f, 0.05f);
    UiCardRowRestartIntro(&row);
    EXPECT_EQ(row.cards[2].flip.value, 0.0f);
    EXPECT_EQ(row.cards[2].flags & UI_CARD_FLIPPED, 0u);
    EXPECT_EQ(row.introClock, 0.0f);
}

TEST_F(UiCardRowTest, KeysTakeTheNeighbouringEnabledCard) {
    struct Case {
        uint32_t selected;
        std::set<uint32_t> disabled;
        uint32_t key, chosen;
    };
    const uint32_t none = UI_CARD_NONE;
    const Case cases[] = {
        {none, {}, UI_CARD_KEY_RIGHT, 0},
        {none, {}, UI_CARD_KEY_LEFT, 4},  // from the last card
        {2, {}, UI_CARD_KEY_UP, 3},
        {2, {}, UI_CARD_KEY_DOWN, 1},
        {4, {}, UI_CARD_KEY_RIGHT, 0},  // wraps
        {0, {}, UI_CARD_KEY_LEFT, 4},
        {1, {2, 3}, UI_CARD_KEY_RIGHT, 4},
        {1, {0, 4}, UI_CARD_KEY_LEFT, 3},
        {1, {0, 1, 2, 3, 4}, UI_CARD_KEY_RIGHT, none},  // nothing to take
        {1, {}, 99, none},                              // not an arrow key
    };
    for (const Case& c : cases) {
        Make(8, 5);
        for (uint32_t i : c.disabled) UiCardRowDisable(&row, i);
        row.selected = c.selected;
        host.notices.clear();
        UiCardRowAction(&row, c.key);
        if (c.chosen == none) {
            EXPECT_TRUE(host.notices.empty());
            EXPECT_EQ(row.selected, c.selected);
        } else {
            ASSERT_EQ(host.Count(UI_CARD_NOTIFY_CHOSEN), 1u);
            EXPECT_EQ(host.notices.back().index, c.chosen);
            EXPECT_EQ(host.notices.back().word, 0u);
            EXPECT_EQ(row.selected, c.chosen);
            EXPECT_NE(row.cards[c.chosen].flags & UI_CARD_SELECTED, 0u);
        }
        UiCardRowShutdown(&row);
    }
}

TEST_F(UiCardRowTest, ClicksChooseDisabledCardsOnlyReport) {
    Make(8, 5);
    UiCardRowDisable(&row, 1);
    host.hits = {1};
    UiCardRowClick(&row, 0, 0, 0);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].code, uint32_t(UI_CARD_NOTIFY_DISABLED));
    EXPECT_EQ(host.notices[0].word, 1u);
    EXPECT_EQ(row.selected, UI_CARD_NONE);

    // A double click: code 7 with flag 0, then 1; a parent that keeps the
    // word at 1 leaves the selected flags alone.
    host.notices.clear();
    host.hits = {3};
    UiCardRowClick(&row, 0, 0, 0);
    host.keepWord = 1;
    UiCardRowClick(&row, 0, 0, 1);
    ASSERT_EQ(host.Count(UI_CARD_NOTIFY_CHOSEN), 2u);
    EXPECT_EQ(host.notices[0].word, 0u);
    EXPECT_EQ(host.notices[1].word, 1u);
    EXPECT_NE(row.cards[3].flags & UI_CARD_SELECTED, 0u);
    host.keepWord = 0;

    // Disabling the selected card moves the choice on to the next enabled one.
    UiCardRowDisable(&row, 4);
    host.notices.clear();
    UiCardRowDisable(&row, 3);
    ASSERT_EQ(host.Count(UI_CARD_NOTIFY_CHOSEN), 1u);
    EXPECT_EQ(row.selected, 0u);
    EXPECT_EQ(row.cards[3].flags & UI_CARD_SELECTED, 0u);
}

TEST_F(UiCardRowTest, ChosenCardScrollsIntoView) {
    // V = 8, 11 cards: t(i) = 0.5 - 5 / 7 + i / 7 = (i - 1.5) / 7, and the
    // clamp L = (5 - 2) / 7. Card 10 sits at 8.5 / 7 > 0.9; the first placed
    // card is 2, so d = t(10) - t(8 + 2 - 3) = 3 / 7.
    Make(8, 11);
    UiCardRowSelect(&row, 10);
    EXPECT_NEAR(row.scroll.target, -3.0f / 7.0f, 1e-5f);
    Run(4.0f, 0.05f);
    EXPECT_NEAR(row.scroll.value, -3.0f / 7.0f, 1e-4f);
    EXPECT_NEAR(UiCardRowPosition(&row, 10), 5.5f / 7.0f, 1e-4f);
    EXPECT_NE(row.cards[10].flags & UI_CARD_HIGHLIGHTED, 0u);
    EXPECT_NE(row.cards[10].flags & UI_CARD_DRAWN, 0u);
    EXPECT_EQ(row.cards[0].flags & UI_CARD_DRAWN, 0u);  // t(0) < 0
    // A card in the middle does not move the row.
    const float before = row.scroll.target;
    UiCardRowSelect(&row, 7);
    EXPECT_EQ(row.scroll.target, before);

    // Few cards: the clamp holds the row still.
    UiCardRowShutdown(&row);
    Make(8, 4);
    UiCardRowSelect(&row, 3);
    Run(1.0f, 0.05f);
    EXPECT_EQ(row.scroll.value, 0.0f);
}

TEST_F(UiCardRowTest, HighlightNoticesAndZoom) {
    Make(8, 3);
    UiCardRowSetPointer(&row, 0.0f, 0.0f, 1);
    host.hits = {0};
    UiCardRowUpdate(&row, 0.05f);  // first update: notice without a sound
    ASSERT_EQ(host.Count(UI_CARD_NOTIFY_HIGHLIGHT), 1u);
    EXPECT_EQ(host.notices[0].word, 1u);
    EXPECT_EQ(host.notices[0].index, 0u);
    for (uint32_t id : host.sounds) EXPECT_NE(id, UI_CARD_SOUND_HIGHLIGHT);
    host.hits.clear();
    UiCardRowUpdate(&row, 0.05f);
    ASSERT_EQ(host.Count(UI_CARD_NOTIFY_HIGHLIGHT), 2u);
    EXPECT_EQ(host.sounds.back(), UI_CARD_SOUND_HIGHLIGHT);
    // The chosen card grows towards 1.2, the others stay at 1.
    UiCardRowChoose(&row, 1, 0);
    Run(3.0f, 0.05f);
    EXPECT_NEAR(row.cards[1].zoom.value, 1.2f, 1e-3f);
    EXPECT_NEAR(row.cards[2].zoom.value, 1.0f, 1e-3f);
    // The card at t = 0 has a zero spline tangent: it faces along x.
    UiCardRowShutdown(&row);
    Make(3, 3);  // t = 0, 0.5, 1
    UiCardRowUpdate(&row, 0.05f);
    EXPECT_EQ(row.cards[0].tangent.x, 1.0f);
    EXPECT_EQ(row.cards[0].tangent.z, 0.0f);
}

}  // namespace

namespace {

TEST_F(UiCardRowTest, CaptionBoxIsThePictureAsTheCameraShowsIt) {
    // Expected by Python: the picture's corners at the middle depth through a
    // look-at from (0, 0, -1.3032253) and the perspective window at near 100,
    // the projected differences times half the frame size over the text scale.
    struct Case {
        UiCardSelectParams p;
        float w, h, boxX, boxY, perUnit;
    };
    const Case cases[] = {
        {kSelector, 800, 600, 79.215681f, 79.215681f, 0.00441832f},
        {{0.33296f, 1.3f, 0.0f, 0.98899f, 1.0f, 8},
         1024,
         768,
         81.545660f,
         318.384664f,
         0.00357272f},
        {{0.4f, 0.8f, -0.2f, 0.0f, 1.0f, 4}, 300, 600, 52.500005f, 105.000010f, 0.00666667f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(UiCardRowInit(&row, &c.p, &host), 1u);
        float out[4] = {};
        EXPECT_EQ(UiCardRowCaptionBox(&row, out), 0u) << "no layout yet";
        UiCardRowLayout(&row, c.w, c.h);
        ASSERT_EQ(UiCardRowCaptionBox(&row, out), 1u);
        EXPECT_NEAR(out[0], c.boxX, 1e-3f) << c.w;
        EXPECT_NEAR(out[1], c.boxY, 1e-3f) << c.w;
        EXPECT_NEAR(out[2], c.perUnit, 1e-7f) << c.w;
        EXPECT_NEAR(out[3], c.perUnit, 1e-7f) << c.w;
        UiCardRowLayout(&row, 0, 600);
        EXPECT_EQ(UiCardRowCaptionBox(&row, out), 0u) << "a zero-sized frame lays out nothing";
        UiCardRowShutdown(&row);
    }
}

TEST(UiCardCaptionTest, OffsetPerWayOfRunning) {
    const float box[2] = {80, 40};
    // Across: centred on x, base 0.46875 of the box height below the centre:
    // (-(10 + 70) / 2, -5 - 18.75).
    const float across[1][4] = {{10, 5, 70, 25}};
    Vector3 o = UiCardRowCaptionOffset(box, across, 1, UI_CARD_CAPTION_ACROSS);
    EXPECT_FLOAT_EQ(o.x, -40.0f);
    EXPECT_FLOAT_EQ(o.y, -23.75f);
    // Turned (laid out in the box with its sides swapped): (-2 - 18.75, -4 - 37.5).
    const float turned[1][4] = {{2, 4, 30, 60}};
    o = UiCardRowCaptionOffset(box, turned, 1, UI_CARD_CAPTION_TURNED);
    EXPECT_FLOAT_EQ(o.x, -20.75f);
    EXPECT_FLOAT_EQ(o.y, -41.5f);
    // Stacked: heights 12 + 14 + 12 = 38; x centres the last character
    // (-(2 + 8) / 2); y = 38 - 1 - 18.75.
    const float stacked[3][4] = {{0, 0, 10, 12}, {1, 0, 9, 14}, {2, 1, 8, 13}};
    o = UiCardRowCaptionOffset(box, stacked, 3, UI_CARD_CAPTION_STACKED);
    EXPECT_FLOAT_EQ(o.x, -5.0f);
    EXPECT_FLOAT_EQ(o.y, 18.25f);
    o = UiCardRowCaptionOffset(box, stacked, 0, UI_CARD_CAPTION_STACKED);
    EXPECT_FLOAT_EQ(o.x, 0.0f);
    EXPECT_FLOAT_EQ(o.y, 0.0f);
}

}  // namespace
