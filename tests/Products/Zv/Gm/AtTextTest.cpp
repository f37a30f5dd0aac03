// Overhead texts: overlap avoidance, placement and projection, the name
// plate's fade and size, the bubble's text cleanup and tail, the floats'
// sideways push, fades, curves, glyphs, materials and size factor.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Products/Zv/Gm/AtText.h"
#include "client/game/CtFilter.h"

namespace {

// An avoidance object whose projection is a fixed rectangle (or hidden).
struct AtFixedText : AtAvoid {
    AtFixedText(AtRect r, bool hide) : AtAvoid(0), fixed(r), hidden(hide) {}
    void UpdatePosition() override {
        flags = hidden ? flags | AT_FLAG_HIDDEN : flags & ~AT_FLAG_HIDDEN;
        rect = fixed;
        pos = {fixed.left, fixed.lower};
    }
    AtRect fixed;
    bool hidden;
};

struct AtAvoidCase {
    const char* name;
    std::vector<AtRect> in;
    std::vector<bool> hidden;
    std::vector<float> lower;  // each text's lower edge after the pass
};

TEST(AtAvoidPass, PushesOverlappingTextsUpLowestFirst) {
    const AtAvoidCase cases[] = {
        // Same centre: the first registered stays, the second sits on top of it.
        {"equal centres", {{0, 0, 20, 10}, {0, 0, 20, 10}}, {false, false}, {0, 10}},
        // Touching edges do not overlap.
        {"touching", {{0, 0, 20, 10}, {5, 10, 25, 20}}, {false, false}, {0, 10}},
        // The higher centre goes second even when registered first.
        {"order by centre", {{0, 4, 20, 14}, {0, 0, 20, 10}}, {false, false}, {10, 0}},
        // Three on one spot stack: 0, 10, 20.
        {"stack of three",
         {{0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}},
         {false, false, false},
         {0, 10, 20}},
        // c is pushed over its nearest predecessor b (6 -> 16), then overlaps
        // the taller a and is pushed again (16 -> 20); b clears a sideways.
        {"pushed again",
         {{0, 0, 20, 20}, {30, 5, 50, 16}, {10, 6, 40, 16}},
         {false, false, false},
         {0, 5, 20}},
        // A hidden text does not push the others.
        {"hidden", {{0, 0, 20, 10}, {0, 0, 20, 10}}, {true, false}, {0, 0}},
    };
    for (const AtAvoidCase& c : cases) {
        std::vector<AtFixedText*> texts;
        for (size_t i = 0; i < c.in.size(); ++i)
            texts.push_back(new AtFixedText(c.in[i], c.hidden[i]));
        AtAvoidUpdate(0);
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_FLOAT_EQ(texts[i]->rect.lower, c.lower[i]) << c.name << " text " << i;
            EXPECT_FLOAT_EQ(texts[i]->pos.y, c.lower[i]) << c.name << " text " << i;
        }
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                if (!c.hidden[i] && !c.hidden[j]) {
                    EXPECT_FALSE(AtRectsOverlap(texts[i]->rect, texts[j]->rect)) << c.name;
                }
            }
        for (AtFixedText* t : texts) delete t;
        EXPECT_EQ(AtAvoidCount(), 0u);
    }
}

TEST(AtAvoidPass, ARegisteredTextLeavesTheRegistryWithItsObject) {
    auto* a = new AtFixedText({0, 0, 20, 10}, false);
    auto* b = new AtFixedText({0, 0, 20, 10}, false);
    AtAvoidUpdate(0);
    delete a;  // b's pass list neighbour goes away
    AtAvoidUpdate(0);
    EXPECT_FLOAT_EQ(b->rect.lower, 0);
    delete b;
    EXPECT_EQ(AtAvoidCount(), 0u);
}

TEST(AtPlace, RectanglesAreCentredOnTheAnchorAndKeptInsideTheView) {
    struct Case {
        FrPoint anchor, offset;
        float w, h;
        AtRect want;
    } const cases[] = {
        {{100, 50}, {0, 0}, 40, 20, {80, 40, 120, 60}},
        {{100, 50}, {5, -15}, 40, 20, {85, 25, 125, 45}},
        // Right edge past W - 1 = 199: moved left to end there.
        {{190, 50}, {0, 0}, 40, 20, {159, 40, 199, 60}},
        // Left edge below 1: moved right to start there.
        {{5, 50}, {0, 0}, 40, 20, {1, 40, 41, 60}},
        // Taller than the view: no vertical clamp.
        {{100, 50}, {0, 0}, 40, 500, {80, -200, 120, 300}},
    };
    for (const Case& c : cases) {
        const AtRect r = AtPlaceRectAt(c.anchor, c.offset, c.w, c.h, 200);
        EXPECT_FLOAT_EQ(r.left, c.want.left);
        EXPECT_FLOAT_EQ(r.lower, c.want.lower);
        EXPECT_FLOAT_EQ(r.right, c.want.right);
        EXPECT_FLOAT_EQ(r.upper, c.want.upper);
    }
}

