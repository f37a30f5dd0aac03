// The guard around foreign calls under Wine: access violations and C++
// exceptions inside the body are caught, and the thread guards and runs as
// before afterwards; a guard inside a guard takes its own fault.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "platform/OsGuard.h"

namespace {

// A real access violation: the address is read from a volatile so that no
// optimisation level sees it is null.
volatile uintptr_t g_nullAddress = 0;
void pWriteNull() { *reinterpret_cast<volatile int*>(g_nullAddress) = 1; }

TEST(OsGuardTest, FaultsEndTheBodyAndTheCallerGoesOn) {
    int reached = 0;
    EXPECT_TRUE(OsGuard([&] { reached = 1; }));
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(OsGuard([&] {
        pWriteNull();
        reached = 2;
    }));
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(OsGuard([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); }));
    EXPECT_FALSE(OsGuard([] { throw 3; }));
    bool inner = true;
    EXPECT_TRUE(OsGuard([&] {
        inner = OsGuard([] { pWriteNull(); });
        reached = 3;
    }));
    EXPECT_FALSE(inner);
    EXPECT_EQ(reached, 3);
    EXPECT_TRUE(OsGuard([&] { reached = 4; }));
    EXPECT_EQ(reached, 4);
}

// A guard on another thread takes that thread's fault, and the thread that
// ended leaves nothing behind for this thread's guards.
TEST(OsGuardTest, EachThreadHasItsOwnGuards) {
    struct Run {
        static DWORD WINAPI Body(void* out) {
            *static_cast<bool*>(out) = !OsGuard([] { pWriteNull(); });
            return 0;
        }
    };
    bool caught = false;
    HANDLE t = CreateThread(nullptr, 0, &Run::Body, &caught, 0, nullptr);
    ASSERT_NE(t, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_TRUE(caught);
    int reached = 0;
    EXPECT_TRUE(OsGuard([&] { reached = 1; }));
    EXPECT_EQ(reached, 1);
}

}  // namespace
