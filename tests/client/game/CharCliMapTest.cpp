// The character client's map bit sets and cell grid with their bounds, the
// objective counters' events, the faction side, the flag word and the
// experience bands of the levels.
#include <gtest/gtest.h>

#include <vector>

#include "client/game/CharCli.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharMsg.h"

namespace {

struct CharCliMapEvent {
    uint32_t code;
    uint32_t a, b;
};
std::vector<CharCliMapEvent> g_charCliMapEvents;
std::vector<std::vector<uint32_t>> g_sent;

void pCharCliMapEvent(uint32_t code, uintptr_t w0, uintptr_t) {
    const uint32_t* r = reinterpret_cast<const uint32_t*>(w0);
    if (code == CHAR_EVENT_MAP_COUNTERS || code == CHAR_EVENT_MAP_COUNTERS_DONE)
        g_charCliMapEvents.push_back({code, r[0], r[1]});
    else
        g_charCliMapEvents.push_back({code, 0, 0});
}

void pCapture(const uintptr_t* w, uint32_t n) {
    g_sent.emplace_back();
    for (uint32_t i = 0; i < n; ++i) g_sent.back().push_back(uint32_t(w[i]));
}

class CharCliMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_charCliMapEvents.clear();
        g_sent.clear();
        CharCliInit();
        GameSetBroadcast(pCharCliMapEvent);
        CharMsgSetSender(pCapture);
    }
    void TearDown() override {
        GameSetBroadcast(nullptr);
        CharMsgSetSender(nullptr);
        CharCliShutdown();
    }
};

TEST_F(CharCliMapTest, ProgressFromTwoSetsPerPair) {
    // Set 1: maps 1 and 33; set 2: maps 1 and 40; set 3: map 70; set 4: map 2.
    const uint32_t s1[] = {0x00000002, 0x00000002};
    const uint32_t s2[] = {0x00000002, 0x00000100};
    const uint32_t s3[] = {0, 0, 0x00000040};
    const uint32_t s4[] = {0x00000004};
    CharCliMapSetBits(CHAR_BITS_PROGRESS1, 2, s1);
    CharCliMapSetBits(CHAR_BITS_PROGRESS2, 2, s2);
    CharCliMapSetBits(CHAR_BITS_PROGRESS3, 3, s3);
    CharCliMapSetBits(CHAR_BITS_PROGRESS4, 1, s4);
    const struct {
        uint32_t map, progress, alt;
    } cases[] = {{0, 0, 0},  {1, 3, 0},  {2, 0, 1},          {33, 2, 0},
                 {40, 1, 0}, {70, 0, 2}, {0xFFFFFFFF, 0, 0}, {64, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CharCliMapGetProgress(c.map), c.progress) << c.map;
        EXPECT_EQ(CharCliMapGetProgressAlt(c.map), c.alt) << c.map;
    }
    EXPECT_EQ(CharCliMapGetProgressSet1()->Count(), 2u);
    EXPECT_EQ(CharCliMapGetProgressSet3()->Data()[2], 0x40u);
    EXPECT_EQ(CharCliMapGetProgressSet4()->Count(), 1u);

    // Too long a set is ignored and the old one kept; the other sets are
    // separate.
    std::vector<uint32_t> big(CHAR_BITS_MAX_WORDS + 1, ~0u);
    CharCliMapSetBits(CHAR_BITS_PROGRESS1, uint32_t(big.size()), big.data());
    CharCliMapSetBits(CHAR_BITS_SETS, 1, s1);
    EXPECT_EQ(CharCliMapGetProgressSet1()->Count(), 2u);
    const uint32_t unlock[] = {0x80000000};
    CharCliMapSetBits(CHAR_BITS_MAP_UNLOCK, 1, unlock);
    CharCliMapSetBits(CHAR_BITS_UNLOCK, 0, nullptr);
    EXPECT_EQ(CharCliGetMapUnlockBits()->Data()[0], 0x80000000u);
    EXPECT_EQ(CharCliGetUnlockBits()->Count(), 0u);
    EXPECT_EQ(CharCliMapGetExtraSet()->Count(), 0u);
    EXPECT_EQ(CharCliMapGetProgressSet2()->Data()[1], 0x100u);
}