TEST(AtPlace, ProjectedAnchorsOnTheEdgeShowAndThoseBehindTheCameraHide) {
    struct Case {
        Vector3 p;
        bool shown;
        FrPoint n;
    } const cases[] = {
        {{1, -1, 1}, true, {1, -1}},                               // exactly on the edge
        {{2, 1, 4}, true, {0.5f, 0.25f}}, {{3, 0, 2}, false, {}},  // right of the view
        {{0.5f, 0, 0}, false, {}},  // in the eye's plane: no division by 0
        {{0, 0, -0.0f}, false, {}},       {{-0.5f, 0.5f, -1}, false, {}},  // behind the camera
    };
    for (const Case& c : cases) {
        FrPoint n{9, 9};
        EXPECT_EQ(AtProjectClip(c.p, &n), c.shown) << c.p.x << " " << c.p.y << " " << c.p.z;
        if (c.shown) {
            EXPECT_FLOAT_EQ(n.x, c.n.x);
            EXPECT_FLOAT_EQ(n.y, c.n.y);
        }
    }
}

TEST(AtName, PlatesFadeWithDistanceUnlessAlwaysOpaque) {
    struct Case {
        float distance;
        bool opaque;
        float want;
    } const cases[] = {
        {500, false, 1.0f},
        {1000, false, 1.0f},
        // 2000: f = (4e6 - 1e6) x 1.25e-7 = 0.375; 0.55 + 0.45 x 0.625.
        {2000, false, 0.83125f},
        {3000, false, 0.55f},
        {5000, false, 0.55f},
        {5000, true, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AtNameOpacity(c.distance * c.distance, c.opaque), c.want, 1e-5f) << c.distance;
}

TEST(AtName, TheSecondLineAddsItsHeightAndAGap) {
    const FrSize one = AtNameMeasureSize({80, 16}, {0, 0});
    EXPECT_FLOAT_EQ(one.width, 82);
    EXPECT_FLOAT_EQ(one.height, 17);
    const FrSize two = AtNameMeasureSize({80, 16}, {120, 14});
    EXPECT_FLOAT_EQ(two.width, 122);
    EXPECT_FLOAT_EQ(two.height, 16 + 14 + 1 + 5);
}

TEST(AtName, TheEventWordsNameTheRecordFields) {
    static const char16_t kName[] = {u'N', 0};
    const FrWord words[11] = {
        77, 1,           0, reinterpret_cast<FrWord>(kName), uint32_t(-2), 0x80402010u, 5, 0x100,
        0,  0xFF000000u, 3};
    const AtNameDesc d = AtNameDescFromWords(words);
    EXPECT_EQ(d.agent, 77u);
    EXPECT_EQ(d.plate, 1u);
    EXPECT_EQ(d.interactive, 0u);
    EXPECT_EQ(d.name, kName);
    EXPECT_EQ(d.z, -2);
    EXPECT_EQ(d.nameColor[0], 0x10);
    EXPECT_EQ(d.nameColor[3], 0x80);
    EXPECT_EQ(d.nameFont, 5u);
    EXPECT_EQ(d.nameStyle, 0x100u);
    EXPECT_EQ(d.desc, nullptr);
    EXPECT_EQ(d.descColor[3], 0xFF);
    EXPECT_EQ(d.descFont, 3u);
}

std::u16string pProcessed(const std::u16string& in, bool shorten, uint32_t level = 0) {
    Array<char16_t> a;
    a.Append(in.data(), static_cast<uint32_t>(in.size()));
    a.Append(u'\0');
    AtMonologProcess(&a, level, shorten);
    EXPECT_GT(a.Count(), 0u);
    EXPECT_EQ(a[a.Count() - 1], u'\0');
    return std::u16string(a.Data());
}

TEST(AtMonolog, BubbleTextsLoseLinkCodesAndParagraphMarks) {
    struct Case {
        const char16_t* in;
        bool shorten;
        const char16_t* out;
    } const cases[] = {
        {u"Take [Blade;xyz] now", false, u"Take [Blade] now"},
        {u"[a;1] and [b;22]", false, u"[a] and [b]"},
        {u"open [bracket only", false, u"open [bracket only"},
        {u"[;x] then [a;b]", false, u"[;x] then [a;b]"},
        {u"[a;] then [b;c]", false, u"[a;] then [b;c]"},
        {u"a<p>b<p>c", false, u"abc"},
        {u"a<b>c<p>d", false, u"a<b>c<p>d"},
        {u"", false, u""},
        // 31 characters stay; 32 become 28 and "...".
        {u"abcdefghijklmnopqrstuvwxyz01234", true, u"abcdefghijklmnopqrstuvwxyz01234"},
        {u"abcdefghijklmnopqrstuvwxyz012345", true, u"abcdefghijklmnopqrstuvwxyz01..."},
        {u"abcdefghijklmnopqrstuvwxyz012345", false, u"abcdefghijklmnopqrstuvwxyz012345"},
        // The link code counts before the cut: 34 characters, 31 after.
        {u"abcdefghijklmnopqrstuvwxy[z;12]", true, u"abcdefghijklmnopqrstuvwxy[z]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pProcessed(c.in, c.shorten), std::u16string(c.out))
            << std::string(c.in, c.in + std::char_traits<char16_t>::length(c.in));
}

TEST(AtMonolog, TheChatFilterRunsAtTheGivenLevel) {
    const char16_t* words[] = {u"darn"};
    CtFilterSetWords(words, 1);
    EXPECT_EQ(pProcessed(u"oh darn it", false, 1), u"oh **** it");
    EXPECT_EQ(pProcessed(u"oh darn it", false, 0), u"oh darn it");
    CtFilterShutdown();
}

TEST(AtMonolog, TheTailPointsAtTheSpeakerWithinTheBody) {
    // A bubble 100 wide: the tail starts between 4 and 100 - 12 = 88.
    EXPECT_FLOAT_EQ(AtMonologTail(-30, 100, 100), 4);
    EXPECT_FLOAT_EQ(AtMonologTail(2, 100, 100), 4);
    EXPECT_FLOAT_EQ(AtMonologTail(50, 100, 100), 46);
    EXPECT_FLOAT_EQ(AtMonologTail(400, 100, 100), 88);
}

// A float with a fixed rectangle in the floats list.
struct AtTestFloat : AtFloatBase {
    explicit AtTestFloat(AtRect r) : AtFloatBase(0) {
        rect = r;
        pos = {r.left, r.lower};
    }
};

TEST(AtFloatList, NewFloatsArePushedToAlternateSides) {
    ASSERT_EQ(AtFloatsCount(), 0u);
    AtTestFloat a({0, 0, 10, 10});
    // Alone: not shifted.
    AtFloatAvoid(&a, 4);
    EXPECT_FLOAT_EQ(a.offset.x, 0);
    AtFloatsAppend(&a);
    // On the same place: shifted by the overlap (10) and then the gap (4).
    AtTestFloat b({0, 0, 10, 10});
    AtFloatAvoid(&b, 4);
    EXPECT_FLOAT_EQ(std::fabs(b.offset.x), 14);
    EXPECT_FLOAT_EQ(std::fabs(b.rect.left), 10);  // the gap leaves the rectangle
    AtFloatsAppend(&b);
    // The next one goes the other way and clears a in one shift.
    AtTestFloat c({0, 0, 10, 10});
    AtFloatAvoid(&c, 4);
    EXPECT_FLOAT_EQ(std::fabs(c.offset.x), 14);
    EXPECT_LT(b.offset.x * c.offset.x, 0);
    AtFloatsAppend(&c);
    // Then the first side again: past a and past b, 20 and the gap.
    AtTestFloat d({0, 0, 10, 10});
    AtFloatAvoid(&d, 10);
    EXPECT_FLOAT_EQ(d.offset.x, b.offset.x > 0 ? 30 : -30);
    EXPECT_EQ(AtFloatsCount(), 3u);
}

TEST(AtFloatList, FloatsLeaveTheListWhenDestroyed) {
    {
        AtTestFloat a({0, 0, 1, 1});
        AtFloatsAppend(&a);
        EXPECT_EQ(AtFloatsFirst(), &a);
    }
    EXPECT_EQ(AtFloatsCount(), 0u);
    EXPECT_EQ(AtFloatsFirst(), nullptr);
}

TEST(AtFloatFade, TextsFadeInAndOutAlongTheirPath) {
    struct Case {
        float p;
        uint32_t style, alpha;
    } const cases[] = {
        {0, 1, 0},       {0.125f, 1, 128},  // 0.125 x 255 / 0.25 = 127.5
        {0.25f, 1, 255},                    // full opacity at a quarter of the path
        {0.75f, 1, 255}, {0.875f, 1, 128}, {1.0f, 1, 0}, {0.025f, 0, 128},  // 0.025 x 255 / 0.05
        {0.5f, 0, 255},  {0.75f, 0, 128},                                   // 0.25 x 255 / 0.5
    };
    for (const Case& c : cases) EXPECT_EQ(AtFloatAlpha(c.p, c.style), c.alpha) << c.p;
}

TEST(AtFloatCurves, KeysInterpolateLinearlyOrAlongTheSpline) {
    // Profile 2 scale is linear: halfway between its keys.
    EXPECT_NEAR(AtCurveEval(AtProfileCurve(2, 0), 0.2186910f / 2), (0.432134f + 0.757401f) / 2,
                1e-5f);
    // Before the first key and after the last: the end values.
    EXPECT_FLOAT_EQ(AtCurveEval(AtProfileCurve(0, 1), -1), 0.001f);
    EXPECT_FLOAT_EQ(AtCurveEval(AtProfileCurve(0, 1), 2), 0);
    // On a key: its value.
    EXPECT_NEAR(AtCurveEval(AtProfileCurve(0, 1), 0.424039f), 1.0f, 1e-5f);
    // Profile 1 alpha halfway between (1.12, 1) and (1.25, 0): Catmull-Rom with
    // p0 = p1 = 1, p2 = p3 = 0 at f = 0.5:
    // 0.5 (2 p1 + (p2 - p0) f + (2 p0 - 5 p1 + 4 p2 - p3) f^2 + (3 p1 - p0 - 3 p2 + p3) f^3) = 0.5.
    EXPECT_NEAR(AtCurveEval(AtProfileCurve(1, 1), 1.185f), 0.5f, 1e-5f);
    // A single key holds its value.
    EXPECT_FLOAT_EQ(AtCurveEval(AtProfileCurve(2, 2), 0.7f), 22.102146f);
    const AtCurve none{nullptr, 0, 0};
    EXPECT_FLOAT_EQ(AtCurveEval(none, 1), 0);
    for (uint32_t p = 0; p < 3; ++p) EXPECT_FLOAT_EQ(AtProfileDuration(p), 1.25f);
}

TEST(AtFloatNumbers, NumbersShowTheirSignAndLowestFiveDigits) {
    struct Case {
        int32_t value;
        std::vector<uint8_t> glyphs;  // 10 minus, 11 plus
    } const cases[] = {
        {0, {0}},
        {7, {11, 7}},
        {-1, {10, 1}},
        {-1234, {10, 1, 2, 3, 4}},
        {99999, {11, 9, 9, 9, 9, 9}},
        {123456, {11, 2, 3, 4, 5, 6}},
        // The lowest value is shown as the largest magnitude, 2147483647.
        {INT_MIN, {10, 8, 3, 6, 4, 7}},
        {INT_MAX, {11, 8, 3, 6, 4, 7}},
    };
    for (const Case& c : cases) {
        uint8_t g[6] = {};
        const uint32_t n = AtNumberGlyphs(c.value, g);
        EXPECT_EQ(std::vector<uint8_t>(g, g + n), c.glyphs) << c.value;
    }
}

TEST(AtFloatNumbers, TheDigitMaterialFollowsKindValueAndSource) {
    struct Case {
        uint32_t kind;
        int32_t value;
        bool friendly;
        uint32_t file;
    } const cases[] = {
        {2, 10, false, 265566}, {2, -10, true, 265566}, {5, 10, false, 265569},
        {0, 10, false, 265565}, {0, 0, false, 265567},  {0, -3, false, 265567},
        {0, -3, true, 265568},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AtNumberMaterialFile(c.kind, c.value, c.friendly), c.file)
            << c.kind << " " << c.value;
}

TEST(AtFloatNumbers, TheSizeFactorFollowsScalePreferenceAndDistance) {
    EXPECT_NEAR(AtModelFloatFactor(1, 100, false, 0), 1.5f, 1e-6f);
    EXPECT_NEAR(AtModelFloatFactor(1, 0, false, 0), 0.7f, 1e-6f);
    // A larger text scale makes the floats smaller: 1 / 2 x 1.5.
    EXPECT_NEAR(AtModelFloatFactor(2, 100, false, 0), 0.75f, 1e-6f);
    // 1000 units away: x (1.1 - 0.1).
    EXPECT_NEAR(AtModelFloatFactor(1, 100, true, 1e6f), 1.5f, 1e-5f);
    // Far away the factor stops at 0.5.
    EXPECT_FLOAT_EQ(AtModelFloatFactor(1, 100, true, 1e8f), 0.5f);
}

}  // namespace
