// The composite data file: parsing, list lookups with their fallback, the
// queries of the composite API, and loading from the archive.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AvTestFiles.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Products/Zv/Av/CpsApi.h"
#include "Products/Zv/Av/CpsData.h"

namespace {

#include "CpsFixtures.inc"

std::vector<uint8_t> pRead(const char* name) {
    return av_test::ReadFixtureFile(ZV_CPS_FIXTURES, name);
}

uint32_t pLoad(const std::vector<uint8_t>& bytes, uint32_t size) {
    return CpsDataLoadImage(bytes.data(), size);
}

uint32_t pCompositeCount() {
    uint32_t n = 0;
    CpsDataGetComposites(&n);
    return n;
}

std::vector<uint16_t> pList(uint32_t list, uint32_t race, uint32_t profession) {
    uint32_t n = 99;
    const uint16_t* ids = CpsDataGetList(list, race, profession, &n);
    if (ids == nullptr) {
        EXPECT_EQ(n, 0u);
        return {};
    }
    return std::vector<uint16_t>(ids, ids + n);
}

class CpsDataTest : public testing::Test {
protected:
    void TearDown() override { CpsDataShutdown(); }
};

// Whole files and cuts of the main file; the cut offsets come from the writer.
TEST_F(CpsDataTest, ParseAcceptsWholeFilesAndRefusesDataEndingInsideAnElement) {
    std::vector<uint8_t> main = pRead("main.cps");
    ASSERT_EQ(main.size(), kMainSize);
    // Race 0, profession 1: 20 empty lists of profession 0 (40 bytes), list 0
    // (2), list 1 with one id (4), lists 2-10 (18): list 11's count at 65, ids at 67.
    constexpr uint32_t kList11Ids = 1 + 40 + 2 + 4 + 18 + 2;
    struct Case {
        const char* file;
        uint32_t size;  // 0: the whole file
        uint32_t ok;
        uint32_t composites;
    } cases[] = {
        {"one-zero.cps", 0, 1, 0},
        {"main.cps", 0, 1, 6},
        {"main-tail1.cps", 0, 1, 6},
        {"main-tail3.cps", 0, 1, 6},
        {"main.cps", 1, 0, 0},                  // race count only: the first list is cut
        {"main.cps", kList11Ids + 1, 0, 0},     // inside list 11's ids
        {"main.cps", kMainListsEnd - 1, 0, 0},  // inside the last list's count
        {"main.cps", kMainListsEnd, 1, 0},      // lists only
        {"main.cps", kMainEntry[3] + 8, 0, 0},  // header and one of three values
        {"main.cps", kMainEntry[4], 1, 4},      // entries 0-3
        {"main.cps", kMainEntry[4] + 2, 1, 4},  // two stray bytes
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = pRead(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        uint32_t size = c.size ? c.size : uint32_t(bytes.size());
        SCOPED_TRACE(std::string(c.file) + " cut at " + std::to_string(size));
        EXPECT_EQ(pLoad(bytes, size), c.ok);
        EXPECT_EQ(pCompositeCount(), c.composites);
    }
    EXPECT_EQ(CpsDataLoadImage(nullptr, 0), 0u);
    uint8_t none = 0;
    EXPECT_EQ(CpsDataLoadImage(&none, 0), 0u);
}

TEST_F(CpsDataTest, EntriesStoreTheirValuesAtTheHeaderBitPositions) {
    std::vector<uint8_t> main = pRead("main.cps");
    ASSERT_EQ(pLoad(main, kMainSize), 1u);
    // A header without value bits takes exactly 4 bytes.
    EXPECT_EQ(kMainEntry[3] - kMainEntry[2], 4u);
    const uint32_t none[CPS_VALUES] = {};
    EXPECT_EQ(std::memcmp(CpsDataGetComposite(2)->values, none, sizeof(none)), 0);
    const CpsCompositeDef* c1 = CpsDataGetComposite(1);
    EXPECT_EQ(CpsHeaderKind(c1->header), 1u);
    EXPECT_EQ(c1->values[0], 100u);
    EXPECT_EQ(c1->values[1], 200u);
    for (uint32_t k = 2; k < CPS_VALUES; ++k) EXPECT_EQ(c1->values[k], 0u) << k;
    const CpsCompositeDef* c3 = CpsDataGetComposite(3);
    EXPECT_EQ(c3->values[10], 500u);
    const CpsCompositeDef* c4 = CpsDataGetComposite(4);
    EXPECT_TRUE(c4->header & CPS_HEADER_KEEP_BASE);
    EXPECT_EQ(CpsHeaderProfession(c4->header), 3u);
    EXPECT_EQ(c4->values[5], 600u);
    EXPECT_EQ(c4->values[9], 700u);
    EXPECT_TRUE(CpsDataGetComposite(5)->header & CPS_HEADER_DEV);
    EXPECT_EQ(CpsDataGetRaceCount(), 3u);
}

// Lists: race 0 profession 1 has lists 1 and 11, race 1 profession 7 list 11;
// professions 0-6 come from chapter 0 (race 0), 7 and 8 from chapter 2 (race 1).
TEST_F(CpsDataTest, EmptyListsFallBackToTheRaceOfTheProfessionsChapter) {
    ASSERT_EQ(pLoad(pRead("main.cps"), kMainSize), 1u);
    struct Case {
        uint32_t list, race, profession;
        std::vector<uint16_t> ids;
    } cases[] = {
        {11, 0, 1, {2, 3}}, {1, 0, 1, {1}},  {11, 2, 1, {2, 3}},  // chapter 0: race 0
        {11, 1, 1, {2, 3}}, {11, 2, 7, {4}},                      // chapter 2: race 1
        {11, 0, 7, {4}},    {11, 1, 7, {4}}, {12, 0, 1, {}},      // empty in the fallback race too
        {11, 3, 1, {}},                                           // no race 3
        {11, 2, 9, {}},  // chapter 3: race 2, which has nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("list " + std::to_string(c.list) + " race " + std::to_string(c.race) +
                     " profession " + std::to_string(c.profession));
        EXPECT_EQ(pList(c.list, c.race, c.profession), c.ids);
        uint32_t n = 0;
        CpsGetCompositeList(c.list, c.race, c.profession, &n);
        EXPECT_EQ(n, c.ids.size());
    }
    // One byte 0: no races, so no list at all.
    ASSERT_EQ(pLoad(pRead("one-zero.cps"), 1), 1u);
    EXPECT_EQ(pList(11, 0, 1), std::vector<uint16_t>{});
}

// 16-bit pool positions: 65535 ids fit, one more fails the parse.
TEST_F(CpsDataTest, MoreListIdsThanSixteenBitPositionsFailTheParse) {
    std::vector<uint8_t> full = pRead("pool-full.cps");
    ASSERT_EQ(pLoad(full, uint32_t(full.size())), 1u);
    EXPECT_EQ(pList(0, 0, 0).size(), 65535u);
    std::vector<uint8_t> over = pRead("pool-over.cps");
    EXPECT_EQ(pLoad(over, uint32_t(over.size())), 0u);
    EXPECT_EQ(CpsDataGetRaceCount(), 0u);
}

// A file id with bit 31 would collide with the texture cache's half-resolution key.
TEST_F(CpsDataTest, FileIdsWithTheTopBitAreTakenAsNone) {
    std::vector<uint8_t> bytes = pRead("top-bit.cps");
    ASSERT_EQ(pLoad(bytes, uint32_t(bytes.size())), 1u);
    EXPECT_EQ(CpsDataGetComposite(1)->values[0], 0u);
    EXPECT_EQ(CpsDataGetComposite(1)->values[1], 0x20u);
}

TEST_F(CpsDataTest, KindQueriesAnswerIdsOutsideTheTable) {
    ASSERT_EQ(pLoad(pRead("main.cps"), kMainSize), 1u);
    EXPECT_EQ(CpsGetKind(0), 20u);
    EXPECT_EQ(CpsGetKind(6), 20u);
    EXPECT_EQ(CpsGetKind(1), 1u);
    EXPECT_EQ(CpsGetKind(4), 13u);
    EXPECT_EQ(CpsIsItem(3), 1u);
    EXPECT_EQ(CpsIsItem(4), 0u);  // kind 13
    EXPECT_EQ(CpsIsItem(0), 0u);
    EXPECT_EQ(CpsIsItem(6), 0u);
    EXPECT_EQ(CpsMatches(3, 1, 14), 1u);
    EXPECT_EQ(CpsMatches(3, 2, 14), 0u);
    EXPECT_EQ(CpsMatches(3, 1, 13), 0u);
    EXPECT_EQ(CpsMatches(0, 0, 0), 0u);
    EXPECT_EQ(CpsMatches(6, 0, 20), 0u);
    EXPECT_TRUE(CpsDataIsComposite(5));
    EXPECT_FALSE(CpsDataIsComposite(6));
    EXPECT_DEATH(CpsDataGetComposite(6), "composite id out of range");
    EXPECT_DEATH(CpsDataGetComposite(0), "composite id out of range");
}

// Texture positions (1-4, 6-9) are paired with their half-resolution file id + 1.
TEST_F(CpsDataTest, ManifestsTakeHalfOrFullFormsAndSkipDevelopmentComposites) {
    ASSERT_EQ(pLoad(pRead("main.cps"), kMainSize), 1u);
    const uint32_t half[CPS_VALUES] = {0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0};
    for (uint32_t k = 0; k < CPS_VALUES; ++k) EXPECT_EQ(CpsDataIsHalfResSlot(k), half[k]) << k;

    Array<uint32_t> all;
    CpsAddAllToManifest(&all);
    // 1: geometry 100, texture 200; 3: 300, texture 400, item model 500;
    // 4: geometry 600, texture 700; 5 is a development composite.
    const std::vector<uint32_t> allExpected = {100, 201, 300, 401, 500, 600, 701};
    EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.end()), allExpected);

    Array<uint32_t> items;
    const uint32_t ids[] = {1, 3, 99, 5, 0};
    CpsAddItemsToManifest(5, ids, &items);
    const std::vector<uint32_t> itemsExpected = {100, 200, 300, 400, 500};
    EXPECT_EQ(std::vector<uint32_t>(items.begin(), items.end()), itemsExpected);
}