TEST_F(CharCliMapTest, CellGridIsBounded) {
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 0u);
    EXPECT_EQ(CharCliGetMapCellBits()->Count(), 0u);
    // 64 x 3 cells: 192 bits, six words.
    std::vector<uint32_t> words(6, 0x5a5a5a5a);
    CharCliMapSetCells(64, 3, 6, words.data());
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 64u);
    EXPECT_EQ(CharCliGetMapCellGridSize()->height, 3u);
    EXPECT_EQ(CharCliGetMapCellBits()->Count(), 6u);
    // More words than the grid holds, or a side beyond the bound: ignored.
    words.push_back(0);
    CharCliMapSetCells(64, 3, 7, words.data());
    CharCliMapSetCells(CHAR_GRID_MAX + 1, 1, 1, words.data());
    CharCliMapSetCells(0x10000, 0x10000, 7, words.data());
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 64u);
    EXPECT_EQ(CharCliGetMapCellBits()->Count(), 6u);
    // A grid of 33 x 1 cells needs two words.
    CharCliMapSetCells(33, 1, 2, words.data());
    EXPECT_EQ(CharCliGetMapCellBits()->Count(), 2u);
    CharCliMapSetCells(0, 0, 0, nullptr);
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 0u);
    EXPECT_EQ(CharCliGetMapCellBits()->Count(), 0u);
}

// The game server's explored cells (0x211) as the message layer hands them
// on: width, height, the count of words, then the field's room of 1024 words.
std::vector<uint32_t> pExplored(uint32_t width, uint32_t height, std::vector<uint32_t> words) {
    std::vector<uint32_t> m = {0x211, width, height, uint32_t(words.size())};
    words.resize(1024, 0);
    m.insert(m.end(), words.begin(), words.end());
    return m;
}

TEST_F(CharCliMapTest, ExploredCellsFromTheGameServerReplaceTheGrid) {
    // World 0's 32 x 32 cells: 32 words; cells (3, 0) and (1, 31) explored.
    std::vector<uint32_t> words(32, 0);
    words[0] = 1u << 3;
    words[31] = 1u << 1;
    std::vector<uint32_t> m = pExplored(32, 32, words);
    EXPECT_EQ(CharCliOnExploredCells(m.data(), nullptr), 1u);
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 32u);
    EXPECT_EQ(CharCliGetMapCellGridSize()->height, 32u);
    ASSERT_EQ(CharCliGetMapCellBits()->Count(), 32u);
    EXPECT_EQ((*CharCliGetMapCellBits())[0], 8u);
    EXPECT_EQ((*CharCliGetMapCellBits())[31], 2u);
    // A grid beyond the bound, or more words than the grid holds: logged and
    // ignored, the connection stays up.
    m = pExplored(CHAR_GRID_MAX + 1, 1, {1});
    EXPECT_EQ(CharCliOnExploredCells(m.data(), nullptr), 1u);
    m = pExplored(32, 1, {1, 2});
    EXPECT_EQ(CharCliOnExploredCells(m.data(), nullptr), 1u);
    EXPECT_EQ(CharCliGetMapCellGridSize()->width, 32u);
    EXPECT_EQ(CharCliGetMapCellBits()->Count(), 32u);
}

// The maps unlocked for travel (0x212): the count of words, then the
// field's room of 32 words; bit n of the set is map n.
TEST_F(CharCliMapTest, UnlockedMapsFromTheGameServerReplaceTheUnlockSet) {
    std::vector<uint32_t> m(2 + 32, 0);
    m[0] = 0x212;
    m[1] = 2;
    m[2] = 0x6;      // maps 1 and 2
    m[3] = 1u << 8;  // map 40
    EXPECT_EQ(CharCliOnMapsUnlocked(m.data(), nullptr), 1u);
    const Array<uint32_t>* bits = CharCliGetMapUnlockBits();
    ASSERT_EQ(bits->Count(), 2u);
    EXPECT_EQ((*bits)[0], 6u);
    EXPECT_EQ((*bits)[1], 256u);
    // A count beyond the field's room is logged and ignored: the set stays.
    m[1] = 33;
    EXPECT_EQ(CharCliOnMapsUnlocked(m.data(), nullptr), 1u);
    EXPECT_EQ(CharCliGetMapUnlockBits()->Count(), 2u);
    // An empty message locks every map again.
    m[1] = 0;
    EXPECT_EQ(CharCliOnMapsUnlocked(m.data(), nullptr), 1u);
    EXPECT_EQ(CharCliGetMapUnlockBits()->Count(), 0u);
}

