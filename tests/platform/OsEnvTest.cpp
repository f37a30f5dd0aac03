/*
 * Sets a variable through the C runtime and checks that the UTF-16 reader returns it, and that it
 * refuses a buffer too small for the terminator and a variable that is no longer set.
 */
#include "platform/OsEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

TEST(OsEnv, ReadsASetVariableAndRefusesWhatIsUnsetOrDoesNotFit) {
    SetEnv("ZvEnvTest", "C:\\Art Root\\x");
    char16_t value[32] = u"junk";
    ASSERT_TRUE(OsEnvGetValue("ZvEnvTest", value, 32));
    EXPECT_EQ(std::u16string(value), u"C:\\Art Root\\x");
    // 13 characters need 14 places.
    char16_t small[13] = u"junk";
    EXPECT_FALSE(OsEnvGetValue("ZvEnvTest", small, 13));
    // The buffer held junk before, so a zero here shows that a refusal leaves an empty string and
    // not stale text.
    EXPECT_EQ(small[0], u'\0');
    char16_t exact[14];
    EXPECT_TRUE(OsEnvGetValue("ZvEnvTest", exact, 14));
    SetEnv("ZvEnvTest", nullptr);
    EXPECT_FALSE(OsEnvGetValue("ZvEnvTest", value, 32));
    EXPECT_EQ(value[0], u'\0');
}

}  // namespace
