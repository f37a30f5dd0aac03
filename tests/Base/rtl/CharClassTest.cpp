/*
 * Checks two separate things: the classification and ASCII case mapping of 16-bit characters, and
 * a chain that upgrades versioned data step by step. The character tests are tables placed on the
 * edges of ranges. The chain tests use small step procedures that rewrite a text such as "v3" and
 * count their calls through the extra pointer, so that the returned version, the number of calls
 * and the final bytes can be compared.
 */
#include "Base/rtl/CharClass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CharClass, RangeIndexAtBoundaries) {
    struct Case {
        uint32_t c;
        int32_t row;
    };
    // Neighbouring values pin down where a row ends: 126 is in row 1 and 127 in none, which gives
    // -1. Rows need not touch, as 127 to 160 shows.
    const Case cases[] = {
        {0, 0},      {31, 0},     {32, 1},     {126, 1},    {127, -1},   {160, -1},   {161, 2},
        {383, 2},    {384, -1},   {1119, 3},   {8208, 4},   {9834, 5},   {12288, 6},  {12320, -1},
        {40869, 11}, {55203, 12}, {55204, -1}, {65280, -1}, {65281, 14}, {65380, 14}, {65381, 15},
        {65439, 15}, {65503, -1}, {65504, 16}, {65510, 16}, {65511, -1}, {65535, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CharRangeIndex(static_cast<char16_t>(c.c)), c.row) << c.c;
}

TEST(CharClass, Letters) {
    // The test goes by ranges, so the signs at 215 and 247 count as letters along with their
    // neighbours.
    const uint32_t letters[] = {65,    90,    97,    122,   192,   215,   247,   383,
                                913,   1119,  12353, 12542, 12549, 12686, 19968, 40869,
                                44032, 55203, 63744, 64106, 65313, 65338, 65345, 65370};
    const uint32_t others[] = {0,     48,    64,    91,    96,    123,   191,
                               384,   912,   1120,  12352, 12543, 19967, 40870,
                               55204, 65296, 65312, 65339, 65344, 65371, 65535};
    for (uint32_t c : letters) EXPECT_EQ(StrIsLetterW(static_cast<char16_t>(c)), 1u) << c;
    for (uint32_t c : others) EXPECT_EQ(StrIsLetterW(static_cast<char16_t>(c)), 0u) << c;
}

TEST(CharClass, AsciiCaseOnly) {
    EXPECT_EQ(CharToUpperAscii(u'a'), u'A');
    EXPECT_EQ(CharToUpperAscii(u'z'), u'Z');
    EXPECT_EQ(CharToUpperAscii(u'A'), u'A');
    // '{' comes right after 'z', as '@' comes right before 'A', so a range one too wide would
    // change them.
    EXPECT_EQ(CharToUpperAscii(u'{'), u'{');
    EXPECT_EQ(CharToUpperAscii(u'\u00e9'), u'\u00e9');
    EXPECT_EQ(CharToLowerAscii(u'A'), u'a');
    EXPECT_EQ(CharToLowerAscii(u'Z'), u'z');
    EXPECT_EQ(CharToLowerAscii(u'@'), u'@');
    EXPECT_EQ(CharToLowerAscii(u'\u00c9'), u'\u00c9');
}

namespace {

// Step i turns "vN" into "vN+1" (the data is the version text).
uint32_t pStep(uint32_t size, const uint8_t* data, void* extra, Array<uint8_t>* out) {
    ++*static_cast<int*>(extra);
    EXPECT_EQ(out->Count(), 0u);  // the target arrives emptied
    std::string text(reinterpret_cast<const char*>(data), size);
    int version = std::stoi(text.substr(1));
    std::string next = "v" + std::to_string(version + 1);
    out->Append(reinterpret_cast<const uint8_t*>(next.data()), static_cast<uint32_t>(next.size()));
    return 1;
}

uint32_t pFail(uint32_t, const uint8_t*, void* extra, Array<uint8_t>* out) {
    ++*static_cast<int*>(extra);
    // Output is written before the failure is reported, so the chain has to discard it and not
    // merely stop.
    out->Append(reinterpret_cast<const uint8_t*>("junk"), 4);
    return 0;
}

std::string pText(const Array<uint8_t>& a) {
    return std::string(reinterpret_cast<const char*>(a.Data()), a.Count());
}

const uint8_t* pData(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

}  // namespace

TEST(UpgradeChain, RunsEveryStepAndLeavesLastVersionInOut) {
    // Both parities of step count: the last result lands in the out array or
    // in the scratch array.
    const UpgradeStepProc steps[] = {pStep, pStep, pStep, pStep, pStep, pStep, pStep, pStep};
    // Steps are indexed by the version they start from: going from 3 to 5 runs steps[3] and
    // steps[4], two calls. Entries below 3 are not reached.
    for (uint32_t to = 4; to <= 8; ++to) {
        int calls = 0;
        Array<uint8_t> out;
        // Old content in the target must not survive into the result.
        out.Append(pData("old"), 3);
        EXPECT_EQ(UpgradeChainRun(2, pData("v3"), 3, to, steps, &calls, &out), to);
        EXPECT_EQ(calls, static_cast<int>(to - 3));
        EXPECT_EQ(pText(out), "v" + std::to_string(to));
    }
}

TEST(UpgradeChain, StopsAtMissingOrFailingStep) {
    const UpgradeStepProc missing[] = {pStep, pStep, pStep, pStep, pStep, nullptr, pStep, pStep};
    int calls = 0;
    Array<uint8_t> out;
    // steps[3] and steps[4] run, then the null at index 5 ends the chain with version 5 reached,
    // short of the 8 asked for.
    EXPECT_EQ(UpgradeChainRun(2, pData("v3"), 3, 8, missing, &calls, &out), 5u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(pText(out), "v5");

    // A failing step's partial output is replaced by the last good version.
    for (uint32_t failAt = 3; failAt <= 5; ++failAt) {
        UpgradeStepProc failing[] = {pStep, pStep, pStep, pStep, pStep, pStep, pStep, pStep};
        failing[failAt] = pFail;
        calls = 0;
        out.Free();
        EXPECT_EQ(UpgradeChainRun(2, pData("v3"), 3, 8, failing, &calls, &out), failAt);
        // The failing call is counted too: with failAt 4, steps[3] succeeds and steps[4] fails, so
        // there are two calls and the result is "v4".
        EXPECT_EQ(calls, static_cast<int>(failAt - 3 + 1));
        EXPECT_EQ(pText(out), "v" + std::to_string(failAt));
    }
}

TEST(UpgradeChain, NoStepCopiesInput) {
    int calls = 0;
    Array<uint8_t> out;
    out.Append(pData("stale"), 5);
    // With equal versions the step table is not needed and may be null; the input still replaces
    // what out held.
    EXPECT_EQ(UpgradeChainRun(2, pData("v8"), 8, 8, nullptr, &calls, &out), 8u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(pText(out), "v8");

    // Null data is accepted with size 0, and the "v8" left from the call above is cleared.
    EXPECT_EQ(UpgradeChainRun(0, nullptr, 1, 1, nullptr, &calls, &out), 1u);
    EXPECT_EQ(out.Count(), 0u);
}
