// Stage setup: layers into passes of stage records under the back end's
// per-pass limit. Expected records are worked out by hand from the setup's
// rules (groups, lead, texture and blend stages, pass closes).

#include <gtest/gtest.h>

#include <vector>

#include "Engine/graphics/GrMatStage.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

struct StageRec {
    uint32_t colorOp, alphaOp, stageFlags, texture;
    bool operator==(const StageRec&) const = default;
};

std::ostream& operator<<(std::ostream& o, const StageRec& r) {
    return o << "{" << r.colorOp << ", " << r.alphaOp << ", 0x" << std::hex << r.stageFlags
             << std::dec << ", " << int32_t(r.texture) << "}";
}

// Builds every pass with the given per-pass limit; false when the setup refused.
bool BuildAll(const std::vector<uint32_t>& ops, const std::vector<uint32_t>& flags, uint32_t limit,
              std::vector<std::vector<StageRec>>* passes) {
    std::vector<uint32_t> counts;
    for (uint32_t pass = 0; pass < 16; ++pass) {
        counts.push_back(limit);
        std::vector<GrMatStage> out(limit);
        uint32_t last = 0;
        if (!GrStageBuildPass(uint32_t(ops.size()), ops.data(), flags.data(), pass, counts.data(),
                              out.data(), &last))
            return false;
        std::vector<StageRec> recs;
        for (uint32_t i = 0; i < counts[pass]; ++i)
            recs.push_back({out[i].colorOp, out[i].alphaOp, out[i].stageFlags, out[i].texture});
        passes->push_back(recs);
        if (last) return true;
    }
    return false;
}

