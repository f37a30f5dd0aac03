/*
 * Drives the constant-table loader and the getters that read its tables, using table files taken
 * from the committed fixture or built in memory. A load that returns 1 replaces the tables the
 * file holds, and the getters are then asked for single words of them. A load that returns 0 must
 * leave the earlier rows in place and log its reason, so the refusal tests check both the log and
 * a getter. The tables are state of the whole process, which is why the test class resets them
 * around the tests. Getters differ on a bad index: some return null, others end the process, and
 * the latter are run as death tests.
 */
#include "client/game/ConstTable.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "ConstTableFixture.h"
#include "FuzzSeed.h"
#include "LogCapture.h"
#include "client/game/ConstChar.h"
#include "client/game/ConstColor.h"
#include "client/game/ConstEffect.h"
#include "client/game/ConstMission.h"
#include "client/game/ConstText.h"

namespace {

// The reset comes before the test as well as after it, so a test begins with the built-in rows
// even if something else in the process has loaded a file. The log queue is open only while the
// test runs.
class ConstTableTest : public testing::Test {
protected:
    void SetUp() override {
        ConstTableReset();
        log = LogQueueOpen(0);
    }
    void TearDown() override {
        LogQueueClose(log);
        ConstTableReset();
    }
    // Takes the text captured so far. Tests with several loads call it after each one, so that a
    // message they find belongs to that load and not to an earlier one.
    std::string Log() { return LogCaptureTake(log); }
    LogQueueRec* log = nullptr;
};

// Nothing is loaded here, so the values come from the rows built into the program. Id 2076 is the
// last row of the table.
TEST_F(ConstTableTest, EffectRowsGivenByTheRulesAreBuiltIn) {
    struct Case {
        uint32_t id, model, alternative;
    } cases[] = {{0, 78727, 0},       {1, 78730, 0},        {184, 47251, 32051},
                 {209, 52380, 61623}, {264, 61641, 14821},  {277, 62090, 42100},
                 {280, 14888, 47711}, {885, 156214, 47711}, {2076, 369351, 0}};
    for (const Case& c : cases) {
        const uint32_t* row = ConstEffectGet(c.id);
        EXPECT_EQ(row[CONST_EFFECT_WORD_ID], c.id);
        EXPECT_EQ(row[CONST_EFFECT_WORD_MODEL], c.model) << c.id;
        EXPECT_EQ(row[CONST_EFFECT_WORD_ALT_MODEL], c.alternative) << c.id;
        EXPECT_EQ(row[CONST_EFFECT_WORD_RESERVED], 0x64000000u);
    }
    // Word 2 is set in six rows only; word 0 is the id everywhere.
    uint32_t withAlternative = 0;
    // The cases above name six rows with a non-zero word 2 (184, 209, 264, 277, 280 and 885), so a
    // total of six shows that no other row has one.
    for (uint32_t id = 0; id < CONST_EFFECT_COUNT; ++id) {
        EXPECT_EQ(ConstEffectGet(id)[0], id);
        if (ConstEffectGet(id)[2] != 0) ++withAlternative;
    }
    EXPECT_EQ(withAlternative, 6u);
}

// 2077 is the first id past the end. 0xFFFFFFFF would be -1 as a signed number and pass a signed
// upper-bound check. The exits happen in a child process, so the test itself goes on.
TEST_F(ConstTableTest, EffectIdPastTheTableIsFatal) {
    EXPECT_EXIT(ConstEffectGet(2077), testing::ExitedWithCode(1), "effect id out of range");
    EXPECT_EXIT(ConstEffectGet(0xFFFFFFFF), testing::ExitedWithCode(1), "effect id out of range");
}

// The committed fixture is the builder's output (tools/consttable) for
// data/consttable.json: builder and loader agree on the format.
TEST_F(ConstTableTest, BuilderFixtureLoads) {
    std::vector<uint8_t> file = ReadTestFile("consttable.bin");
    // ReadTestFile returns an empty vector when the file can't be opened, so a missing fixture
    // stops the test here instead of showing up as a failed load.
    ASSERT_FALSE(file.empty());
    FuzzSeedWrite("ConstTableFuzz", "builder", file.data(), file.size());
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(ConstCharGetFactionName(0), 11u);
    EXPECT_EQ(ConstCharGetFactionName(3), 14u);
    EXPECT_STREQ(ConstCountryGetCode(0), "AF");
    EXPECT_STREQ(ConstCountryGetCode(1), "AL");
    EXPECT_STREQ(ConstCountryGetCode(195), "ZW");
    // Index 195 is the last country. The next one gives null and does not end the process, unlike
    // an effect id out of range.
    EXPECT_EQ(ConstCountryGetCode(196), nullptr);
    // Team colour 3: 0xFF333333, light 0xFF808083, tint {0.75, 1.5, -0.5, 1, 2};
    // colours above 7 count as 7.
    EXPECT_EQ(ConstColorGetTeamColor(3), 0xFF333333u);
    EXPECT_EQ(ConstColorGetTeamColorLight(3), 0xFF808083u);
    const ConstTint* tint = ConstColorGetTeamTint(3);
    EXPECT_FLOAT_EQ(tint->brightness, 0.75f);
    EXPECT_FLOAT_EQ(tint->contrast, 1.5f);
    EXPECT_FLOAT_EQ(tint->hue, -0.5f);
    EXPECT_EQ(ConstColorGetTeamColor(9), 0xFF777777u);
    // PvP item 5 refers to modifiers 1 and 2 of the pool.
    const ConstPvpItemRow* item = ConstItemPvpGetItem(5);
    EXPECT_EQ(item->words[0], 7001u);
    EXPECT_EQ(item->words[4], 11u);
    // Word 7 is the number of modifiers. The modifiers pointer leads to the first of them in the
    // pool, and the values after it follow on directly.
    EXPECT_EQ(item->words[7], 2u);
    ASSERT_NE(item->modifiers, nullptr);
    EXPECT_EQ(item->modifiers[0], 0xB1u);
    EXPECT_EQ(item->modifiers[1], 0xB2u);
    // Item 4 has a null pointer, so a reader has to check modifiers before indexing it.
    EXPECT_EQ(ConstItemPvpGetItem(4)->modifiers, nullptr);
    // Tables the file does not hold keep their built-in rows.
    EXPECT_EQ(ConstEffectGet(184)[2], 32051u);
}

TEST_F(ConstTableTest, CreditsWalkOneChapterFromABinarySearch) {
    std::vector<uint8_t> file = ReadTestFile("consttable.bin");
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    // Rows: chapter 2 x2, 3 x1, 4 x2.
    uint32_t cursor = 0;
    // Cursor 0 asks for a search. Chapter 4 begins at row 3, and the cursor is left one past the
    // row returned, so it reads 4. A found row therefore can't leave 0 behind, which would start
    // the search again.
    const uint32_t* row = ConstCreditsNext(4, &cursor);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[1], 130u);
    EXPECT_EQ(cursor, 4u);
    row = ConstCreditsNext(4, &cursor);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[1], 140u);
    // Row 4 was the last of the table, so the walk stops at the table's end.
    EXPECT_EQ(ConstCreditsNext(4, &cursor), nullptr);
    cursor = 0;
    EXPECT_EQ(ConstCreditsNext(3, &cursor)[1], 120u);
    // Here the walk stops for the other reason: the next row exists but belongs to chapter 4.
    EXPECT_EQ(ConstCreditsNext(3, &cursor), nullptr);
    cursor = 0;
    EXPECT_EQ(ConstCreditsNext(5, &cursor), nullptr);
    // A chapter that isn't found leaves the cursor as it was.
    EXPECT_EQ(cursor, 0u);
}

