// The driver guard of the Direct3D back ends under Wine: access violations
// and C++ exceptions inside the guarded call are caught, the caller takes
// its failure path and goes on; the buffer layers' line is logged once.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/graphics/DxCommon/GrDxGuard.h"
#include "Engine/graphics/DxCommon/GrDxVidMem.h"

namespace {

std::vector<std::u16string> g_lines;
void Sink(uint32_t level, const char16_t* text) {
    if (level >= kLogError) g_lines.push_back(text);
}

bool Logged(const std::u16string& text) {
    for (const std::u16string& l : g_lines)
        if (l.find(text) != std::u16string::npos) return true;
    return false;
}

class GrDxGuardTest : public testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        LogAddSink(&Sink);
    }
    void TearDown() override { LogRemoveSink(&Sink); }
};

// A real access violation: a write through a null pointer. The address is
// read from a volatile so that no optimisation level can see it is null and
// drop or replace the store.
volatile uintptr_t g_nullAddress = 0;
void WriteNull() {
    volatile int* p = reinterpret_cast<volatile int*>(g_nullAddress);
    *p = 1;
}

TEST_F(GrDxGuardTest, FaultsInsideTheBodyAreCaughtAndTheCallerGoesOn) {
    int reached = 0;
    EXPECT_TRUE(GrDxGuard([&] { reached = 1; }));
    EXPECT_EQ(reached, 1);
    // The body stops where it faulted.
    EXPECT_FALSE(GrDxGuard([&] {
        WriteNull();
        reached = 2;
    }));
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(GrDxGuard([] { RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr); }));
    EXPECT_FALSE(GrDxGuard([] { throw 3; }));
    // A guard inside a guard takes its own fault; the outer body finishes.
    bool inner = true;
    EXPECT_TRUE(GrDxGuard([&] {
        inner = GrDxGuard([] { WriteNull(); });
        reached = 3;
    }));
    EXPECT_FALSE(inner);
    EXPECT_EQ(reached, 3);
    // The guards are gone afterwards: the thread runs and guards as before.
    EXPECT_TRUE(GrDxGuard([&] { reached = 4; }));
    EXPECT_EQ(reached, 4);
}

TEST_F(GrDxGuardTest, AFaultingVideoMemoryQueryIsLoggedAndAnswersZero) {
    EXPECT_EQ(GrDxGuardedVideoMemoryQuery([]() -> uint64_t { return 123; }), 123u);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(GrDxGuardedVideoMemoryQuery([]() -> uint64_t {
                  WriteNull();
                  return 123;
              }),
              0u);
    EXPECT_TRUE(Logged(u"Exception while retrieving local video memory from dxdiag."));
}

TEST_F(GrDxGuardTest, TheWriteFaultLineIsLoggedOncePerFlag) {
    bool once = false;
    GrDxLogWriteFault(&once, true, false, true, reinterpret_cast<void*>(0x1234), 96);
    GrDxLogWriteFault(&once, false, true, false, reinterpret_cast<void*>(0x5678), 12);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_TRUE(
        Logged(u"Exception while outputting dynamic geoset vertices to 0x00001234 size 96."));
    bool other = false;
    GrDxLogWriteFault(&other, false, true, false, reinterpret_cast<void*>(0x5678), 12);
    EXPECT_TRUE(
        Logged(u"Exception while outputting static dynaset indices to 0x00005678 size 12."));
}

}  // namespace