class CpsDataArchiveTest : public CpsDataTest {
protected:
    void SetUp() override {
        m_archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(m_archive);
    }
    void TearDown() override {
        CpsDataTest::TearDown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    void Put(const std::vector<uint8_t>& bytes, uint32_t size) {
        HFile f = FileOpenStream(nullptr, CPS_DATA_FILE_ID, 0, FILE_FLAG_WRITE, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, bytes.data(), size), 1u);
        HandleClose(f);
    }
    HArchive m_archive = nullptr;
};

TEST_F(CpsDataArchiveTest, ACorruptFileIsDeletedSoThatItIsFetchedAgain) {
    EXPECT_EQ(CpsDataTryLoad(CPS_DATA_FILE_ID), CPS_DATA_MISSING);
    std::vector<uint8_t> main = pRead("main.cps");
    Put(main, kMainEntry[3] + 8);
    EXPECT_EQ(CpsDataTryLoad(CPS_DATA_FILE_ID), CPS_DATA_CORRUPT);
    EXPECT_EQ(FileStreamExists(nullptr, CPS_DATA_FILE_ID, 0), 0u);
    EXPECT_EQ(CpsDataGetRaceCount(), 0u);
    Put(main, kMainSize);
    EXPECT_EQ(CpsDataTryLoad(CPS_DATA_FILE_ID), CPS_DATA_LOADED);
    EXPECT_EQ(pCompositeCount(), 6u);
    CpsLoadData();  // the start-up's call: file 13290
    EXPECT_EQ(pCompositeCount(), 6u);
    EXPECT_EQ(FileStreamExists(nullptr, CPS_DATA_FILE_ID, 0), 1u);
}

TEST_F(CpsDataArchiveTest, AMissingOrCorruptFileStopsTheClient) {
    EXPECT_DEATH(CpsLoadData(), "Failed to open composite data file");
    std::vector<uint8_t> main = pRead("main.cps");
    Put(main, kMainListsEnd - 1);
    EXPECT_DEATH(CpsLoadData(), "Failed to parse composite data file \\(corrupt\\)");
}

}  // namespace