TEST_F(ConstTableTest, RowsTheProgramFixesStayWhateverTheFileSays) {
    TableChunk effects = ZeroTable("EFCT", 4, 2077);
    for (uint32_t id = 0; id < 2077; ++id) {
        // Word 0 has to equal the row number, or the whole file is refused.
        effects.words[id * 4] = id;
        effects.words[id * 4 + 1] = 10000 + id;
        effects.words[id * 4 + 2] = 5;  // the file sets word 2 everywhere
    }
    TableChunk eula = ZeroTable("EULA", 13, 7);
    eula.words[1] = 99;  // territory 0's version
    eula.words[2] = 4242;
    std::vector<uint8_t> file = MakeTableFile({effects, eula});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(ConstEffectGet(3)[1], 10003u);  // a row the program does not fix
    // The file's 5 is dropped although the model in the same row was taken: what is fixed is
    // decided by the word, not just by the row.
    EXPECT_EQ(ConstEffectGet(3)[2], 0u);
    EXPECT_EQ(ConstEffectGet(184)[1], 47251u);
    EXPECT_EQ(ConstEffectGet(184)[2], 32051u);
    // Only the version in word 1 is fixed; word 2 of the same row comes from the file. Territory 2
    // has version 0 in the file and still reads 23.
    EXPECT_EQ(ConstEula(0)[1], 17u);
    EXPECT_EQ(ConstEula(0)[2], 4242u);
    EXPECT_EQ(ConstEula(2)[1], 23u);
}

