// The store's preloading of product images, over stand-ins of the download
// front end and the archive.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Products/Zv/Store/StoreCart.h"
#include "Products/Zv/Store/StoreFile.h"
#include "Products/Zv/StoreHooksPart.h"
#include "StoreTestTable.h"
#include "client/game/ConstTable.h"

namespace {

struct Files {
    std::vector<uint32_t> requested;
    std::vector<uint32_t> requestFlags;
    std::set<uint32_t> present;  // files the archive can open
    std::set<uint32_t> arrived;  // files whose read has finished
    std::vector<uint32_t> opened, closed, readyEvents;
};
Files& TheFiles() {
    static Files f;
    return f;
}

// A file handle is its id plus one million.
constexpr uint32_t kHandle = 1000000;

const StoreFileHooks kHooks = {
    [](uint32_t count, const uint32_t* ids, uint32_t flags) {
        for (uint32_t i = 0; i < count; ++i) TheFiles().requested.push_back(ids[i]);
        TheFiles().requestFlags.push_back(flags);
    },
    [](FileId id, uint32_t, uint32_t*) -> HFile {
        TheFiles().opened.push_back(id);
        return TheFiles().present.count(id) ? HFile(uintptr_t(kHandle + id)) : HFile(0);
    },
    [](HFile f) { return TheFiles().arrived.count(uint32_t(uintptr_t(f)) - kHandle) ? 1u : 0u; },
    [](HHandle f) { TheFiles().closed.push_back(uint32_t(uintptr_t(f)) - kHandle); },
    [](uint32_t id, FrWord w, FrWord) {
        if (id == StoreEvtFileReady) TheFiles().readyEvents.push_back(uint32_t(w));
    },
};

// Rows 31-36 carry region 1-6; the second file of every row is 0.
uint32_t pFile(uint32_t product, uint32_t index) {
    return index == 1 ? 0 : 7000 + 10 * product + index;
}

class StoreFileTest : public testing::Test {
protected:
    void SetUp() override {
        TheFiles() = Files{};
        ASSERT_TRUE(StoreTest::Load(pFile));
        StoreSetHooksPart(&StoreHooks::files, &kHooks);
        static const StoreAccountHooks kAccount = {nullptr,           nullptr, nullptr,
                                                   [] { return 1u; },  // region 1
                                                   [] { return 0u; }, nullptr, nullptr};
        StoreSetHooksPart(&StoreHooks::account, &kAccount);
    }
    void TearDown() override {
        StoreFileReleaseAll();
        StoreSetHooksPart(&StoreHooks::files, nullptr);
        StoreSetHooksPart(&StoreHooks::account, nullptr);
        ConstTableReset();
    }
};

TEST_F(StoreFileTest, FirstAskQueuesTheDownloadOnceAndReadinessIsAnnouncedOnce) {
    EXPECT_EQ(StoreFileIsReady(0), 0u);
    EXPECT_TRUE(TheFiles().requested.empty());
    // Asked before anyone requested it: the record is made, the download queued.
    EXPECT_EQ(StoreFileIsReady(900), 0u);
    ASSERT_EQ(TheFiles().requested, std::vector<uint32_t>{900});
    EXPECT_EQ(TheFiles().requestFlags, std::vector<uint32_t>{16});
    EXPECT_EQ(StoreFileCount(), 1u);
    // Present but not read yet.
    TheFiles().present.insert(900);
    EXPECT_EQ(StoreFileIsReady(900), 0u);
    TheFiles().arrived.insert(900);
    EXPECT_EQ(StoreFileIsReady(900), 1u);
    EXPECT_EQ(TheFiles().readyEvents, std::vector<uint32_t>{900});
    EXPECT_EQ(TheFiles().closed, std::vector<uint32_t>{900});  // released at once
    // Later asks answer at once without the file.
    const size_t opens = TheFiles().opened.size();
    EXPECT_EQ(StoreFileIsReady(900), 1u);
    EXPECT_EQ(TheFiles().opened.size(), opens);
    EXPECT_EQ(TheFiles().readyEvents.size(), 1u);
    EXPECT_EQ(TheFiles().requested.size(), 1u);
}

TEST_F(StoreFileTest, GroupRequestSkipsOtherRegionsAndEmptyIds) {
    StoreFileRequestGroup(30, 37);
    // Row 30 (every region), row 31 (region 1) and row 37 (region 1): files
    // 0, 2 and 3 each; rows 32-36 belong to regions 2-6.
    const std::vector<uint32_t> expected = {7300, 7302, 7303, 7310, 7312, 7313, 7370, 7372, 7373};
    EXPECT_EQ(TheFiles().requested, expected);
    EXPECT_EQ(StoreFileCount(), 9u);
    // Again: no new download.
    StoreFileRequestGroup(30, 37);
    EXPECT_EQ(TheFiles().requested.size(), 9u);
    // A group request keeps ready files open until everything is released.
    TheFiles().present.insert(7300);
    TheFiles().arrived.insert(7300);
    StoreFileRequestGroup(30, 30);
    EXPECT_EQ(TheFiles().readyEvents, std::vector<uint32_t>{7300});
    EXPECT_TRUE(TheFiles().closed.empty());
    StoreFileReleaseAll();
    EXPECT_EQ(TheFiles().closed, std::vector<uint32_t>{7300});
    EXPECT_EQ(StoreFileCount(), 0u);
    // After the release a visit asks again.
    StoreFileRequestGroup(30, 30);
    EXPECT_EQ(TheFiles().requested.size(), 12u);
}

TEST_F(StoreFileTest, ManyRecordsStayFindable) {
    for (uint32_t id = 1; id <= 3000; ++id) StoreFileRequest(id, 0);
    EXPECT_EQ(StoreFileCount(), 3000u);
    for (uint32_t id = 1; id <= 3000; ++id) StoreFileRequest(id, 0);
    EXPECT_EQ(TheFiles().requested.size(), 3000u);
}

}  // namespace
