// Composite components, appearance words, link points and the scale of linked items.
#include "CpsTestFixture.h"
#include "Products/Zv/Av/CpsAppearance.h"
#include "Products/Zv/Av/CpsComponent.h"

namespace {

using namespace cps_test;

// Runs each fixture test against the comp.cps table, loaded afresh in SetUp. The appearance and
// link tests further down are plain TESTs, because they compute from their arguments alone.
class CpsComponentTest : public CpsTest {
protected:
    void SetUp() override {
        CpsTest::SetUp();
        LoadData("comp.cps");
    }
};

// comp.cps (tools/cpsbuild): 1 a face {0: 100, 1: 0x5000, 3: 0x5100}; 2 an
// item of kind 14 {0: 300, 1: 0x6000, 2: 0x6100}; 3 an item of kind 15 with
// forced tint B {0: 310}; 4 kind 13 kept under items {5: 600, 9: 700}.
TEST_F(CpsComponentTest, SettingTakesTheSexsValuesAndTheTintsTheCompositeAsks) {
    // Component texture k comes from value k + 1 for sex 0 and from value k + 6 for sex 1, and
    // variant holds that offset of 0 or 5. Composite 4 shows both: for sex 1 value 5 gives
    // geometry 600 and value 9 gives texture 3, while for sex 0 the same composite has neither
    // geometry nor textures.
    struct Case {
        uint32_t id, sex, half, flags, geometry, variant;
        bool textures[4];
    } cases[] = {
        // Not an item: both tints.
        {1, 0, 0, CPS_COMP_TINT_A | CPS_COMP_TINT_B, 100, 0, {true, false, true, false}},
        // An item: tint A because texture 1 (value 2) is there, no tint B.
        {2, 0, 0, CPS_COMP_TINT_A, 300, 0, {true, true, false, false}},
        // An item whose header forces tint B.
        {3, 0, 0, CPS_COMP_TINT_B, 310, 0, {false, false, false, false}},
        // Sex 1 reads values 5-9; keep-base and half resolution flags.
        {4,
         1,
         1,
         CPS_COMP_TINT_A | CPS_COMP_TINT_B | CPS_COMP_KEEP_BASE | CPS_COMP_HALF,
         600,
         5,
         {false, false, false, true}},
        {4,
         0,
         0,
         CPS_COMP_TINT_A | CPS_COMP_TINT_B | CPS_COMP_KEEP_BASE,
         0,
         0,
         {false, false, false, false}},
    };
    for (const Case& c : cases) {
        CpsComponent comp;
        // Starts at a value the call never answers, so the check for 0 also proves that the output
        // was written.
        uint32_t pending = 9;
        CpsComponentSet(&comp, c.id, c.sex, c.half, &pending);
        // This test stores no texture files. With neither the full nor the half file present, the
        // cache makes a texture by name, and that does not count as a pending substitute.
        EXPECT_EQ(pending, 0u) << c.id;
        EXPECT_EQ(comp.compositeId, c.id);
        EXPECT_EQ(comp.flags, c.flags) << c.id << "/" << c.sex;
        EXPECT_EQ(comp.variant, c.variant) << c.id;
        uint32_t keep = 9;
        EXPECT_EQ(CpsComponentGetGeometry(&comp, &keep), c.geometry) << c.id << "/" << c.sex;
        // Keep-base is reported even where the geometry is 0, as for composite 4 with sex 0.
        EXPECT_EQ(keep, (c.flags & CPS_COMP_KEEP_BASE) ? 1u : 0u);
        for (uint32_t k = 0; k < 4; ++k)
            EXPECT_EQ(comp.texture[k] != nullptr, c.textures[k]) << c.id << " texture " << k;
        CpsComponentClear(&comp);
        EXPECT_EQ(comp.compositeId, 0u);
        EXPECT_EQ(comp.flags, 0u);
        for (HGrTexture t : comp.texture) EXPECT_EQ(t, nullptr);
    }
}

TEST_F(CpsComponentTest, AnIdBeyondTheTableLeavesTheComponentEmpty) {
    CpsComponent comp;
    // Filled first, so that the checks below show a refused id emptying the component instead of
    // leaving composite 2 in it.
    CpsComponentSet(&comp, 2, 0, 0, nullptr);
    uint32_t pending = 9;
    CpsComponentSet(&comp, 5, 0, 0, &pending);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(comp.compositeId, 0u);
    EXPECT_EQ(comp.texture[0], nullptr);
    // The pending output is optional: null is accepted for a refused id as well as for a valid
    // one.
    CpsComponentSet(&comp, 0xFFFFu, 1, 1, nullptr);
    EXPECT_EQ(comp.compositeId, 0u);
}

TEST_F(CpsComponentTest, ASubstituteTextureIsPendingUntilTheFullFileArrives) {
    Put(0x5001, "tex-half.tga");  // 8 x 4: the substitute is 16 x 8
    CpsComponent comp;
    uint32_t pending = 0;
    CpsComponentSet(&comp, 1, 0, 0, &pending);
    EXPECT_EQ(pending, 1u);
    // Only texture 0 is marked. Composite 1's other texture, 0x5100, gets no half file in this
    // test, so it has nothing to be substituted from and adds no bit.
    EXPECT_EQ(comp.flags & CPS_COMP_SUBSTITUTES, 1u << CPS_COMP_SUBSTITUTE_SHIFT);
    uint32_t w, h, levels, flags;
    Size(comp.texture[0], &w, &h, &levels, &flags);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 8u);
    const uint32_t substituteId = GrTextureGetId(comp.texture[0]);