TEST(GrMatStageTest, LayersBecomePasses) {
    struct Case {
        const char* what;
        std::vector<uint32_t> ops, flags;
        uint32_t limit;
        std::vector<std::vector<StageRec>> passes;
    } cases[] = {
        // Op 0 with combine bit 0 and source bit 3: the texture stage with
        // combine op 3 (blend 0 passes the blend test: alpha 16), then the end.
        {"one layer", {0}, {0x9}, 8, {{{3, 16, 0x9, 0}, {0, 24, 0, kNone}}}},
        // Bit 22 on the second layer breaks the pass; the second pass blends
        // with op 3 and its end record carries the sticky 0x400000.
        {"pass break",
         {0, 3},
         {0x9, 0x400009},
         8,
         {{{3, 16, 0x9, 0}, {0, 24, 0, kNone}}, {{3, 16, 0x400009, 1}, {3, 24, 0x400000, kNone}}}},
        // Two plain texture layers share one pass: op 0 then op 3.
        {"merged", {0, 3}, {0, 0}, 8, {{{0, 16, 0, 0}, {3, 16, 0, 1}, {0, 24, 0, kNone}}}},
        // One stage per pass: each layer gets its own pass; the second ends
        // with the last layer's op as blend.
        {"one stage a pass",
         {0, 3},
         {0, 0},
         2,
         {{{0, 16, 0, 0}, {0, 24, 0, kNone}}, {{0, 16, 0, 1}, {3, 24, 0, kNone}}}},
        // File layers {op 7, flags 0x192}: combine op 13 on its own stage;
        // op 7 cannot be followed, so each layer is one pass ending in blend 7.
        {"own stages",
         {7, 7},
         {0x192, 0x192},
         8,
         {{{13, 13, 0x192, 0}, {7, 24, 0, kNone}}, {{13, 13, 0x192, 1}, {7, 24, 0, kNone}}}},
        // Bit 19 on the first stage sticks to every later record of the call.
        {"sticky 19",
         {0, 3},
         {0x80000, 0},
         8,
         {{{0, 16, 0x80000, 0}, {3, 16, 0x80000, 1}, {0, 24, 0x80000, kNone}}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<StageRec>> passes;
        ASSERT_TRUE(BuildAll(c.ops, c.flags, c.limit, &passes)) << c.what;
        EXPECT_EQ(passes, c.passes) << c.what;
    }
}

TEST(GrMatStageTest, LaterPassChecksTheEarlierCounts) {
    const uint32_t ops[2] = {0, 3}, flags[2] = {0x9, 0x400009};
    GrMatStage out[8];
    uint32_t last = 0;
    uint32_t right[2] = {2, 8};
    EXPECT_TRUE(GrStageBuildPass(2, ops, flags, 1, right, out, &last));
    EXPECT_EQ(right[1], 2u);
    EXPECT_EQ(last, 1u);
    uint32_t wrong[2] = {3, 8};  // pass 0 really needs 2 records
    EXPECT_FALSE(GrStageBuildPass(2, ops, flags, 1, wrong, out, &last));
}

TEST(GrMatStageTest, BrokenLayersAreRefused) {
    GrMatStage out[8];
    uint32_t last = 0;
    struct Case {
        const char* what;
        std::vector<uint32_t> ops, flags;
    } cases[] = {
        {"empty", {}, {}},
        {"bit 21 without combine op", {0}, {0x200000}},
        {"op out of range", {16}, {0}},
    };
    for (const Case& c : cases) {
        uint32_t counts[1] = {8};
        EXPECT_FALSE(GrStageBuildPass(uint32_t(c.ops.size()), c.ops.data(), c.flags.data(), 0,
                                      counts, out, &last))
            << c.what;
    }
    // A group of 33 mergeable layers does not fit the masks.
    std::vector<uint32_t> ops(33, 3), flags(33, 0);
    ops[0] = 0;
    std::vector<GrMatStage> big(64);
    uint32_t counts[1] = {64};
    EXPECT_FALSE(GrStageBuildPass(33, ops.data(), flags.data(), 0, counts, big.data(), &last));
    // 32 of them do.
    counts[0] = 64;
    EXPECT_TRUE(GrStageBuildPass(32, ops.data(), flags.data(), 0, counts, big.data(), &last));
    EXPECT_EQ(counts[0], 33u);
}

TEST(GrMatStageTest, ArgsFollowTheSourceBits) {
    // {F, colorOp, alphaOp, texture} of the first record -> {args, colorOp, alphaOp}.
    struct Case {
        uint32_t f, colorOp, alphaOp, texture;
        uint32_t args, wantColor, wantAlpha;
    } cases[] = {
        {0x9, 3, 16, 0, 0x101, 3, 16},      // texture, colour source bit 3
        {0x21, 3, 16, 0, 0x401, 3, 16},     // texture, colour source bit 5
        {0x0, 3, 16, 0, 0x1, 0, 16},        // texture, no source: colour op 0
        {0x192, 13, 13, 0, 0x203, 0, 13},   // alpha source bit 4
        {0x42, 13, 13, 0, 0x803, 0, 13},    // alpha source bit 6
        {0x0, 13, 13, 0, 0x3, 0, 0},        // no alpha source: alpha op 0
        {0x20, 3, 16, kNone, 0x10, 3, 16},  // no texture, colour bit 5
        {0x8, 3, 16, kNone, 0x4, 3, 16},    // no texture, colour bit 3
        {0x0, 3, 5, kNone, 0x0, 16, 16},    // no texture, no sources
        {0x50, 3, 5, kNone, 0x20, 16, 5},   // no texture, alpha bit 6 before bit 4
    };
    for (const Case& c : cases) {
        GrMatStage r[2] = {{0, c.colorOp, c.alphaOp, c.f, c.texture, 0, 0, 0, 0},
                           {0, 0, 24, 0, kNone, 0, 0, 0, 0}};
        auto layer = [](void*, uint32_t l, uint32_t* t, uint32_t* uv, uint32_t* tr) {
            *t = l + 10;
            *uv = 1;
            *tr = 2;
            return true;
        };
        ASSERT_TRUE(GrStageSelectArgs(r, 2, layer, nullptr));
        EXPECT_EQ(r[0].args, c.args) << std::hex << c.f;
        EXPECT_EQ(r[0].colorOp, c.wantColor) << std::hex << c.f;
        EXPECT_EQ(r[0].alphaOp, c.wantAlpha) << std::hex << c.f;
        EXPECT_EQ(r[0].uvSet, c.texture == kNone ? 0x7FFFFFFFu : 1u);
        EXPECT_EQ(r[1].args, 0u);
        EXPECT_EQ(r[1].uvSet, 0x7FFFFFFFu);
        EXPECT_EQ(r[1].transform, kNone);
        EXPECT_EQ(r[1].pixelProgram, kNone);
    }
}

}  // namespace
