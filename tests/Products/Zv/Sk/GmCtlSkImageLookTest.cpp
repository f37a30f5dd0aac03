// The skill picture's border and kind colour by skill kind, and which of its
// overlays show.
#include <gtest/gtest.h>

#include <vector>

#include "ConstTableFixture.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "client/game/ConstTable.h"

namespace {

constexpr uint32_t kLook = GM_SK_IMAGE_KIND_LOOK;

TEST(GmCtlSkImageLook, BorderAndColourByKind) {
    // {skill, type, profession, elite}.
    struct Skill {
        uint32_t id, type, profession, elite;
    };
    const Skill defs[] = {{1, 4, 0, 0},  {2, 4, 0, 1}, {3, 6, 3, 0}, {4, 6, 3, 1},  {5, 6, 10, 0},
                          {6, 6, 10, 1}, {7, 8, 0, 0}, {8, 8, 0, 1}, {9, 12, 0, 0}, {10, 12, 0, 1}};
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    for (const Skill& d : defs) {
        skills.words[d.id * 40 + 3] = d.type;
        skills.words[d.id * 40 + 4] = d.elite ? 1u << 2 : 0;
        skills.words[d.id * 40 + 10] = d.profession;  // byte 40
    }
    const std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    // {skill, border with the kind look, its sheet cell, colour B, G, R}.
    struct Case {
        uint32_t skill, border, cell;
        uint8_t b, g, r;
    };
    const Case cases[] = {
        {1, 4, 8, 181, 61, 233}, {2, 5, 9, 181, 61, 233},   {3, 2, 6, 56, 212, 168},
        {4, 3, 7, 56, 212, 168}, {5, 10, 10, 73, 159, 190}, {6, 11, 11, 73, 159, 190},
        {7, 0, 4, 62, 177, 223}, {8, 1, 5, 62, 177, 223},   {9, 6, 2, 73, 156, 78},
        {10, 7, 3, 73, 156, 78}, {0, 8, 0, 255, 255, 255},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GmCtlSkImageBorderIndex(c.skill, kLook), c.border) << c.skill;
        EXPECT_EQ(GmCtlSkImageBorderCell(c.border), c.cell) << c.skill;
        uint8_t colour[4];
        GmCtlSkImageKindColour(c.skill, kLook, colour);
        EXPECT_EQ(colour[0], c.b) << c.skill;
        EXPECT_EQ(colour[1], c.g) << c.skill;
        EXPECT_EQ(colour[2], c.r) << c.skill;
        EXPECT_EQ(colour[3], 255) << c.skill;
    }
    // Without the kind look: the neutral border (elite 9) and the grey colour.
    EXPECT_EQ(GmCtlSkImageBorderIndex(1, 0), 8u);
    EXPECT_EQ(GmCtlSkImageBorderIndex(2, 0), 9u);
    uint8_t grey[4];
    GmCtlSkImageKindColour(3, 0, grey);
    EXPECT_EQ(grey[0], 187);
    EXPECT_EQ(grey[1], 193);
    EXPECT_EQ(grey[2], 195);
    GmCtlSkImageKindColour(0, 0, grey);
    EXPECT_EQ(grey[0], 255);
    ConstTableReset();
}

TEST(GmCtlSkImageLook, OverlaysCoverEachOtherInOrder) {
    using O = GmSkImageOverlays;
    // The cover hides the clock; without it the clock shows.
    GmSkImageShown s = GmCtlSkImageArbitrate(O{true, true, false, false, false, false});
    EXPECT_TRUE(s.cover);
    EXPECT_FALSE(s.clock);
    s = GmCtlSkImageArbitrate(O{false, true, false, false, false, false});
    EXPECT_TRUE(s.clock);
    // The clock hides the pulse but not the fill; the pulse hides the fill.
    s = GmCtlSkImageArbitrate(O{false, true, true, true, false, false});
    EXPECT_TRUE(s.clock);
    EXPECT_FALSE(s.pulse);
    EXPECT_TRUE(s.fill);
    s = GmCtlSkImageArbitrate(O{false, false, true, true, false, false});
    EXPECT_TRUE(s.pulse);
    EXPECT_FALSE(s.fill);
    s = GmCtlSkImageArbitrate(O{true, false, false, true, false, false});
    EXPECT_FALSE(s.fill);
    // The ready mark only on a picture that nothing covers and nothing leaves unmet.
    EXPECT_TRUE(GmCtlSkImageArbitrate(O{false, false, false, false, false, true}).ready);
    const O blockers[] = {{true, false, false, false, false, true},
                          {false, true, false, false, false, true},
                          {false, false, true, false, false, true},
                          {false, false, false, true, false, true},
                          {false, false, false, false, true, true}};
    for (const O& o : blockers) EXPECT_FALSE(GmCtlSkImageArbitrate(o).ready);
    EXPECT_FALSE(GmCtlSkImageArbitrate(O{false, false, false, false, false, false}).ready);
}

}  // namespace
