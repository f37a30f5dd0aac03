// The frontier's influence field: the border between two rival outposts, the
// weights near and far, and the finite direction where a side has no site in reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Products/Zv/Map/GmMapFrontier.h"

namespace {

CFrontierField pTwoSites(float apart) {
    CFrontierField f;
    f.SetFalloff(20, 500, 1000, 0);
    f.SetSite(1, 0, {0, 0});
    f.SetSite(2, 1, {apart, 0});
    return f;
}

TEST(GmMapFrontierTest, TwoSitesAHundredApartMeetOnTheirBisector) {
    const CFrontierField f = pTwoSites(100);
    // Midpoint: each weight is 1 / (50 / 20 + 1) = 1 / 3.5.
    const FrontierSample mid = f.Evaluate(0, {50, 0});
    EXPECT_NEAR(mid.value, 0, 1e-6);
    EXPECT_NEAR(mid.rivalWeight, 1 / 3.5, 1e-6);
    // Along the bisector the value stays 0 and the rival weight falls with distance.
    const FrontierSample up = f.Evaluate(0, {50, 200});
    EXPECT_NEAR(up.value, 0, 1e-6);
    EXPECT_NEAR(up.rivalWeight, 1 / (std::sqrt(50.0 * 50 + 200 * 200) / 20 + 1), 1e-6);
    // At (20, 0): own weight 1 / 2, rival 1 / 5; Fs = 1 / 3, Fo = 1 / 6.
    const FrontierSample near = f.Evaluate(0, {20, 0});
    EXPECT_NEAR(near.value, 1.0 / 3 - 1.0 / 6, 1e-6);
    // Direction: (Fs / Ws) (20, 0) w^2 / 20 / 20 - (Fo / Wo) (-80, 0) w^2 / 20 / 80
    // = (2 / 3) 0.0125 + (5 / 6) 0.002 = 0.01.
    EXPECT_NEAR(near.direction.x, 0.01, 1e-6);
    EXPECT_NEAR(near.direction.y, 0, 1e-9);
    // The rival side sees the opposite value.
    EXPECT_NEAR(f.Evaluate(1, {20, 0}).value, -(1.0 / 3 - 1.0 / 6), 1e-6);
}

TEST(GmMapFrontierTest, WeightsFallLinearlyBeyondTheNearRadiusAndStopAtTheFar) {
    CFrontierField f;
    f.SetFalloff(20, 500, 1000, 0);
    float w = 0, k = 0;
    // e = 1 / (500 / 20 + 1) = 1 / 26; at 750 the line gives e x 250 / 500 = 1 / 52.
    ASSERT_TRUE(f.Weight(750, &w, &k));
    EXPECT_NEAR(w, 1.0 / 52, 1e-7);
    ASSERT_TRUE(f.Weight(500, &w, &k));
    EXPECT_NEAR(w, 1.0 / 26, 1e-7);
    EXPECT_FALSE(f.Weight(1000, &w, &k));
    ASSERT_TRUE(f.Weight(0, &w, &k));
    EXPECT_FLOAT_EQ(w, 1);
    EXPECT_EQ(k, 0);  // on the site: no direction
}

TEST(GmMapFrontierTest, EmptyGroupsAndSitesUnderTheSampleStayFinite) {
    CFrontierField f;
    f.SetFalloff(20, 500, 1000, 0);
    f.SetSite(1, 0, {0, 0});
    const Vector2 points[] = {{0, 0}, {300, 0}, {1200, 0}, {0, 999.9f}};
    for (const Vector2& p : points) {
        const FrontierSample s = f.Evaluate(0, p);
        EXPECT_TRUE(std::isfinite(s.value) && std::isfinite(s.direction.x) &&
                    std::isfinite(s.direction.y))
            << p.x << " " << p.y;
        EXPECT_EQ(s.rivalWeight, 0);
    }
    // Beyond the far radius a lone site gives exactly nothing.
    const FrontierSample far = f.Evaluate(0, {1200, 0});
    EXPECT_EQ(far.value, 0);
    EXPECT_EQ(far.direction.x, 0);
    EXPECT_GT(f.Evaluate(0, {300, 0}).value, 0);
}

TEST(GmMapFrontierTest, OnlyRealChangesDirtyTheField) {
    CFrontierField f = pTwoSites(100);
    f.dirty = false;
    EXPECT_FALSE(f.SetSite(1, 0, {0.0005f, -0.0005f}));
    EXPECT_FALSE(f.SetFalloff(20, 500, 1000, 0));
    EXPECT_FALSE(f.dirty);
    EXPECT_TRUE(f.SetSite(1, 1, {0, 0}));  // another side
    EXPECT_TRUE(f.dirty);
    f.dirty = false;
    EXPECT_TRUE(f.RemoveSite(2));
    EXPECT_FALSE(f.RemoveSite(2));
    EXPECT_TRUE(f.dirty);
    EXPECT_EQ(f.SiteCount(), 1u);
}

// The created overlay's settings: falloff (20, 500, 1000, 0), 25-unit cells, alpha over 0.17 ..
// 0.18.
CFrontierField pCreatedField(Vector2 a, Vector2 b) {
    CFrontierField f;
    f.SetFalloff(20, 500, 1000, 0);
    f.SetCellSize(25);
    f.SetAlphaRamp(0.17f, 0.18f);
    f.SetSite(1, 0, a);
    f.SetSite(2, 1, b);
    return f;
}

TEST(GmMapFrontierTest, TheTracedBorderIsTheBisectorAndItsBandLiesOnTheOwnSide) {
    // Sites at x 10 and 120: the bisector x = 65 falls between the samples (x 10 + 25 k);
    // with sites 100 apart it would lie on a column of samples, whose value 0 makes no crossing.
    const CFrontierField f = pCreatedField({10, 0}, {120, 0});
    const auto chains = f.TraceBorders(0);
    ASSERT_FALSE(chains.empty());
    size_t nodes = 0;
    float lowY = INFINITY, highY = -INFINITY;
    for (const auto& c : chains)
        for (const CFrontierField::Node& n : c) {
            ++nodes;
            EXPECT_NEAR(n.at.x, 65, 1.0) << n.at.y;  // linear interpolation of a smooth field
            lowY = std::min(lowY, n.at.y);
            highY = std::max(highY, n.at.y);
        }
    EXPECT_GT(nodes, 20u);
    EXPECT_LT(lowY, -200);
    EXPECT_GT(highY, 200);
    std::vector<CFrontierField::BandVertex> v;
    std::vector<uint16_t> idx;
    f.BuildBand(chains, 0.5f, &v, &idx);
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(idx.size() % 6, 0u);
    for (size_t k = 0; k + 1 < v.size(); k += 2) {
        // Pairs: (inner, v 1) then (border node, v 0); kind 0's side is towards x 10.
        EXPECT_EQ(v[k].v, 1.0f);
        EXPECT_EQ(v[k + 1].v, 0.0f);
        EXPECT_NEAR(v[k + 1].x - v[k].x, 32, 2.0);
        // Opaque where the rival weight passes 0.18 (within 91.1 of the sites: |y| below
        // 72.6 on the bisector, 55 from each), gone below 0.17 (beyond 97.6: |y| above 80.6,
        // plus one 25-unit segment that ends there).
        if (std::fabs(v[k + 1].y) < 70) {
            EXPECT_EQ(v[k].colour >> 24, 255u) << v[k + 1].y;
        }
        EXPECT_LT(std::fabs(v[k + 1].y), 110) << "a vertex where the band is faded out";
    }
}

TEST(GmMapFrontierTest, FarApartSitesAndLoneSitesShowNoBand) {
    // 200 apart: on the border the rival weight stays below 0.17 (1 / (100 / 20 + 1) = 0.167).
    const CFrontierField far = pCreatedField({10, 0}, {210, 0});
    std::vector<CFrontierField::BandVertex> v;
    std::vector<uint16_t> idx;
    far.BuildBand(far.TraceBorders(0), 0.5f, &v, &idx);
    EXPECT_TRUE(v.empty());
    // A lone site: its value is positive in reach and exactly 0 beyond; no crossing at all.
    CFrontierField lone;
    lone.SetFalloff(20, 500, 1000, 0);
    lone.SetCellSize(25);
    lone.SetSite(1, 0, {10, 0});
    EXPECT_TRUE(lone.TraceBorders(0).empty());
    EXPECT_TRUE(CFrontierField().TraceBorders(0).empty());
}

}  // namespace
