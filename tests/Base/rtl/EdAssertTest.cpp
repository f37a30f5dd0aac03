/*
 * Checks that a failed assertion prints its message and place, ends the process with exit code 1,
 * and can go through another handler.
 */
#include "Base/rtl/EdAssert.h"

#include <gtest/gtest.h>

TEST(EdAssertDeathTest, FailedCheckExitsWithCodeOneNamingFileAndLine) {
    // The pattern holds the position of this ASSERT in the file, so it must follow when code above
    // moves.
    EXPECT_EXIT(ASSERT(1 + 1 == 3), testing::ExitedWithCode(1),
                "Assertion: \n.*EdAssertTest\\.cpp\\(6\\)");
}

TEST(EdAssertDeathTest, NullFileStandsForEdError) {
    EXPECT_EXIT(EdAssertFailed("Out of memory", nullptr, 93), testing::ExitedWithCode(1),
                "Assertion: Out of memory\nEdError\\(93\\)");
}

namespace {
void pRecordingHandler(const char* message, const char* file, int32_t line) {
    std::fprintf(stderr, "handled %s %s %d\n", message, file, static_cast<int>(line));
}
}  // namespace

TEST(EdAssertDeathTest, InstalledHandlerTakesOverWithoutChangingCallers) {
    EXPECT_EXIT(
        {
            EdSetAssertHandler(&pRecordingHandler);
            EdAssertFailed("x", "File", 7);
        },
        testing::ExitedWithCode(1), "handled x File 7");
}
