// The rules and rows that the program fixes: formulas with values worked out
// by hand or in Python (shown), and the given rows.
#include <gtest/gtest.h>

#include <string>

#include "ConstTableFixture.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstText.h"
#include "Engine/graphics/Img/ImgFmt.h"

namespace {

// Level 15 gives v15 and level 0 gives v0, with a straight line between. Level 12 from 5 to 20 is
// 5 + 15 * 12 / 15 = 17, and level 3 from 10 to 0 is 10 - 2 = 8. The difference is signed: a v15
// of 0xFFFFFFFF counts as -1, so 1 - 2 = -1 becomes 0.
TEST(ConstRulesTest, SkillScaleValue) {
    // Python: v0 + round(f32(f32(i32((v15 - v0) * level)) * f32(0.06666667))),
    // half to even, negative -> 0.
    struct Case {
        uint32_t level, v0, v15, expect;
    } cases[] = {
        {0, 5, 20, 5},  {15, 5, 20, 20}, {12, 5, 20, 17},        {8, 10, 25, 18},
        {9, 0, 5, 3},   {6, 0, 5, 2},    {4, 0, 3, 1},           {3, 10, 0, 8},
        {15, 30, 0, 0}, {12, 2, 0, 0},   {15, 1, 0xFFFFFFFF, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstSkillScaleValue(c.level, c.v0, c.v15), c.expect)
            << c.level << " " << c.v0 << " " << c.v15;
    }
}

TEST(ConstRulesTest, SkillSmallRules) {
    // The index equals the cost only up to 10. After that it is a code: 11 stands for 15 and 17
    // for 200, while 18 gives all ones.
    const uint32_t costs[19] = {0,  1,  2,  3,  4,  5,  6,   7,   8,         9,
                                10, 15, 25, 40, 60, 90, 135, 200, 0xFFFFFFFF};
    for (uint32_t i = 0; i < 19; ++i) EXPECT_EQ(*ConstSkillGetEnergyCost(i), costs[i]) << i;
    for (uint32_t type = 0; type < 32; ++type) {
        bool passive = type == 3 || type == 15 || type == 16 || type == 20;
        EXPECT_EQ(ConstSkillTypeIsPassive(type), passive ? 1u : 0u) << type;
    }
    // Each range is tested on both sides of its edges. Map 796 is sealed by itself, then 823 to
    // 836; the special maps run from 721 to 725. The two rules share no map in this table.
    struct MapCase {
        uint32_t map, sealed, special;
    } maps[] = {{795, 0, 0}, {796, 1, 0}, {797, 0, 0}, {822, 0, 0}, {823, 1, 0}, {836, 1, 0},
                {837, 0, 0}, {720, 0, 0}, {721, 0, 1}, {725, 0, 1}, {726, 0, 0}};
    for (const MapCase& m : maps) {
        EXPECT_EQ(ConstSealedDeckIsMap(m.map), m.sealed) << m.map;
        EXPECT_EQ(ConstSealedDeckIsSpecialMap(m.map), m.special) << m.map;
    }
    // Eight slots map to the consecutive hero ids 28 to 35.
    for (uint32_t slot = 0; slot < 8; ++slot) EXPECT_EQ(ConstMercenaryHeroId(slot), 28 + slot);
    EXPECT_EQ(ConstMercenaryHeroId(7), 35u);
}

TEST(ConstRulesTest, ColorFormulas) {
    // Python with f32 rounding: hue (h + 100 if h < 0) * 0.06283186,
    // saturation s * 0.01 + 1, value v * 0.01 + 1.
    struct Case {
        // The inputs are signed bytes. A negative hue wraps by 100 before scaling, so -10 becomes
        // 90 and gives 5.654867, while -100 becomes 0.
        int8_t h, s, v;
        float hue, sat, val;
    } cases[] = {{-10, 20, -50, 5.654867f, 1.2f, 0.5f},
                 {50, -100, 127, 3.1415927f, 0.0f, 2.27f},
                 {0, 0, 0, 0.0f, 1.0f, 1.0f},
                 {-100, 1, -1, 0.0f, 1.01f, 0.99f}};
    for (const Case& c : cases) {
        float out[3];
        ConstColorHsvAdjust(c.h, c.s, c.v, out);
        EXPECT_FLOAT_EQ(out[0], c.hue);
        EXPECT_FLOAT_EQ(out[1], c.sat);
        EXPECT_FLOAT_EQ(out[2], c.val);
    }
    // {200, 64, 128, 32, 255}: (200 - 128) / 255 = 0.28235294, 64 * 4 / 256 = 1,
    // 128 * 2 pi / 256 = pi, 32 * 4 / 256 = 0.5, 255 * 2 / 256 = 1.9921875.
    const uint8_t record[5] = {200, 64, 128, 32, 255};
    // The five bytes are scaled by different rules. Only brightness is centred on 128 and divided
    // by 255; the other four are divided by 256, so a byte of 255 does not quite reach the full
    // 2.0.
    ConstTint tint;
    ConstColorRecordToTint(record, &tint);
    EXPECT_FLOAT_EQ(tint.brightness, 0.28235294f);
    EXPECT_FLOAT_EQ(tint.contrast, 1.0f);
    EXPECT_FLOAT_EQ(tint.hue, 3.14159265f);
    EXPECT_FLOAT_EQ(tint.saturation, 0.5f);
    EXPECT_FLOAT_EQ(tint.value, 1.9921875f);
    // Python colorsys.hsv_to_rgb(b2 / 255, min(b3 / 64, 1), b4 / 255 + 0.25),
    // channels x 255 clamped to 0-255 and truncated.
    struct Dye {
        // The formula uses only the last three bytes of the record. For {85, 32, 100} the value is
        // 100 / 255 + 0.25 = 0.642, or 163.75 of 255, which is cut to 163. All zeros still give
        // 0.25, hence the grey 63.
        uint8_t rec[5];
        uint8_t rgb[3];
    } dyes[] = {{{0, 0, 0, 64, 255}, {255, 0, 0}},
                {{0, 0, 85, 32, 100}, {81, 163, 81}},
                {{0, 0, 200, 200, 50}, {80, 0, 113}},
                {{0, 0, 0, 0, 0}, {63, 63, 63}}};
    for (const Dye& d : dyes) {
        uint8_t rgb[3];
        ConstColorDyeToRgb(d.rec, rgb);
        EXPECT_EQ(rgb[0], d.rgb[0]);
        EXPECT_EQ(rgb[1], d.rgb[1]);
        EXPECT_EQ(rgb[2], d.rgb[2]);
    }
    // The colour goes into the high four bits and the shade into the low four: 0xA << 4 | 3 =
    // 0xA3. Splitting must undo this.
    ConstColorShade shade{0xA, 0x3};
    EXPECT_EQ(ConstColorPack(&shade), 0xA3u);
    ConstColorShade split = ConstColorSplit(0xA3);
    EXPECT_EQ(split.colour, 0xAu);
    EXPECT_EQ(split.shade, 3u);
    // The bit 0x20000000 swaps which value counts as the default: without it 57400 does and 0 does
    // not, and with it the reverse holds.
    EXPECT_EQ(ConstItemColorIsDefault(57400, 0), 1u);
    EXPECT_EQ(ConstItemColorIsDefault(0, 0), 0u);
    EXPECT_EQ(ConstItemColorIsDefault(0, 0x20000000), 1u);
    EXPECT_EQ(ConstItemColorIsDefault(57400, 0x20000000), 0u);
    const uint32_t dyeColours[9] = {9, 2, 3, 4, 5, 6, 7, 8, 0};
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(ConstItemGetDyeColor(i), dyeColours[i]);
    // An index past the table gives 0 here instead of ending the process, unlike many of the other
    // lookups.
    EXPECT_EQ(ConstItemGetDyeColor(0xFFFFFFFF), 0u);
}

TEST(ConstRulesTest, GuildColourAdjustInterpolatesBrightnessByShade) {
    // The loaded tables are shared by the whole program, so the test empties them before loading
    // its own and again at the end.
    ConstTableReset();
    TableChunk adjust = ZeroTable("CADJ", 6, 16);
    const float row[6] = {-0.5f, 0.25f, 1.5f, 2.0f, 0.75f, 1.25f};
    // Fills row 5, which starts at word 30 because each row has six. The first two values are the
    // brightness at shades 0 and 15, the third is the contrast and the last the value. Floats are
    // stored by their bits.
    for (uint32_t k = 0; k < 6; ++k) adjust.words[5 * 6 + k] = ConstFloatBits(row[k]);
    std::vector<uint8_t> file = MakeTableFile({adjust});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    // Shade 6 of colour 5: -0.5 + 0.75 x 6 / 15 = -0.2.
    ConstColorShade c{5, 6};
    ConstTint tint;
    ConstColorGetAdjust(&c, &tint);
    EXPECT_FLOAT_EQ(tint.brightness, -0.2f);
    EXPECT_FLOAT_EQ(tint.contrast, 1.5f);
    EXPECT_FLOAT_EQ(tint.value, 1.25f);
    // The packed byte 0x5F splits into colour 5 and shade 15, so this path must reach the same row
    // as the direct call.
    ConstCapeGetColorTint(0x5F, &tint);  // shade 15: the second value
    EXPECT_FLOAT_EQ(tint.brightness, 0.25f);
    ConstItemColorGetTint(0x50, 0x20000000, 0, &tint);  // shade 0: the first
    EXPECT_FLOAT_EQ(tint.brightness, -0.5f);
    ConstTableReset();
}

TEST(ConstRulesTest, CharacterRows) {
    const uint32_t cards[11] = {0, 2059, 2060, 2061, 2062, 2063, 2064, 2065, 2066, 31556, 34524};
    const uint32_t chapters[11] = {0, 0, 0, 0, 0, 0, 0, 2, 2, 3, 3};
    for (uint32_t p = 0; p < 11; ++p) {
        EXPECT_EQ(ConstCharGetProfessionCardText(p), cards[p]) << p;
        EXPECT_EQ(ConstCharGetProfessionChapter(p), chapters[p]) << p;
    }
    const uint32_t names[6] = {2154, 40923, 40925, 40927, 57898, 72579};
    const uint32_t groups[6] = {2153, 2155, 40924, 40926, 57897, 72578};
    for (uint32_t c = 0; c < 6; ++c) {
        EXPECT_EQ(ConstChapterGetName(c), names[c]);
        EXPECT_EQ(ConstChapterGetGroupText(c), groups[c]);
    }
    EXPECT_EQ(ConstAllegianceCodeExcluded(0x6E6F6E63), 1u);
    EXPECT_EQ(ConstAllegianceCodeExcluded(0x6E6F6E6E), 1u);
    EXPECT_EQ(ConstAllegianceCodeExcluded(0x616E696D), 0u);
    EXPECT_EQ(ConstAllegianceCodeExcluded(0), 0u);
    // The texts do not follow the order of the kinds: kind 2 has the higher id and kind 3 the
    // middle one, so the id cannot be computed from the kind.
    EXPECT_EQ(ConstCharGetRewardKindText(1), 33633u);
    EXPECT_EQ(ConstCharGetRewardKindText(2), 33635u);
    EXPECT_EQ(ConstCharGetRewardKindText(3), 33634u);
    const uint32_t slots[20] = {8, 8, 8, 3, 6, 4, 5, 7, 7, 7, 0, 0, 2, 2, 6, 3, 4, 2, 5, 1};
    for (uint32_t k = 0; k < 20; ++k) EXPECT_EQ(ConstCompositeGetSlot(k), slots[k]) << k;
    // Only the first three rows have a size and a format. The others give zeros instead of
    // failing.
    const ConstBlitSize sizes[6] = {{512, 256}, {512, 512}, {256, 128}, {0, 0}, {0, 0}, {0, 0}};
    const uint32_t formats[6] = {IMG_FORMAT_DXT1, IMG_FORMAT_DXT5, IMG_FORMAT_DXT5, 0, 0, 0};
    for (uint32_t b = 0; b < 6; ++b) {
        EXPECT_EQ(ConstCompositeGetBlitSize(b)->width, sizes[b].width);
        EXPECT_EQ(ConstCompositeGetBlitSize(b)->height, sizes[b].height);
        EXPECT_EQ(ConstCompositeGetBlitFormat(b), formats[b]);
    }
    uint32_t count = 0;
    const ConstBlitRect* cape = ConstCompositeGetBlitRects(4, 1, CONST_BLIT_CAPE, 3, &count);
    // Asserted before the pointer is used, so a missing rectangle ends the test here instead of
    // being read.
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(cape->right, 256u);
    EXPECT_EQ(cape->bottom, 128u);
}

TEST(ConstRulesTest, TextRows) {
    struct Case {
        uint32_t row;
        const char* text;
    } cases[] = {
        {0, "Zarvane is currently installed at this location:"},
        {7, "Repairing data archive..."},
        {17, "Downloading %u.%uMB (%uKB/sec)"},
        {26, "Disable virus scanner if you experience installation issues."},
        {28, "&Location"},
        {41, "Uninstall Successful"},
        {42, "&Send report to Halvoric"},
        {50, "Cancel send:%u"},
        {51, "Sho&w details >>"},
        {52, "Zarvane"},
        {53, "Yes"},
        {54, "No"},
        {55, "OK"},
        {56, "Do you want to continue?"},
    };
    for (const Case& c : cases) EXPECT_STREQ(ConstTxtEmbGetText(c.row), c.text) << c.row;
    // Searching backwards from position 0 can match only at the start, so this tests how the text
    // begins.
    EXPECT_EQ(std::string(ConstTxtEmbGetText(59)).rfind("Unable to initialize 3D output.", 0), 0u);
    EXPECT_NE(std::string(ConstTxtEmbGetText(59)).find("driver.\n\nClick the URL"),
              std::string::npos);
    // The apostrophe is the single byte 0x92 of the Windows-1252 code page, so these texts are not
    // UTF-8. The position 31 counts bytes.
    EXPECT_EQ(std::string(ConstTxtEmbGetText(57)).find("System\x92s Video Card"), 31u);
    // Stops the test on a null entry, because the next line reads through it.
    ASSERT_NE(ConstTextGetTable()[0], nullptr);
    EXPECT_EQ(ConstTextGetTable()[0][0], u'\0');
    EXPECT_EXIT(ConstTxtEmbGetText(61), testing::ExitedWithCode(1), "row out of range");
}

TEST(ConstRulesTest, TextIdRules) {
    // The ids are consecutive: 203 + 195 = 398. The first index past the list gives 0 and is not
    // fatal.
    EXPECT_EQ(ConstCountryGetNameTextId(0), 203u);
    EXPECT_EQ(ConstCountryGetNameTextId(195), 398u);
    EXPECT_EQ(ConstCountryGetNameTextId(196), 0u);
    EXPECT_EQ(ConstUsStateGetCode(61), nullptr);
    // The first two tournaments have ids of their own. From 2 on they can be counted: 81892 + (31
    // - 2) = 81921.
    EXPECT_EQ(ConstTournamentGetNameText(0), 59135u);
    EXPECT_EQ(ConstTournamentGetNameText(1), 75506u);
    EXPECT_EQ(ConstTournamentGetNameText(2), 81892u);
    EXPECT_EQ(ConstTournamentGetNameText(31), 81921u);
    EXPECT_EQ(ConstTournamentGetRulesText(31), 81921u);
    struct Event {
        // Events 1 and 13 lie on one run, 2684 + 12 = 2696, while 14 and the later ones have ids
        // of their own. Numbers in the gaps and past the end, such as 0, 25, 99 and 103, share the
        // fallback text 100267.
        uint32_t event, text;
    } events[] = {{0, 100267}, {1, 2684},   {13, 2696},   {14, 34457},  {15, 59961},
                  {19, 59957}, {20, 59966}, {24, 59962},  {25, 100267}, {99, 100267},
                  {100, 2697}, {101, 2698}, {102, 31743}, {103, 100267}};
    for (const Event& e : events) EXPECT_EQ(ConstObserveGetEventText(e.event), e.text) << e.event;
    const uint32_t types[10] = {2663, 2664, 2665, 2666, 2667, 2668, 2669, 65454, 69103, 69104};
    for (uint32_t t = 0; t < 10; ++t) EXPECT_EQ(ConstObserveGetTypeText(t), types[t]);
    struct Region {
        // The language matters only for territory 2 in these rows: 2, 3, 4 and 5 each choose a
        // region, and other languages fall back to region 2. Territories 0, 1 and 6 give region 1.
        uint32_t territory, language, region;
    } regions[] = {{0, 2, 1}, {1, 3, 1}, {2, 2, 3}, {2, 3, 5}, {2, 4, 4},
                   {2, 5, 6}, {2, 0, 2}, {2, 9, 2}, {6, 2, 1}};
    for (const Region& r : regions) {
        EXPECT_EQ(ConstStoreRegion(r.territory, r.language), r.region)
            << r.territory << " " << r.language;
    }
    struct Promotion {
        // Several promotions share their texts, and only 78 has an offer and countdown of its own.
        // A number of 0 is a valid answer, as for 97 and 98.
        uint32_t id, title, offer, countdown, number;
    } promotions[] = {{77, 81955, 81953, 81954, 0},      {78, 82404, 82799, 82800, 0},
                      {79, 82405, 81953, 81954, 345011}, {81, 82405, 81953, 81954, 359267},
                      {97, 82405, 81953, 81954, 0},      {98, 81955, 81953, 81954, 0}};
    for (const Promotion& p : promotions) {
        EXPECT_EQ(ConstAccountGetTitle(p.id), p.title) << p.id;
        EXPECT_EQ(ConstAccountGetOfferText(p.id), p.offer) << p.id;
        EXPECT_EQ(ConstAccountGetCountdownText(p.id), p.countdown) << p.id;
        EXPECT_EQ(ConstAccountGetNumber(p.id), p.number) << p.id;
    }
    EXPECT_EQ(ConstAccountGetProduct(0x10000), 0u);  // an outside id past the table
    // The word starts at 7 so that the 0 expected for every service must have been written by the
    // call.
    uint32_t price = 0, word = 7;
    const uint32_t prices[15] = {1000,   10000, 100000, 50000, 100000, 100000, 25000, 50000,
                                 100000, 10000, 25000,  10000, 10000,  10000,  10000};
    for (uint32_t s = 0; s < 15; ++s) {
        ConstGuildGetServicePrice(s, &price, &word);
        EXPECT_EQ(price, prices[s]);
        EXPECT_EQ(word, 0u);
    }
    EXPECT_EQ(ConstGuildGetPatternCount(), 9u);
    EXPECT_EQ(ConstGuildGetVariantCount(), 32u);
    EXPECT_EQ(ConstCapeEmblemCount(), 174u);
}

TEST(ConstRulesTest, SkillBarConflicts) {
    ConstTableReset();
    // Skills: 10 plain, 11 repeatable, 20 and 21 elite, 30-33 limited (bit 19),
    // 40 of title 5, 41 of title 6.
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    // Each skill row has 40 words. Flags are word 4, and the title is byte 42, the third byte of
    // word 10, hence the shift by 16 on a little-endian machine.
    auto flags = [&](uint32_t id, uint32_t f) { skills.words[id * 40 + 4] = f; };
    auto title = [&](uint32_t id, uint32_t t) { skills.words[id * 40 + 10] = t << 16; };  // byte 42
    // Gives every skill title 48 first, so that rows left alone do not all carry title 0. It has
    // to run before the two title calls, which it would otherwise overwrite.
    for (uint32_t id = 0; id < 3410; ++id) skills.words[id * 40 + 10] = 48u << 16;
    flags(11, 1u << 4);
    flags(20, 1u << 2);
    flags(21, 1u << 2);
    for (uint32_t id = 30; id <= 33; ++id) flags(id, 1u << 19);
    title(40, 5);
    title(41, 6);
    std::vector<uint8_t> file = MakeTableFile({skills});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    // Reads the title back through the accessor, which proves that the word and shift used above
    // hit the right byte.
    EXPECT_EQ(ConstRowByte(ConstSkillGet(40), CONST_SKILL_BYTE_TITLE), 5u);

    struct Case {
        // Bit n of the mask stands for slot n of the bar. The target slot is spared for elite and
        // limited skills, since the new skill replaces what is there, but it is still reported for
        // the same skill and for the two titles.
        const char* what;
        uint32_t skill, target;
        uint32_t bar[8];
        uint32_t mask;
    } cases[] = {
        {"same skill", 10, 0, {0, 0, 10, 0, 0, 0, 0, 0}, 1u << 2},
        {"same skill in the target", 10, 2, {0, 0, 10, 0, 0, 0, 0, 0}, 1u << 2},
        {"repeatable", 11, 0, {0, 11, 0, 0, 0, 0, 0, 0}, 0},
        {"other elite", 20, 0, {0, 0, 0, 21, 0, 0, 0, 0}, 1u << 3},
        {"elite in the target", 20, 3, {0, 0, 0, 21, 0, 0, 0, 0}, 0},
        // Slots 7 down to 0: limited skills in 6, 4, 1; the third met (slot 1) conflicts.
        {"third limited", 30, 0, {0, 31, 0, 0, 32, 0, 33, 0}, 1u << 1},
        {"limited in the target", 30, 1, {0, 31, 0, 0, 32, 0, 33, 0}, 0},
        {"two limited", 30, 0, {0, 0, 0, 0, 32, 0, 33, 0}, 0},
        {"titles 5 and 6", 40, 0, {0, 0, 0, 0, 0, 41, 0, 0}, 1u << 5},
        {"title 6 meets 5 in the target", 41, 5, {0, 0, 0, 0, 0, 40, 0, 0}, 1u << 5},
        {"plain", 10, 0, {20, 30, 31, 40, 41, 0, 0, 11}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConstSkillBarConflicts(c.skill, c.target, c.bar), c.mask) << c.what;
    }
    ConstTableReset();
}

TEST(ConstRulesTest, CreationOptionsMapBackToTheirSet) {
    ConstTableReset();
    // Hair colour lists of profession 3, sex 0: set 0 {50, 51}, set 1 {60, 61, 62}.
    TableChunk groups = ZeroTable("OPTG", 2, 198);
    // The table is laid out by kind, set, profession and sex: 3 * 3 * 11 * 2 = 198 rows of a count
    // and a first index. Kind 1, set 1, profession 3, sex 0 is row (4 * 11 + 3) * 2 = 94.
    auto group = [&](uint32_t kind, uint32_t set, uint32_t prof, uint32_t count, uint32_t first) {
        uint32_t row = ((kind * 3 + set) * 11 + prof) * 2;
        groups.words[row * 2] = count;
        groups.words[row * 2 + 1] = first;
    };
    group(1, 0, 3, 2, 0);
    // The list of set 1 starts at value 2, right behind the two values of set 0. Its index 2 is
    // therefore value 4, which is 62.
    group(1, 1, 3, 3, 2);
    TableChunk values = {"OPTV", 1, 5, {50, 51, 60, 61, 62}};
    std::vector<uint8_t> file = MakeTableFile({groups, values});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(ConstCharGetHairColorValue(1, 0, 3), 51u);
    EXPECT_EQ(ConstCharGetHairColorValue(2, 1, 3), 62u);
    uint32_t index = 9, set = 0;
    EXPECT_EQ(ConstCharMapHairColor(61, 3, &index, &set), 1u);
    EXPECT_EQ(set, 1u);
    EXPECT_EQ(index, 1u);
    // Starts from the other set, so the 0 expected below must come from the search. The first
    // lookup did the same the other way round.
    set = 1;
    EXPECT_EQ(ConstCharMapHairColor(50, 3, &index, &set), 1u);
    EXPECT_EQ(set, 0u);
    EXPECT_EQ(index, 0u);
    // A value in none of the lists returns 0 and leaves the set at 0.
    EXPECT_EQ(ConstCharMapHairColor(70, 3, &index, &set), 0u);
    EXPECT_EQ(set, 0u);
    // Set 0 has two entries, so index 2 would read the first value of set 1. The count check has
    // to stop it.
    EXPECT_EXIT(ConstCharGetHairColorValue(2, 0, 3), testing::ExitedWithCode(1),
                "creation option out of range");
    ConstTableReset();
}

// Most calls use the first value past the valid range, and reward kinds are tried at both ends.
// Each runs in a child process that must exit with code 1, and the message shows that the intended
// check ended it.
TEST(ConstRulesTest, CallersOutOfRangeArgumentsAreFatal) {
    ConstTint tint;
    // A colour has four bits in the packed byte, so 16 would spill out of it. For the same reason
    // 256 is the first packed value refused.
    ConstColorShade big{16, 0};
    EXPECT_EXIT(ConstColorGetTeamColor(0), testing::ExitedWithCode(1), "team colour 0");
    EXPECT_EXIT(ConstColorPack(&big), testing::ExitedWithCode(1), "colour out of range");
    EXPECT_EXIT(ConstColorSplit(256), testing::ExitedWithCode(1), "packed colour out of range");
    EXPECT_EXIT(ConstColorGetTint(14, &tint), testing::ExitedWithCode(1), "dye colour");
    EXPECT_EXIT(ConstSkillGet(3410), testing::ExitedWithCode(1), "skill id out of range");
    EXPECT_EXIT(ConstMissionGetMap(877), testing::ExitedWithCode(1), "map id out of range");
    EXPECT_EXIT(ConstCharGetProfessionName(11), testing::ExitedWithCode(1), "profession");
    EXPECT_EXIT(ConstCharGetRewardKindText(0), testing::ExitedWithCode(1), "reward kind");
    EXPECT_EXIT(ConstCharGetRewardKindText(4), testing::ExitedWithCode(1), "reward kind");
    EXPECT_EXIT(ConstMercenaryHeroId(8), testing::ExitedWithCode(1), "slot out of range");
    EXPECT_EXIT(ConstHeroGet(38), testing::ExitedWithCode(1), "hero id out of range");
    EXPECT_EXIT(ConstItemGetBook(33), testing::ExitedWithCode(1), "book out of range");
    EXPECT_EXIT(ConstObserveGetTypeText(10), testing::ExitedWithCode(1), "match type");
    EXPECT_EXIT(ConstTimeGetMonthName(13, 0), testing::ExitedWithCode(1), "month");
    // Profession 0 is refused here, although the card text and chapter lookups accept it.
    EXPECT_EXIT(ConstCharGetHairStyleCount(0, 0), testing::ExitedWithCode(1), "profession");
}

}  // namespace