TEST_F(CharCliMapTest, CountersModeFactionAndFlags) {
    CharCliMapSetCounters(0, 0);  // unchanged
    CharCliMapSetCounters(2, 5);
    CharCliMapSetCounters(2, 5);
    CharCliMapSetCounters(3, 4);
    // The counters' event only: 0x10000152 is the mission's end, whose
    // record the completion display reads (a title, not the counters).
    ASSERT_EQ(g_charCliMapEvents.size(), 2u);
    const CharCliMapEvent expect[] = {{0x1000006c, 2, 5}, {0x1000006c, 3, 4}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(g_charCliMapEvents[i].code, expect[i].code) << i;
        EXPECT_EQ(g_charCliMapEvents[i].a, expect[i].a) << i;
        EXPECT_EQ(g_charCliMapEvents[i].b, expect[i].b) << i;
    }
    EXPECT_EQ(CharCliMapCounterA(), 3u);
    EXPECT_EQ(CharCliMapCounterB(), 4u);

    // A change of the mode word is told once; setting the same word is not.
    g_charCliMapEvents.clear();
    CharCliSetModeWord(7);
    CharCliSetModeWord(7);
    EXPECT_EQ(CharCliGetModeWord(), 7u);
    ASSERT_EQ(g_charCliMapEvents.size(), 1u);
    EXPECT_EQ(g_charCliMapEvents[0].code, 0x10000035u);

    const struct {
        uint32_t a, b, side;
    } sides[] = {{0, 0, 4}, {10, 9, 0}, {9, 10, 1}, {0xFFFFFFFF, 0xFFFFFFFF, 4}};
    for (const auto& s : sides) {
        CharCliSetFactionTotals(s.a, s.b);
        EXPECT_EQ(CharCliGetFactionSide(), s.side) << s.a << " " << s.b;
    }

    CharCliSetFlags8(0xA5);  // 1010 0101
    EXPECT_EQ(CharCliGetFlags(), 0xA5u);
    const uint32_t bits[8] = {1, 0, 1, 0, 0, 1, 0, 1};
    for (uint32_t b = 0; b < 8; ++b) EXPECT_EQ(CharCliHasFlag(b), bits[b]) << b;
    EXPECT_DEATH(CharCliHasFlag(8), "flag bit out of range");

    // The server changes the word: the request carries the bits and the mask.
    g_sent.clear();
    CharCliSetFlags8Masked(0x04, 0x0C);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0], (std::vector<uint32_t>{93, 0x04, 0x0C}));
    EXPECT_EQ(CharCliGetFlags(), 0xA5u);
}

TEST_F(CharCliMapTest, LevelRanges) {
    // Level L begins at (300 L + 1700) L below 22 and 15000 L - 147400 from
    // 22 on: 1 at 2000, 2 at 4600, 21 at 168000, 22 at 182600, 23 at 197600.
    // The last level whose start fits in 32 bits is 286340 (start 4294952600;
    // the next would start at 4294967600).
    const struct {
        uint32_t xp, start, end;
    } cases[] = {
        {0, 0, 2000},
        {1999, 0, 2000},
        {2000, 2000, 4600},
        {4599, 2000, 4600},
        {168000, 168000, 182600},
        {182599, 168000, 182600},
        {182600, 182600, 197600},
        {4294952599u, 4294937600u, 4294952600u},
        {4294952600u, 4294952600u, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 4294952600u, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        uint32_t start = 1, end = 1, low = 1, high = 1;
        CharDataLevelRange(c.xp, &start, &end);
        CharCliLevelBand(c.xp, &low, &high);
        EXPECT_EQ(start, c.start) << c.xp;
        EXPECT_EQ(end, c.end) << c.xp;
        EXPECT_EQ(low, c.start) << c.xp;
        EXPECT_EQ(high, c.end) << c.xp;
    }
}

}  // namespace
