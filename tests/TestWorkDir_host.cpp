// Fixture paths are compiled in relative to the test program's own build
// folder, where ctest starts it; a program started from elsewhere changes to
// that folder before its first test, so the paths hold however it was
// started. A copy of the program that a test starts as a child and that ends
// before main keeps the current folder it was given.

#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

bool pEnterProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return false;
    std::string dir(path, static_cast<size_t>(n));
    const size_t slash = dir.rfind('/');
    if (slash == std::string::npos) return false;
    dir.resize(slash == 0 ? 1 : slash);
    return chdir(dir.c_str()) == 0;
}

struct EnterProgramFolder : testing::Environment {
    void SetUp() override { pEnterProgramFolder(); }
};

testing::Environment* const s_enter = testing::AddGlobalTestEnvironment(new EnterProgramFolder);

}  // namespace
