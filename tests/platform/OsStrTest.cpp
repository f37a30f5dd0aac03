/*
 * Checks the string conversions, the interlocked helpers and the translation of a Win32 error into
 * a directory result, all with fixed values and without touching the file system.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/OsPath.h"
#include "platform/OsStr.h"

TEST(OsStr, ConversionsCutAndMeasure) {
    char out[16];
    // A 10-character text into 6 bytes: 5 bytes and a terminator.
    EXPECT_EQ(OsStrWideToAnsi(out, u"abcdefghij", 6), 5u);
    EXPECT_STREQ(out, "abcde");
    // A size of 0 asks for the full length, 10, which does not count the terminator.
    EXPECT_EQ(OsStrWideToAnsi(out, u"abcdefghij", 0), 10u);
    // Each of the six characters takes one byte in the default code page, the euro sign included.
    // In UTF-8 the accented letter alone takes two.
    EXPECT_EQ(OsStrWideToAnsi(out, u"caf\u00E9 \u20AC", 16), 6u);
    EXPECT_STREQ(out, "caf\xE9 \x80");
    EXPECT_EQ(OsStrWideToAnsiCp(out, u"\u00E9", 16, OS_CP_UTF8), 2u);
    EXPECT_STREQ(out, "\xC3\xA9");
    EXPECT_EQ(OsStrWideToAnsi(out, u"", 16), 0u);
    EXPECT_STREQ(out, "");

    char16_t wide[8];
    EXPECT_EQ(OsStrAnsiToWide(wide, "x\x80\xE9", 8), 3u);
    EXPECT_EQ(std::u16string(wide), u"x\u20AC\u00E9");
    EXPECT_EQ(OsStrAnsiToWide(wide, "0123456789", 4), 3u);
    EXPECT_EQ(std::u16string(wide), u"012");
    // The result counts UTF-16 units, not bytes: three bytes in, two units out.
    EXPECT_EQ(OsStrAnsiToWideCp(wide, "\xC3\xA9!", 8, OS_CP_UTF8), 2u);
    EXPECT_EQ(std::u16string(wide), u"\u00E9!");
}

TEST(OsStrDeathTest, BadDestinationsAreFatal) {
    char out[4];
    EXPECT_EXIT(OsStrWideToAnsi(nullptr, u"a", 4), testing::ExitedWithCode(1), "OsStr");
    EXPECT_EXIT(OsStrWideToAnsi(out, u"a", 0xFFFFFFFFu), testing::ExitedWithCode(1), "OsStr");
}

TEST(OsStr, Interlocked) {
    volatile int32_t v = 5;
    // Both helpers return the value from before the change.
    EXPECT_EQ(OsInterlockedAdd(&v, 3), 5);
    EXPECT_EQ(v, 8);
    EXPECT_EQ(OsInterlockedExchange(&v, -1), 8);
    EXPECT_EQ(v, -1);
}

TEST(OsPath, CreateDirectoryResults) {
    // PATH_DIR_WIN32_ERROR returns the raw error instead of the small result code, but does not
    // turn an existing folder into a failure: that takes PATH_DIR_REPORT_EXISTS as well.
    struct {
        uint32_t error;
        bool isDir;
        uint32_t flags;
        uint32_t result;
    } cases[] = {
        {0, false, 0, 0},
        {183, true, 0, 0},
        {183, true, PATH_DIR_REPORT_EXISTS, 4},
        {183, true, PATH_DIR_REPORT_EXISTS | PATH_DIR_WIN32_ERROR, 183},
        {183, true, PATH_DIR_WIN32_ERROR, 0},
        {183, false, 0, 3},
        {5, false, 0, 2},
        {3, false, 0, 1},
        {3, false, PATH_DIR_WIN32_ERROR, 3},
    };
    for (auto& c : cases)
        EXPECT_EQ(OsPathCreateResult(c.error, c.isDir, c.flags), c.result)
            << c.error << " " << c.flags;
}
