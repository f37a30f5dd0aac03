#pragma once
// A table of misuses, each of which must end the program through the
// assertion handler with a message matching its pattern.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

struct FatalCase {
    const char* what;
    std::function<void()> run;
    const char* pattern;
};

template <size_t N>
void ExpectAllFatal(const FatalCase (&cases)[N]) {
    for (const FatalCase& c : cases)
        EXPECT_EXIT(c.run(), testing::ExitedWithCode(1), c.pattern) << c.what;
}
