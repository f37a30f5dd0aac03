// The probes of the system information record on a real Windows system.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "client/core/SysInfo.h"

namespace {

uint32_t pLe(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

TEST(OsSystemInfoWinTest, FreeDiskSpaceOfTheCurrentDrive) {
    wchar_t cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, cwd), 2u);
    const char16_t drive[] = {static_cast<char16_t>(cwd[0]), u':', 0};
    const char16_t root[] = {static_cast<char16_t>(cwd[0]), u':', u'\\', 0};
    const char16_t slash[] = {static_cast<char16_t>(cwd[0]), u':', u'/', 0};
    uint64_t free = OsGetFreeDiskSpace(root);
    EXPECT_GT(free, 0u);
    // "C:" is asked as "C:\", not as the current folder of the drive; other
    // writers may change the figure a little in between.
    for (const char16_t* p : {drive, slash, reinterpret_cast<const char16_t*>(cwd)}) {
        uint64_t v = OsGetFreeDiskSpace(p);
        EXPECT_GT(v, 0u);
        EXPECT_LT(v > free ? v - free : free - v, 1ull << 30);
    }
    EXPECT_EQ(OsGetFreeDiskSpace(u"Q:\\no\\such\\folder"), 0u);
}

TEST(OsSystemInfoWinTest, ProbesDegradeWithoutHardware) {
    // Without a display the adapter and memory probes leave their zeros;
    // with one they report a vendor and some memory. Neither may crash.
    uint32_t vendor = 0, device = 0, driver = 0;
    OsGetAdapterIds(&vendor, &device, &driver);
    EXPECT_LE(driver, 0xFFFFu);
    uint32_t video = OsGetVideoMemory();
    uint32_t dvd = 7;
    uint32_t inspected = OsHasDvdDrive(&dvd);
    EXPECT_LE(inspected, 1u);
    EXPECT_LE(dvd, 1u);
    if (!inspected) {
        EXPECT_EQ(dvd, 0u);
    }
    RecordProperty("adapter", std::to_string(vendor) + ":" + std::to_string(device) + " driver " +
                                  std::to_string(driver) + " video " + std::to_string(video) +
                                  " dvd " + std::to_string(inspected) + "/" + std::to_string(dvd));

    uint8_t out[kOsSystemInfoSize];
    OsSystemInfoBuild(out);
    EXPECT_EQ(pLe(out + 40, 4), vendor);
    EXPECT_EQ(pLe(out + 32, 4), device);
    EXPECT_EQ(pLe(out + 36, 4), driver);
    EXPECT_EQ(pLe(out + 44, 2), OsBytesToMbRounded(video));
    uint32_t bits = pLe(out + 28, 4);
    EXPECT_EQ((bits & OS_DRIVE_UNKNOWN) != 0, inspected == 0);
    EXPECT_EQ((bits & OS_DRIVE_DVD) != 0, inspected && dvd);
    EXPECT_GT(pLe(out + 26, 2), 0u);  // physical memory
}

}  // namespace
