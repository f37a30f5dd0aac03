// MemGetStatus against the system's own GlobalMemoryStatus.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/OsMem.h"

TEST(OsMemWinTest, ReportsWhatTheSystemReportsInMiB) {
    uint32_t out[MEM_STATUS_WORDS] = {};
    MemGetStatus(out);
    MEMORYSTATUS status = {};
    status.dwLength = sizeof(status);
    GlobalMemoryStatus(&status);
    // Totals do not change between the two calls.
    EXPECT_EQ(out[MEM_STATUS_TOTAL_PHYS], static_cast<uint32_t>(status.dwTotalPhys >> 20));
    // Both sides drop the part below one MiB, so the totals can be compared exactly.
    EXPECT_EQ(out[MEM_STATUS_TOTAL_PAGEFILE], static_cast<uint32_t>(status.dwTotalPageFile >> 20));
    EXPECT_EQ(out[MEM_STATUS_TOTAL_VIRTUAL], static_cast<uint32_t>(status.dwTotalVirtual >> 20));
    EXPECT_GT(out[MEM_STATUS_TOTAL_PHYS], 0u);
    // Available memory moves between the two calls, so it is held only against the totals of the
    // same snapshot.
    EXPECT_LE(out[MEM_STATUS_AVAIL_PHYS], out[MEM_STATUS_TOTAL_PHYS]);
    EXPECT_LE(out[MEM_STATUS_AVAIL_VIRTUAL], out[MEM_STATUS_TOTAL_VIRTUAL]);
    // The load is a percentage, not a size in MiB.
    EXPECT_LE(out[MEM_STATUS_LOAD], 100u);
}
