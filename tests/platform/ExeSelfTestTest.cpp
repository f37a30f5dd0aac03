#include <gtest/gtest.h>

#include <vector>

#include "platform/ExeSelfTest.h"

namespace {

TEST(ExeSelfTest, ComputationReproducesTheExpectedTable) {
    EXPECT_EQ(g_exeSelfTestExpected[0], 0x4C3CDF18u);
    EXPECT_EQ(g_exeSelfTestExpected[1], 0x8DCF1A5Bu);
    EXPECT_EQ(g_exeSelfTestExpected[2], 0x14E7F9A7u);
    EXPECT_EQ(g_exeSelfTestExpected[1023], 0xDE704B71u);
    std::vector<double> slice(EXE_SELFTEST_SLICE_DOUBLES);
    ExeSelfTestFill(slice.data());
    uint32_t s = 0;
    for (uint32_t pass = 0; pass < EXE_SELFTEST_PASSES; ++pass) {
        s = ExeSelfTestPass(slice.data(), s);
        ASSERT_EQ(s, g_exeSelfTestExpected[pass]) << "pass " << pass;
    }
}

TEST(ExeSelfTest, RefillsThenChecksThenWrapsAndFailsForGood) {
    // first eight passes only refill
    ExeSelfTestRunPasses(8);
    ExeSelfTestStatus st = ExeSelfTestGetStatus();
    EXPECT_EQ(st.pass, 0u);
    EXPECT_EQ(st.slice, 0u);
    // pass 0 of every slice
    ExeSelfTestRunPasses(8);
    st = ExeSelfTestGetStatus();
    EXPECT_EQ(st.failed, 0u);
    EXPECT_EQ(st.pass, 1u);
    // the rest of the cycle, then the refill starts again
    ExeSelfTestRunPasses(8 * 1023);
    st = ExeSelfTestGetStatus();
    EXPECT_EQ(st.failed, 0u);
    EXPECT_EQ(st.pass, 1024u);
    ExeSelfTestRunPasses(8 + 8);
    st = ExeSelfTestGetStatus();
    EXPECT_EQ(st.pass, 1u);
    EXPECT_EQ(ExeHardwareCheck(1), 1u);
    // a flipped value in memory is found, and every later check fails at once
    for (uint32_t i = 0; i < 65536; i += 97) ExeSelfTestCorrupt(i);
    ExeSelfTestRunPasses(8);
    EXPECT_EQ(ExeSelfTestGetStatus().failed, 1u);
    EXPECT_EQ(ExeHardwareCheck(5), 0u);
    EXPECT_EQ(ExeHardwareCheck(5), 0u);
}

}  // namespace