TEST_F(ConstTableTest, LoadsFromAFileByName) {
    std::vector<uint8_t> bytes = ReadTestFile("consttable.bin");
    ASSERT_FALSE(bytes.empty());
    // An archive in memory stands as the default one, so that a name can be resolved without
    // touching the disk.
    HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
    FileArchiveSetDefault(archive);
    HFile out = FileOpenId(77, FILE_FLAG_WRITE, nullptr);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(FileWrite(out, bytes.data(), static_cast<uint32_t>(bytes.size())), 1u);
    HandleClose(out);
    // Two characters and room for a terminator. Id 77 becomes {76 % 65280 + 256, 76 / 65280 + 256}
    // = {332, 256}.
    char16_t name[3];
    FileMakeName(77, name);
    EXPECT_EQ(ConstTableLoadFile(name), 1u);
    EXPECT_EQ(ConstCharGetFactionName(1), 12u);
    // Nothing was written under id 78, so its name is well formed but leads to no file.
    FileMakeName(78, name);
    EXPECT_EQ(ConstTableLoadFile(name), 0u);
    EXPECT_NE(Log().find("no table file"), std::string::npos);
    // The default is cleared before the handle is closed, so that it doesn't go on naming a closed
    // archive.
    FileArchiveSetDefault(nullptr);
    HandleClose(archive);
}

TEST_F(ConstTableTest, MissingFileKeepsBuiltInRowsAndLogs) {
    EXPECT_EQ(ConstTableLoadFile(u"no-such-table-file.bin"), 0u);
    EXPECT_NE(Log().find("no table file"), std::string::npos);
    EXPECT_EQ(ConstEffectGet(0)[1], 78727u);
    // A null pointer with size 0 is an ordinary refusal with its own message, not a fatal error.
    EXPECT_EQ(ConstTableLoad(nullptr, 0), 0u);
    EXPECT_NE(Log().find("empty table file"), std::string::npos);
}

TEST_F(ConstTableTest, DamagedFilesChangeNothing) {
    // A correct chunk. Most cases put it ahead of the damaged one, so that a loader which stored
    // chunks as it read them would be caught by the faction check in the loop.
    TableChunk faction = {"FACT", 1, 4, {1, 2, 3, 4}};
    TableChunk goodPool = {"PVPM", 1, 2, {7, 8}};
    // The pool may vary in length up to a limit, while a table such as FACT must have its exact
    // row count.
    TableChunk tooLongPool = ZeroTable("PVPM", 1, 8193);
    TableChunk wrongWords = {"FACT", 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}};
    TableChunk wrongRows = {"FACT", 1, 3, {1, 2, 3}};
    TableChunk shortData = {"FACT", 1, 4, {1, 2, 3}};
    TableChunk badEffect = ZeroTable("EFCT", 4, 2077);  // ids not equal to the rows
    TableChunk pvpItems = ZeroTable("PVPI", 9, 340);
    // Word 7 is the count and word 8 the first pool row: 1 + 2 = 3 rows are needed and goodPool
    // has 2.
    pvpItems.words[10 * 9 + 7] = 2;  // two modifiers from row 1 of a 2-row pool
    pvpItems.words[10 * 9 + 8] = 1;
    // 0x40000000 rows of 4 bytes make 2^32 bytes, which wraps to 0 in 32 bits. A size computed
    // that way would seem to fit the 16 bytes present.
    TableChunk huge = {"FACT", 1, 0x40000000, {1, 2, 3, 4}};
    TableChunk skills = ZeroTable("SKIL", 40, 3410);
    skills.words[7 * 40 + 29] = 2078;  // an effect id past the effect table
    TableChunk skillTitle = ZeroTable("SKIL", 40, 3410);
    // Word 10 covers bytes 40 to 43 with the lowest first, so a shift by 16 puts 49 into byte 42.
    skillTitle.words[9 * 40 + 10] = 49u << 16;  // title byte 42 past 48
    // Chapter 3 stands before chapter 2. The binary search for a chapter needs them in rising
    // order.
    TableChunk credits = {"CRED", 5, 2, {3, 0, 0, 0, 0, 2, 0, 0, 0, 0}};

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* logged;
    } cases[] = {
        {"wrong version", MakeTableFile({faction}, 2), "version 2"},
        {"words per row", MakeTableFile({faction, wrongWords}), "damaged"},
        {"row count", MakeTableFile({wrongRows}), "damaged"},
        {"data shorter than the rows", MakeTableFile({shortData}), "damaged"},
        {"row count sizing nothing", MakeTableFile({huge}), "damaged"},
        {"pool past its most rows", MakeTableFile({faction, tooLongPool}), "damaged"},
        {"effect ids", MakeTableFile({faction, badEffect}), "effect row 0"},
        {"reference past the pool", MakeTableFile({faction, goodPool, pvpItems}), "past its pool"},
        {"skill effect id", MakeTableFile({faction, skills}), "2078 above 2077"},
        {"skill title", MakeTableFile({faction, skillTitle}), "49 above 48"},
        {"credits out of order", MakeTableFile({faction, credits}), "out of order"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(ConstTableLoad(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), 0u)
            << c.what;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what;
        EXPECT_EQ(ConstCharGetFactionName(0), 0u) << c.what;  // nothing taken
    }

    // Not a table file at all, a chunk file of another type, a cut header.
    std::vector<uint8_t> good = MakeTableFile({faction});
    std::vector<uint8_t> otherType = good;
    // Byte 4 is the file type, right after the four characters that open the file.
    otherType[4] = 3;
    std::vector<uint8_t> noVersion = {'f', 'f', 'v', 'h', 8};
    const std::vector<uint8_t>* refused[] = {&otherType, &noVersion};
    for (const auto* bytes : refused) {
        EXPECT_EQ(ConstTableLoad(bytes->data(), static_cast<uint32_t>(bytes->size())), 0u);
    }
    // Four bytes end just before the type byte.
    EXPECT_EQ(ConstTableLoad(good.data(), 4), 0u);
    EXPECT_EQ(ConstCharGetFactionName(0), 0u);
    // The good file is taken.
    FuzzSeedWrite("ConstTableFuzz", "faction", good.data(), good.size());
    // The same bytes uncut are accepted, so the refusals above came from the damage and left
    // nothing behind that blocks a later load.
    EXPECT_EQ(ConstTableLoad(good.data(), static_cast<uint32_t>(good.size())), 1u);
    EXPECT_EQ(ConstCharGetFactionName(2), 3u);
}