    // Polling while the full file is still missing must keep the same texture and go on reporting
    // it as pending.
    CpsComponentPoll(&comp, &pending);
    EXPECT_EQ(pending, 1u);
    EXPECT_EQ(GrTextureGetId(comp.texture[0]), substituteId);

    // Storing the file changes nothing in the component by itself; the next poll finds it, swaps
    // the texture and clears the substitute bit.
    Put(0x5000, "tex-full.tga");
    CpsComponentPoll(&comp, &pending);
    EXPECT_EQ(pending, 0u);
    EXPECT_EQ(comp.flags & CPS_COMP_SUBSTITUTES, 0u);
    EXPECT_NE(GrTextureGetId(comp.texture[0]), substituteId);
    CpsComponentClear(&comp);

    // At half resolution the half file is asked for: no substitute.
    CpsComponentSet(&comp, 1, 0, 1, &pending);
    EXPECT_EQ(pending, 0u);
    CpsComponentClear(&comp);
}

TEST_F(CpsComponentTest, TintsComeFromColourRecordsOrFiveValues) {
    CpsComponent comp;
    CpsComponentSet(&comp, 1, 0, 0, nullptr);
    // (192 - 128) / 255, 32 x 4 / 256, 64 x 2 pi / 256, 128 x 4 / 256, 64 x 2 / 256.
    const uint8_t record[5] = {192, 32, 64, 128, 64};
    // A record sets tint A alone, and tint B stays null until something sets it. The brightness
    // byte is centred on 128, so smaller bytes darken: 0 would give -128 / 255.
    CpsComponentSetTintA(&comp, record);
    ASSERT_NE(comp.tintA, nullptr);
    EXPECT_EQ(comp.tintB, nullptr);
    EXPECT_FLOAT_EQ(comp.tintA->values.brightness, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(comp.tintA->values.contrast, 0.5f);
    EXPECT_NEAR(comp.tintA->values.hue, 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(comp.tintA->values.saturation, 2.0f);
    EXPECT_FLOAT_EQ(comp.tintA->values.value, 0.5f);
    // The five values are brightness, contrast, hue, saturation and value, taken as they are
    // without the record's byte scaling. They go to both tints: A's saturation drops from 2.0 to
    // 0.4, and B is created as an object of its own.
    CpsComponentSetTints(&comp, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f);
    ASSERT_NE(comp.tintB, nullptr);
    EXPECT_NE(comp.tintA, comp.tintB);
    EXPECT_FLOAT_EQ(comp.tintA->values.saturation, 0.4f);
    EXPECT_FLOAT_EQ(comp.tintB->values.hue, 0.3f);
    CpsComponentClear(&comp);
    EXPECT_EQ(comp.tintA, nullptr);
    EXPECT_EQ(comp.tintB, nullptr);
}

// An appearance word from its fields (first bit, width): face (15, 5), hair
// colour (10, 5), hair style (24, 6), profession (20, 4), race (30, 2),
// height (1, 4, signed), sex (0, 1), skin (5, 5).
uint32_t pWord(uint32_t face, uint32_t hairColor, uint32_t style, uint32_t profession,
               uint32_t race, int32_t height, uint32_t sex, uint32_t skin) {
    // The fields fill all 32 bits without gaps. Only the height is masked, to four bits of two's
    // complement: -8 becomes 8 and -1 becomes 15. The others must fit their widths, since a face
    // of 32 would spill into the profession at bit 20.
    return face << 15 | hairColor << 10 | style << 24 | profession << 20 | race << 30 |
           (uint32_t(height) & 15) << 1 | sex | skin << 5;
}

TEST(CpsAppearanceTest, WordsDecodeToTheirFieldsAndRace3OrProfessionsAbove10AreRefused) {
    // The first case puts most fields at their largest accepted value, so a wrong shift or width
    // shows up in a neighbour. The refused ones cover race 3 with a good profession, then
    // professions 11 and 15 with good races.
    struct Case {
        uint32_t face, hairColor, style, profession, race;
        int32_t height;
        uint32_t sex, skin, valid;
    } cases[] = {
        {31, 17, 63, 10, 2, -8, 1, 31, 1}, {0, 0, 0, 0, 0, 7, 0, 0, 1},
        {5, 3, 9, 4, 3, 0, 0, 2, 0},       {5, 3, 9, 11, 1, -1, 1, 2, 0},
        {5, 3, 9, 15, 0, 3, 0, 2, 0},
    };
    for (const Case& c : cases) {
        CpsAppearance a;
        const uint32_t w =
            pWord(c.face, c.hairColor, c.style, c.profession, c.race, c.height, c.sex, c.skin);
        // A refused word still has all its fields decoded, so callers must go by the return value
        // and not by the contents.
        EXPECT_EQ(CpsAppearanceDecode(w, &a), c.valid) << std::hex << w;
        EXPECT_EQ(a.face, c.face);
        EXPECT_EQ(a.hairColor, c.hairColor);
        EXPECT_EQ(a.hairStyle, c.style);
        EXPECT_EQ(a.profession, c.profession);
        EXPECT_EQ(a.race, c.race);
        EXPECT_EQ(a.height, c.height);
        EXPECT_EQ(a.sex, c.sex);
        EXPECT_EQ(a.skin, c.skin);
    }
}

TEST(CpsAppearanceTest, TheHeightScaleSpansTheProfessionsRange) {
    // base (per profession) - 0.08 to + 0.08, both 0.06 lower for sex 1,
    // at (height + 8) / 15 of the way.
    struct Case {
        // The bases follow from the cases: profession 3 with sex 1 starts at 0.95 - 0.08 - 0.06 =
        // 0.81, and height 0 adds 8/15 of 0.16. Heights -8 and 7 hit the two ends exactly, as in
        // 0.92 and 1.08 for profession 0.
        uint32_t profession, sex;
        int32_t height;
        float scale;
    } cases[] = {
        {3, 1, 0, 0.81f + 8 * 0.16f / 15},  // 0.8953
        {0, 0, -8, 0.92f},
        {0, 0, 7, 1.08f},
        {1, 0, 7, 1.13f},
        {5, 1, -8, 0.91f},
        {10, 1, 7, 1.02f},
    };
    for (const Case& c : cases) {
        const uint32_t w = pWord(0, 0, 0, c.profession, 0, c.height, c.sex, 0);
        EXPECT_NEAR(CpsHeightScale(w, c.sex, c.profession), c.scale, 1e-5f)
            << c.profession << "/" << c.sex << "/" << c.height;
    }
}

TEST(CpsLinkTest, ItemTypesShowAtTheirLinkPoints) {
    // The points are a bit mask, bit n standing for link point n: 2 is point 1 alone, and 3 for
    // type 32 is points 0 and 1 together. Types without a link point give 0.
    struct Case {
        uint32_t type, points;
    } cases[] = {{1, 2},  {2, 2},  {6, 2}, {22, 2}, {26, 2}, {27, 2}, {28, 2},
                 {36, 2}, {42, 2}, {5, 1}, {12, 1}, {15, 1}, {35, 1}, {16, 4},
                 {24, 8}, {32, 3}, {0, 0}, {3, 0},  {25, 0}, {255, 0}};
    for (const Case& c : cases) EXPECT_EQ(CpsLinkPointsOfType(c.type), c.points) << c.type;
}

TEST(CpsLinkTest, LinkedItemsTakeTheFileScaleOrFollowTheModelsHeight) {
    // A file scale other than 1.0 wins whatever the height is. At exactly 1.0 the height picks a
    // step, not a slope: 40 and 0 both give 0.8, 100 gives 1.2, and 48 and 96 both still give 1.0.
    struct Case {
        float fileScale, height, scale;
    } cases[] = {{1.0f, 40, 0.8f}, {1.0f, 100, 1.2f}, {1.0f, 60, 1.0f},
                 {1.0f, 48, 1.0f}, {1.0f, 96, 1.0f},  {1.0f, 0, 0.8f},
                 {1.5f, 40, 1.5f}, {1.5f, 60, 1.5f},  {0.9f, 200, 0.9f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CpsLinkScale(c.fileScale, c.height), c.scale)
            << c.fileScale << "/" << c.height;
}

}  // namespace
