// The probes of the system information record on a real Windows system.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/Log.h"
#include "client/core/SysInfo.h"
#include "client/core/SysInfo_win.h"

namespace {

// Stand-ins for the connection library's query: each answers as a system
// would, and one faults inside the call as a broken library does.
volatile uintptr_t g_nullAddress = 0;
BOOL WINAPI pModemUp(DWORD* flags, DWORD) { return *flags = 0x1 | 0x10, TRUE; }
BOOL WINAPI pLanUp(DWORD* flags, DWORD) { return *flags = 0x2, TRUE; }
BOOL WINAPI pOffline(DWORD* flags, DWORD) { return *flags = 0x1, FALSE; }
BOOL WINAPI pFaults(DWORD* flags, DWORD) {
    *reinterpret_cast<volatile DWORD*>(g_nullAddress) = 1;
    return *flags = 0x1, TRUE;
}

std::vector<std::u16string> g_errors;
void pErrorSink(uint32_t level, const char16_t* text) {
    if (level == kLogError) g_errors.push_back(text);
}

TEST(OsSystemInfoWinTest, ModemQueryAnswersAndSurvivesAFaultingLibrary) {
    const struct {
        const char* name;
        IInternetGetConnectedState query;
        uint32_t ran, modem;
        bool logged;
    } cases[] = {
        {"modem", pModemUp, 1, 1, false},   {"network", pLanUp, 1, 0, false},
        {"offline", pOffline, 1, 0, false}, {"missing", nullptr, 0, 0, false},
        {"faults", pFaults, 0, 0, true},    {"after the fault", pModemUp, 1, 1, false},
    };
    LogAddSink(&pErrorSink);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_errors.clear();
        uint32_t modem = 7;
        EXPECT_EQ(OsModemQuery(c.query, &modem), c.ran);
        EXPECT_EQ(modem, c.modem);
        const std::u16string line = u"InternetGetConnectedState() has thrown an exception.";
        const bool logged = g_errors.size() == 1 && g_errors[0].find(line) != std::u16string::npos;
        EXPECT_EQ(logged, c.logged);
        EXPECT_EQ(g_errors.empty(), !c.logged);
    }
    LogRemoveSink(&pErrorSink);
}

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

// The file version of a system library, read here through version.dll's
// wide exports (linked, not loaded by name): the independent answer that
// the program's own probe must give.
std::pair<uint32_t, uint32_t> pVersionOf(const wchar_t* file) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return {0, 0};
    std::vector<uint8_t> block(size);
    void* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(file, 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return {0, 0};
    const auto* f = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return {f->dwFileVersionMS, f->dwFileVersionLS};
}

// The DirectX level comes from the file versions of the Direct3D libraries:
// Wine's d3d9.dll has one, so the level is that of a readable d3d9.dll.
TEST(OsSystemInfoWinTest, FileVersionsOfTheDirect3DLibraries) {
    const auto expected = pVersionOf(L"d3d9.dll");
    ASSERT_NE(expected.first, 0u) << "the system's d3d9.dll carries no version";
    uint32_t version[2] = {7, 7};
    OsGetFileVersion("d3d9.dll", version);
    EXPECT_EQ(version[0], expected.first);
    EXPECT_EQ(version[1], expected.second);
    EXPECT_EQ(OsGetDirectXLevel(), 0x9020u);
    uint8_t out[kOsSystemInfoSize];
    OsSystemInfoBuild(out);
    EXPECT_EQ(pLe(out + 46, 2), 0x9020u);
    // A library that does not exist has no version: two zero words.
    version[0] = version[1] = 7;
    OsGetFileVersion("zv_no_such_library.dll", version);
    EXPECT_EQ(version[0], 0u);
    EXPECT_EQ(version[1], 0u);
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
