#include "GrTestUtil.h"

namespace {

// Words of a hand-built buffer, run through the recorder.
uint32_t Walk(const std::vector<uint32_t>& words) {
    return RecEntry9(0, static_cast<uint32_t>(words.size() * 4), words.data());
}

using RecBackEndTest = GrTest;

TEST_F(RecBackEndTest, WalksBatchesAndChecksBounds) {
    // A batch of 16 + 3 x 16 bytes, then an ordinary record.
    std::vector<uint32_t> batch = {16, 21, 0xFF102030, 64, 16, 25, 1,  2,  16, 22,
                                   3,  0,  16,         25, 4,  5,  12, 14, 7};
    EXPECT_EQ(Walk(batch), 0u);
    EXPECT_EQ(RecTakeTrace(), "3:0 op21 ambient=ff102030 bytes=64 [25] [22] [25] | 3:0 op14 7");
    // Unused opcodes answer 9 and the walk goes on; the last record's result counts.
    EXPECT_EQ(Walk({8, 19, 8, 31, 8, 35, 12, 14, 1}), 0u);
    EXPECT_EQ(RecTakeTrace(), "3:0 op19 -> 9 | 3:0 op31 -> 9 | 3:0 op35 -> 9 | 3:0 op14 1");
    EXPECT_EQ(Walk({12, 14, 1, 8, 19}), 9u);
    RecTakeTrace();
    // A size past the end, a size below the header, a batch past the end.
    EXPECT_EQ(Walk({12, 14, 1, 16, 14, 1}), 9u);
    EXPECT_EQ(RecTakeTrace(), "3:0 op14 1 | bad size 16");
    EXPECT_EQ(Walk({4, 14}), 9u);
    EXPECT_EQ(RecTakeTrace(), "bad size 4");
    EXPECT_EQ(Walk({16, 21, 0, 48, 16, 25, 1, 2}), 9u);
    EXPECT_EQ(RecTakeTrace(), "bad batch 48");
    EXPECT_EQ(Walk({52, 24}), 9u);
    EXPECT_EQ(RecTakeTrace(), "bad size 52");
    EXPECT_EQ(Walk({}), 0u);
    EXPECT_EQ(RecTakeTrace(), "");
}

TEST_F(RecBackEndTest, LostAndDriverErrorReadAsSuccess) {
    RecCfg(3).lost = true;
    EXPECT_EQ(Walk({12, 14, 1}), 0u);
    EXPECT_EQ(RecTakeTrace(), "3:0 op14 -> 2");
    RecCfg(3).lost = false;
    RecCfg(3).driverError = true;
    EXPECT_EQ(Walk({16, 18, 0xFFFFFFFF, 1}), 0u);
    EXPECT_EQ(RecTakeTrace(), "3:0 op18 id=ffffffff depth=1 -> 3");
    // A failure of an earlier record is hidden by a later success, not the reverse.
    RecCfg(3).library = false;
    std::vector<uint32_t> query(kDdiSizeQueryAdapter / 4, 0);
    query[0] = kDdiSizeQueryAdapter;
    query[1] = DDI_OP_QUERY_ADAPTER;
    EXPECT_EQ(Walk(query), 5u);
}

}  // namespace
