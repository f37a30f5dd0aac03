// Skill type lines, the full skill text's layout, the level a skill scales
// with and whether a skill is allowed on the current map, from a constant
// table built here.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "ConstTableFixture.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Sk/GmSkHelpers.h"
#include "Base/rtl/Time.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/ConstTable.h"
#include "client/game/MsCli.h"

namespace {

// A test fills rows of zeroed table chunks, lets Load turn them into one constant table, then asks
// the skill helpers and compares ids, encoded texts or levels. The answers also depend on client
// state that a test sets between queries: the concise preference, titles and attributes of a
// character, or the entered map and open chapters. That state is shared by the whole process, so
// SetUp and TearDown clear it around each test.
constexpr uint32_t kElite = 1u << 2, kBit1 = 1u << 1, kBit3 = 1u << 3;

class GmSkRulesTest : public ControlTextTest {
protected:
    void SetUp() override {
        ControlTextTest::SetUp();
        // The preferences stamp their changes with the context's time.
        TimeSetContextTime(1000, TimeSecondsToFileTime(730900800));
        // Unloading first drops whatever preferences an earlier test left, so the load starts
        // afresh.
        PrUnload();
        PrLoad();
        // Flag 50 is the concise preference; it starts off because the first pass over the type
        // lines expects the long forms.
        PrSetFlag(50, 0);
    }
    void TearDown() override {
        PrUnload();
        CharCliShutdown();
        MsCliShutdown();
        ConstTableReset();
        ControlTextTest::TearDown();
    }
    // Row words of skill s.
    uint32_t* Row(uint32_t s) { return &skills.words[s * 40]; }
    // Replaces one byte of the row and keeps the other three of its word, lowest byte first. Byte
    // 41 is in word 41 / 4 = 10 at shift 8 * 1 = 8, so it covers bits 8 to 15. The byte must be
    // below 160, the size of a 40-word row, or it lands in the next skill.
    void SetByte(uint32_t s, uint32_t byte, uint8_t v) {
        uint32_t& w = Row(s)[byte / 4];
        const uint32_t shift = 8 * (byte % 4);
        w = (w & ~(0xFFu << shift)) | (uint32_t{v} << shift);
    }
    void Load() {
        const std::vector<uint8_t> file = MakeTableFile({skills, maps, attributes});
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    TableChunk maps = ZeroTable("MAPS", 31, 877);
    // Attribute ids index these rows directly, so 0 to 50 have a row and 51 is the first id
    // without one.
    TableChunk attributes = ZeroTable("ATTR", 3, 51);
};

TEST_F(GmSkRulesTest, TypeLinesFollowTheTablesAndTheConcisePreference) {
    // {skill, type, flags, attackCompat, combo, profession, title}.
    struct Skill {
        uint32_t id, type, flags, compat, combo, profession, title;
    };
    const Skill defs[] = {
        {1, 4, kBit3, 0, 0, 0, 48},
        {2, 4, kBit3 | kElite, 0, 0, 0, 48},
        {3, 3, kElite, 0, 0, 0, 48},
        {4, 17, 0, 0, 0, 0, 48},
        {5, 14, 0, 2, 0, 0, 48},
        {6, 14, kBit3 | kElite, 2, 0, 0, 48},
        {7, 14, kElite, 8, 3, 0, 48},
        {8, 14, 0, 185, 2, 0, 48},
        {9, 14, 0, 4, 0, 0, 48},
        {10, 22, 0, 0, 0, 8, 48},
        {11, 22, kElite, 0, 0, 2, 40},
        {12, 22, 0, 0, 0, 5, 48},
        {13, 6, kBit1 | (1u << 23), 0, 0, 0, 48},
        {14, 14, 0, 8, 4, 0, 48},
        {15, 1, kElite, 0, 0, 0, 48},
        {16, 99, 0, 0, 0, 0, 48},
    };
    // Profession and title are bytes 40 and 42 of the same word 10, so they go through SetByte; a
    // whole-word write of one would erase the other.
    for (const Skill& d : defs) {
        Row(d.id)[3] = d.type;
        Row(d.id)[4] = d.flags;
        Row(d.id)[9] = d.compat;
        SetByte(d.id, 48, uint8_t(d.combo));
        SetByte(d.id, 40, uint8_t(d.profession));
        SetByte(d.id, 42, uint8_t(d.title));
    }
    Load();
    // {skill, line with the concise preference off, on}.
    struct Case {
        uint32_t skill, off, on;
    };
    // Text 3 is the fallback: type 99, type 14 with compat 4 or with combo 4, and type 22 with
    // profession 5 all end there. Only skills 1, 2 and 6, which carry bit 3 and have type 4 or 14,
    // change with the preference.
    const Case cases[] = {
        {1, 948, 64890},    {2, 949, 71977}, {3, 957, 957},      {4, 1, 1},
        {5, 915, 915},      {6, 916, 71973}, {7, 926, 926},      {8, 919, 919},
        {9, 3, 3},          {10, 934, 934},  {11, 73527, 73527}, {12, 3, 3},
        {13, 92313, 92313}, {14, 3, 3},      {15, 34036, 34036}, {16, 3, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(GmSkGetTypeTextId(c.skill, 0), c.off) << c.skill;
    PrSetFlag(50, 1);
    for (const Case& c : cases) EXPECT_EQ(GmSkGetTypeTextId(c.skill, 0), c.on) << c.skill;
    // The plain line never shows elite or variant lines.
    EXPECT_EQ(GmSkGetTypeTextId(3, 1), 956u);
    // The preference is still on here, yet elite skill 2 gives 948 instead of 71977.
    EXPECT_EQ(GmSkGetTypeTextId(2, 1), 948u);
    EXPECT_EQ(std::u16string(GmSkGetTypeText(3)), std::u16string(TextEncodeId(956)));
}

TEST_F(GmSkRulesTest, FullTextTakesTheLayoutByTypeLineAndTheAttributeLine) {
    // Skill 30: type 17 (no type line), attribute 51, no title; skill 31:
    // type 3 with attribute 4 whose name is text 7004.
    Row(30)[3] = 17;
    // With no row for attribute 51 the expected text has no attribute line and uses layout 877,
    // which takes two parameters.
    SetByte(30, 41, 51);
    SetByte(30, 42, 48);
    Row(30)[39] = 9000;
    Row(31)[3] = 3;
    SetByte(31, 41, 4);
    SetByte(31, 42, 48);
    Row(31)[39] = 9001;
    // Rows are three words wide, so this is the first word of attribute 4.
    attributes.words[4 * 3] = 7004;
    Load();
    Array<char16_t> v;
    // Both skills leave their scaling words zero, so one formatted zero serves for all three
    // parameters of either description.
    GmSkFormatScaledValue(v, 0, 0, 0, 12);
    const std::u16string zero(v.Data());
    const std::u16string d30 =
        TextEncodeFmt(9000, TEXT_PARAM_TEXT1, zero.c_str(), TEXT_PARAM_TEXT2, zero.c_str(),
                      TEXT_PARAM_TEXT3, zero.c_str(), TEXT_PARAM_END);
    const std::u16string e30 = TextEncodeFmt(877, TEXT_PARAM_TEXT1, d30.c_str(), TEXT_PARAM_TEXT2,
                                             TextEncodeId(1), TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(GmSkGetDescriptionRange(30, 0)), e30);
    const std::u16string d31 =
        TextEncodeFmt(9001, TEXT_PARAM_TEXT1, zero.c_str(), TEXT_PARAM_TEXT2, zero.c_str(),
                      TEXT_PARAM_TEXT3, zero.c_str(), TEXT_PARAM_END);
    const std::u16string a31 =
        TextEncodeFmt(878, TEXT_PARAM_TEXT1, TextEncodeId(7004), TEXT_PARAM_END);
    const std::u16string type31 = TextEncodeId(956);
    // Layout 876 takes the type line first, then the description, then the attribute line;
    // swapping them changes the encoded string.
    const std::u16string e31 =
        TextEncodeFmt(876, TEXT_PARAM_TEXT1, type31.c_str(), TEXT_PARAM_TEXT2, d31.c_str(),
                      TEXT_PARAM_TEXT3, a31.c_str(), TEXT_PARAM_END);
    EXPECT_EQ(std::u16string(GmSkGetDescriptionRange(31, 0)), e31);
}

TEST_F(GmSkRulesTest, TitleLevelIsThirtyTimesTheValueOverTheDivisorAtMostFifteen) {
    // Skill 40 scales with title 3; skill 41 with attribute 2.
    SetByte(40, 42, 3);
    SetByte(41, 41, 2);
    SetByte(41, 42, 48);
    Load();
    CharCliSetControlled(50, 7);
    // Word 2 links title 3 to progress entry 4, the entry the loop fills.
    uint32_t words[CHAR_TITLE_WORDS] = {1, 1, 4, 0, 0, 0, 60, 0, 0, 0};  // progress 4, divisor 60
    CharCliTitleSet(3, words);
    // {value, tenths, divisor, level}: 30 x 30 / 60 = 15; 10 x 30 / 60 = 5.
    struct Case {
        uint32_t value, flags, divisor, level;
    };
    // 200 gives 100 and is capped at 15. A zero divisor gives level 0, as does flag 1. 0x7FFFFFFF
    // * 30 does not fit 32 bits: its low half read as signed is -30, and -30 / 60 is 0, not the
    // cap.
    const Case cases[] = {{30, 0, 60, 15}, {10, 0, 60, 5}, {200, 0, 60, 15},
                          {10, 1, 60, 0},  {10, 0, 0, 0},  {0x7FFFFFFF, 0, 60, 0}};
    for (const Case& c : cases) {
        words[6] = c.divisor;
        CharCliTitleSet(3, words);
        const CharCliTitleProgress p{c.flags, c.value, 0};
        CharCliTitleProgressSet(4, &p);
        EXPECT_EQ(GmSkGetAttributeLevel(40, 50), c.level) << c.value << " " << c.divisor;
    }
    // The level follows the last argument, not the 3 before it: -2 is raised to 0, and 9 stays 9.
    CharCliAttributeSet(50, 2, 3, -2);
    EXPECT_EQ(GmSkGetAttributeLevel(41, 50), 0u);
    CharCliAttributeSet(50, 2, 3, 9);
    EXPECT_EQ(GmSkGetAttributeLevel(41, 50), 9u);
}

TEST_F(GmSkRulesTest, AllowedByMapBansAndOpenChapters) {
    Row(50)[4] = 1u << 19;  // limited count on a bar
    Row(51)[4] = kElite;
    SetByte(52, 8, 3);  // chapter 3
    // Bit 18 of map word 4 bars skills with flag bit 19, so map 10 refuses skill 50 but not the
    // elite 51.
    maps.words[10 * 31 + 4] = 1u << 18;
    maps.words[11 * 31 + 3] = 1;
    maps.words[12 * 31 + 3] = 1;
    // Maps 11 and 12 both set word 3, which bars elites; the 20 in word 13 is what lets skill 51
    // through on map 12.
    maps.words[12 * 31 + 13] = 20;
    Load();
    auto enter = [](uint32_t map) {
        MsCliInstance in{};
        in.type = 1;
        in.mapId = map;
        in.baseMapId = map;
        MsCliSetInstance(&in);
    };
    EXPECT_EQ(GmSkIsAllowed(0), 1u);
    enter(10);
    EXPECT_EQ(GmSkIsAllowed(50), 0u);
    EXPECT_EQ(GmSkIsAllowed(51), 1u);
    enter(11);
    EXPECT_EQ(GmSkIsAllowed(50), 1u);
    EXPECT_EQ(GmSkIsAllowed(51), 0u);
    enter(12);
    EXPECT_EQ(GmSkIsAllowed(51), 1u);
    // A chapter's bit is its number: chapter 3 needs 1 << 3, so 1 << 2 leaves skill 52 closed.
    MsCliSetChapterMasks(1u << 2, 0, 0);
    EXPECT_EQ(GmSkIsAllowed(52), 0u);
    MsCliSetChapterMasks(1u << 3, 0, 0);
    EXPECT_EQ(GmSkIsAllowed(52), 1u);
    // Maps 721-725 allow every skill of an open ban.
    maps.words[722 * 31 + 3] = 1;
    enter(722);
    MsCliSetChapterMasks(0, 0, 0);
    EXPECT_EQ(GmSkIsAllowed(52), 1u);
}

}  // namespace
