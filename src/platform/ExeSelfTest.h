#pragma once
// The continuous processor and memory check that the UI runs a few
// milliseconds a frame: pseudo-random double arithmetic over a 4 MiB buffer
// whose results must match a fixed table.

#include <cstdint>

constexpr uint32_t EXE_SELFTEST_SLICES = 8;
constexpr uint32_t EXE_SELFTEST_SLICE_DOUBLES = 65536;
constexpr uint32_t EXE_SELFTEST_PASSES = 1024;

// Expected mixing state after each pass.
extern const uint32_t g_exeSelfTestExpected[EXE_SELFTEST_PASSES];

// Fills a slice with 1.0, 2.0, ..., 65536.0.
void ExeSelfTestFill(double* slice);
// One pass over a slice: 1024 rounds from state s; returns the new state.
uint32_t ExeSelfTestPass(double* slice, uint32_t s);

// Runs the check for about budget ms; 1 while no fault was found, 0 after.
uint32_t ExeHardwareCheck(uint32_t budgetMs);
// Reports the fault to the user (web page 7 and a message box) and ends the
// process (exit code 1).
[[noreturn]] void ExeHardwareFail();

// Opens a web page by key. The web-page module of the core fills it when it
// starts (the platform layer cannot include it); while null no page opens.
using ExeWebPageProc = void (*)(uint32_t key);
void ExeSetWebPageProc(ExeWebPageProc proc);
ExeWebPageProc ExeGetWebPageProc();

// State of the check (for tests): the slice, the pass number and the failure flag.
struct ExeSelfTestStatus {
    uint32_t slice;
    uint32_t pass;
    uint32_t failed;
    uint32_t passesDone;
};
ExeSelfTestStatus ExeSelfTestGetStatus();
// Runs exactly n passes (what ExeHardwareCheck does inside its budget).
void ExeSelfTestRunPasses(uint32_t n);
// Corrupts one element of the current slice (tests only: a simulated memory fault).
void ExeSelfTestCorrupt(uint32_t index);