TEST_F(ConstTableTest, ReferencesIntoAPoolAreCheckedAgainstTheRowsKept) {
    // Items that refer to modifier rows 0-1 are taken with a pool of 2 rows...
    TableChunk pool = {"PVPM", 1, 2, {7, 8}};
    TableChunk items = ZeroTable("PVPI", 9, 340);
    items.words[7] = 2;
    items.words[8] = 0;
    std::vector<uint8_t> first = MakeTableFile({pool, items});
    ASSERT_EQ(ConstTableLoad(first.data(), static_cast<uint32_t>(first.size())), 1u);
    EXPECT_EQ(ConstItemPvpGetItem(0)->modifiers[1], 8u);
    // ...and a later file that shrinks the pool under them is refused.
    TableChunk smaller = {"PVPM", 1, 1, {9}};
    std::vector<uint8_t> second = MakeTableFile({smaller});
    // This file holds no items. It can only be refused by checking its one-row pool against the
    // items kept from the first load, which need two rows.
    EXPECT_EQ(ConstTableLoad(second.data(), static_cast<uint32_t>(second.size())), 0u);
    EXPECT_EQ(ConstItemPvpGetItem(0)->modifiers[1], 8u);
}

TEST_F(ConstTableTest, UnknownChunksAreSkipped) {
    TableChunk faction = {"FACT", 1, 4, {1, 2, 3, 4}};
    TableChunk unknown = {"ZZZZ", 1, 1, {5}};
    // The unknown chunk goes first, so the loader has to step over it by its size to reach the
    // factions.
    std::vector<uint8_t> file = MakeTableFile({unknown, faction});
    EXPECT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    EXPECT_EQ(ConstCharGetFactionName(3), 4u);
}

}  // namespace

