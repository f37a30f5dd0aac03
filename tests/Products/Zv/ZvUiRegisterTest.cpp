// The program's registration of the game-rule table's font and text style
// rows with the frame system.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrFontFake.h"
#include "Engine/frame/FrText.h"
#include "LogCapture.h"
#include "Products/Zv/ZvUi.h"
#include "client/game/ConstTable.h"
#include "client/game/ConstTableFixture.h"

namespace {

class ZvUiRegisterTest : public testing::Test {
protected:
    void SetUp() override { m_log = LogQueueOpen(0); }
    void TearDown() override {
        LogQueueClose(m_log);
        FrFontShutdown();
        FrTextShutdown();
        ConstTableReset();
    }
    static void Load(const std::vector<TableChunk>& tables) {
        const std::vector<uint8_t> file = MakeTableFile(tables);
        ASSERT_EQ(ConstTableLoad(file.data(), uint32_t(file.size())), 1u);
    }
    std::string TakeLog() { return LogCaptureTake(m_log); }

    LogQueueRec* m_log = nullptr;
};

std::u16string pName(uint32_t id) {
    char16_t name[4];
    FileMakeName(id, name);
    return name;
}

TEST_F(ZvUiRegisterTest, StylesTakeTheirRowsAndNames) {
    TableChunk t = ZeroTable("TSTY", 7, 15);
    // {font, run flags, red, green, blue, alpha, 0}
    const uint32_t header[7] = {3, 0x10, 255, 230, 160, 255, 0};
    const uint32_t unnamed[7] = {1, 0, 1, 2, 3, 128, 0};
    std::copy(header, header + 7, t.words.begin() + 7 * 7);
    std::copy(unnamed, unnamed + 7, t.words.begin() + 13 * 7);
    Load({t});
    ZvUiRegisterTextStyles();

    EXPECT_EQ(FrTextFindStyle(u"HEADER_1"), 7);
    EXPECT_EQ(FrTextFindStyle(u"header_1"), 7);  // names compare without case
    const FrTextStyle* s = FrTextGetStyle(7);
    EXPECT_EQ(s->fontIndex, 3u);
    EXPECT_EQ(s->runFlags, 0x10u);
    EXPECT_EQ(s->colour, 0xFFFFE6A0u);  // A 255, R 255, G 230 = 0xE6, B 160 = 0xA0
    s = FrTextGetStyle(13);
    EXPECT_EQ(s->fontIndex, 1u);
    EXPECT_EQ(s->colour, 0x80010203u);
    EXPECT_EQ(s->name, nullptr);  // names stop at style 11
    // A row with alpha 0 defines nothing: its name is not found.
    EXPECT_EQ(FrTextFindStyle(u"BODY"), -1);
    EXPECT_EQ(FrTextFindStyle(u"BODY_DEEMPHASIS"), -1);
}

TEST_F(ZvUiRegisterTest, FontRowsDefineTheFontsOfTheirIndexes) {
    TableChunk t = ZeroTable("FONT", 19, 120);
    // {set, class, index, word, cell w, cell h, ranges, {first, end, file}...}
    const uint32_t body[19] = {0, 0, 0, 0, 13, 17, 1, 33, 127, 0x3101};
    const uint32_t header[19] = {0, 0, 1, 5, 17, 21, 2, 33, 127, 0x3102, 160, 256, 0x3103};
    std::copy(body, body + 19, t.words.begin());
    std::copy(header, header + 19, t.words.begin() + 19);
    Load({t});
    ZvUiRegisterFonts();
    EXPECT_EQ(TakeLog().find("skipped"), std::string::npos);

    HFrFont font = nullptr;
    float height = 0;
    uint32_t word = 9;
    FrFontGet(1, &font, &height, &word);
    ASSERT_NE(font, nullptr);
    const FontFacts f = FontFactsOf(font);
    EXPECT_FALSE(f.builtIn);
    EXPECT_EQ(f.cell[0], 17u);
    EXPECT_EQ(f.cell[1], 21u);
    EXPECT_EQ(word, 5u);
    ASSERT_EQ(f.ranges.size(), 2u);
    EXPECT_EQ(f.ranges[0], u"33-127:" + pName(0x3102));
    EXPECT_EQ(f.ranges[1], u"160-256:" + pName(0x3103));
    HandleClose(font);
    FrFontGet(0, &font, nullptr, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FontFactsOf(font).cell[1], 17u);
    EXPECT_EQ(FontFactsOf(font).ranges, std::vector<std::u16string>{u"33-127:" + pName(0x3101)});
    HandleClose(font);
}

TEST_F(ZvUiRegisterTest, FontRowsThatDoNotFitAreSkippedWithALine) {
    // The table file comes from the file servers: a row the frame system
    // would take badly (a repeated definition is fatal there, huge sets and
    // classes grow its tables) is skipped and named in the log.
    struct Case {
        const char* fault;
        uint32_t row[19];
    };
    const Case cases[] = {
        {"set out of range", {18, 0, 0, 0, 13, 17, 1, 33, 127, 0x3101}},
        {"size class out of range", {0, 4, 0, 0, 13, 17, 1, 33, 127, 0x3101}},
        {"index out of range", {0, 0, 120, 0, 13, 17, 1, 33, 127, 0x3101}},
        {"cell size out of range", {0, 0, 0, 0, 0, 17, 1, 33, 127, 0x3101}},
        {"cell size out of range", {0, 0, 0, 0, 13, 257, 1, 33, 127, 0x3101}},
        {"more than four ranges", {0, 0, 0, 0, 13, 17, 5, 33, 127, 0x3101}},
        {"a bad range", {0, 0, 0, 0, 13, 17, 1, 127, 33, 0x3101}},
        {"a bad range", {0, 0, 0, 0, 13, 17, 1, 33, 0x10001, 0x3101}},
        {"a bad range", {0, 0, 0, 0, 13, 17, 1, 33, 127, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        TableChunk t = ZeroTable("FONT", 19, 120);
        std::copy(c.row, c.row + 19, t.words.begin() + 19 * 4);
        Load({t});
        ZvUiRegisterFonts();
        EXPECT_NE(TakeLog().find(std::string("font row 4 skipped: ") + c.fault), std::string::npos);
        FrFontShutdown();
        ConstTableReset();
    }
    // The second row defining set 0, class 0, index 2 goes; the first stays.
    TableChunk t = ZeroTable("FONT", 19, 120);
    const uint32_t first[19] = {0, 0, 2, 0, 13, 17, 1, 33, 127, 0x3101};
    const uint32_t again[19] = {0, 0, 2, 0, 17, 21, 1, 33, 127, 0x3102};
    std::copy(first, first + 19, t.words.begin() + 19 * 2);
    std::copy(again, again + 19, t.words.begin() + 19 * 9);
    Load({t});
    ZvUiRegisterFonts();
    EXPECT_NE(TakeLog().find("font row 9 skipped: defined twice"), std::string::npos);
    HFrFont font = nullptr;
    FrFontGet(2, &font, nullptr, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FontFactsOf(font).cell[1], 17u);
    HandleClose(font);
}

}  // namespace