namespace {

TEST_F(ConstTableTest, WorldMapImagesByCell) {
    TableChunk worlds = ZeroTable("WRLD", 12, 8);
    worlds.words[1 * 12 + 1] = 2;  // world 1: tile grid 2 x 2
    worlds.words[1 * 12 + 2] = 2;
    worlds.words[1 * 12 + 3] = 1;  // middle grid 1 x 1
    worlds.words[1 * 12 + 4] = 1;
    worlds.words[7 * 12 + 1] = 1;  // world 7 has a grid but no images
    worlds.words[7 * 12 + 2] = 1;
    // Three rows for each of the 8 worlds, at world * 3 + kind, with kind 0 for tiles and 1 for
    // middle images. A row holds the image count and the first pool row.
    TableChunk sets = ZeroTable("WIMR", 2, 24);
    sets.words[(1 * 3 + 0) * 2] = 4;  // tiles: rows 0-3 of the pool
    sets.words[(1 * 3 + 1) * 2] = 1;  // middle: row 4
    sets.words[(1 * 3 + 1) * 2 + 1] = 4;
    TableChunk images = {"WIMG", 1, 5, {0, 300, 65281, 0, 7}};
    std::vector<uint8_t> file = MakeTableFile({worlds, sets, images});
    ASSERT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u);
    // Archive names: {(id - 1) % 65280 + 256, (id - 1) / 65280 + 256}.
    EXPECT_EQ(ConstWorldMapGetTileImage(1, 0, 0), nullptr);
    const char16_t* name = ConstWorldMapGetTileImage(1, 1, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], 555);
    EXPECT_EQ(name[1], 256);
    name = ConstWorldMapGetTile(1, 0, 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], 256);
    EXPECT_EQ(name[1], 257);
    // The cell is inside the grid but its id is 0, which stands for no image.
    EXPECT_EQ(ConstWorldMapGetTileImage(1, 1, 1), nullptr);
    name = ConstWorldMapGetMiddleImage(1, 0, 0);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name[0], 262);
    // World 1 was given no overview grid, so even cell 0, 0 lies outside it.
    EXPECT_EXIT(ConstWorldMapGetOverviewImage(1, 0, 0), testing::ExitedWithCode(1),
                "cell out of range");
    // World 7 has a grid of one cell and an image count of 0: the cell is valid and the answer is
    // null, not an exit.
    EXPECT_EQ(ConstWorldMapGetTileImage(7, 0, 0), nullptr);
    EXPECT_EXIT(ConstWorldMapGetTileImage(1, 2, 0), testing::ExitedWithCode(1),
                "cell out of range");
    EXPECT_EXIT(ConstWorldMapGetTileImage(8, 0, 0), testing::ExitedWithCode(1),
                "world out of range");
    // An image id past the archive's ids damages the file.
    TableChunk badIds = {"WIMG", 1, 5, {0, 0xFFFFFFFF, 0, 0, 0}};
    std::vector<uint8_t> bad = MakeTableFile({badIds});
    EXPECT_EQ(ConstTableLoad(bad.data(), static_cast<uint32_t>(bad.size())), 0u);
    EXPECT_NE(Log().find("no file id"), std::string::npos);
}

// Words the windows turn into archive names: one past the archive's ids in
// any of them refuses the file, which would otherwise end the client where
// the name is made.
TEST_F(ConstTableTest, FileIdWordsPastTheArchiveRefuseTheFile) {
    struct Case {
        const char* chunk;
        uint32_t rowWords, rows, row, word;
    };
    // The shapes must match the real tables, or the file would be refused as damaged before its
    // ids matter. Some cases use a last row or last word (AURA row 43 of 44, STOR word 10 of 11),
    // which a check that stops one short would miss.
    const Case cases[] = {
        {"TLNG", 99, 18, 3, 2},   {"SKIL", 40, 3410, 9, 35}, {"SKIL", 40, 3410, 0, 36},
        {"MAPS", 31, 877, 5, 26}, {"STOR", 11, 100, 7, 10},  {"AURA", 2, 44, 43, 1},
        {"NPCB", 4, 8, 1, 3},     {"CPEM", 1, 174, 9, 0},
    };
    for (const Case& c : cases) {
        for (uint32_t value : {FILE_ID_MAX + 1, 0xFFFFFFFFu}) {
            TableChunk t = ZeroTable(c.chunk, c.rowWords, c.rows);
            t.words[c.row * c.rowWords + c.word] = value;
            std::vector<uint8_t> file = MakeTableFile({t});
            EXPECT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 0u)
                << c.chunk << " word " << c.word;
            EXPECT_NE(Log().find("no file id"), std::string::npos) << c.chunk;
        }
        // The largest id is an id.
        TableChunk t = ZeroTable(c.chunk, c.rowWords, c.rows);
        // With the limit itself in the same word the load succeeds, which also shows that the
        // zeros in the rest of the table are no reason to refuse it.
        t.words[c.row * c.rowWords + c.word] = FILE_ID_MAX;
        std::vector<uint8_t> file = MakeTableFile({t});
        EXPECT_EQ(ConstTableLoad(file.data(), static_cast<uint32_t>(file.size())), 1u) << c.chunk;
        // Empties the captured log, so that nothing from this load is searched in the next case.
        Log();
    }
}

}  // namespace
