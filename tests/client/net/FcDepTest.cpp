#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Base/rtl/Log.h"
#include "client/net/FcDep.h"

namespace {

std::vector<std::u16string> s_lines;
void pCapture(uint32_t, const char16_t* text) { s_lines.emplace_back(text); }
bool pLogged(const char16_t* part) {
    for (const std::u16string& l : s_lines) {
        if (l.find(part) != std::u16string::npos) return true;
    }
    return false;
}

// A table file: word 0, then per record {file id, base id, deps..., 0}.
struct Rec {
    uint32_t fileId;
    uint32_t baseId;
    std::vector<uint32_t> deps;
};

std::vector<uint8_t> pWords(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    }
    return out;
}

std::vector<uint8_t> pTable(const std::vector<Rec>& recs) {
    std::vector<uint8_t> out = pWords({0});
    auto put = [&](uint32_t w) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
    };
    for (const Rec& r : recs) {
        put(r.fileId);
        put(r.baseId);
        for (uint32_t d : r.deps) put(d);
        put(0);
    }
    return out;
}

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;  // {file id, base id}

Pairs pResolve(std::initializer_list<uint32_t> baseIds, bool noDeps) {
    Array<FcDepPair> pairs;
    for (uint32_t id : baseIds) pairs.Append(FcDepPair{0xDEAD, id});
    FcDepWork* work = nullptr;
    FcDepResolve(&pairs, noDeps, &work);
    FcDepFreeWork(work);
    Pairs out;
    for (const FcDepPair& p : pairs) out.emplace_back(p.fileId, p.baseId);
    return out;
}

Pairs pAll() {
    Array<FcDepPair> pairs;
    FcDepAllPairs(&pairs);
    Pairs out;
    for (const FcDepPair& p : pairs) out.emplace_back(p.fileId, p.baseId);
    return out;
}

class FcDepTest : public ::testing::Test {
protected:
    void SetUp() override { FcDepInit(); }
    void TearDown() override { FcDepShutdown(); }
    uint32_t Load(const std::vector<uint8_t>& bytes) {
        return FcDepLoad(static_cast<uint32_t>(bytes.size()),
                         bytes.empty() ? nullptr : bytes.data());
    }
};

TEST_F(FcDepTest, ParseErrorsByTable) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t error;
        size_t pairsBefore;  // pairs FcDepParsePairs appends before it fails
    };
    std::vector<uint8_t> cutRecord = pWords({0, 5, 5});
    cutRecord.pop_back();  // 11 bytes: the record has 7 of its 8
    const Case cases[] = {
        {"no data", {}, FCDEP_ERR_SHORT, 0},
        {"3 bytes", {0, 0, 0}, FCDEP_ERR_SHORT, 0},
        {"marker", pWords({1}), FCDEP_ERR_MARKER, 0},
        {"cut record", cutRecord, FCDEP_ERR_SHORT, 0},
        {"record of one word", pWords({0, 5}), FCDEP_ERR_SHORT, 0},
        {"file id 0", pWords({0, 0, 5, 0}), FCDEP_ERR_FILE_ID, 0},
        {"base id 0", pWords({0, 5, 0, 0}), FCDEP_ERR_BASE_ID, 0},
        // The dependency list ends at the end of the data without its 0.
        {"unterminated", pWords({0, 9, 9, 0, 5, 5, 7}), FCDEP_ERR_UNTERMINATED, 1},
        {"no terminator at all", pWords({0, 5, 5}), FCDEP_ERR_UNTERMINATED, 0},
        {"tail after good record", pWords({0, 5, 5, 0, 1}), FCDEP_ERR_SHORT, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Array<FcDepPair> pairs;
        const uint8_t* data = c.bytes.empty() ? nullptr : c.bytes.data();
        EXPECT_EQ(FcDepParsePairs(static_cast<uint32_t>(c.bytes.size()), data, &pairs), c.error);
        EXPECT_EQ(pairs.Count(), c.pairsBefore);
        EXPECT_EQ(Load(c.bytes), c.error);
        EXPECT_TRUE(pAll().empty()) << "a damaged table must add nothing";
        EXPECT_FALSE(FcDepLoadPairs(static_cast<uint32_t>(c.bytes.size()), data, &pairs));
    }
}

TEST_F(FcDepTest, MarkerOnlyLoadsEmptyAndPairsSkipDependencies) {
    EXPECT_EQ(Load(pWords({0})), FCDEP_OK);
    EXPECT_TRUE(pAll().empty());

    std::vector<uint8_t> t =
        pTable({{0x3001, 0x2001, {0x2002, 0x2003}}, {0x2002, 0x2002, {}}, {0x2003, 0x2003, {}}});
    Array<FcDepPair> pairs;
    ASSERT_TRUE(FcDepLoadPairs(static_cast<uint32_t>(t.size()), t.data(), &pairs));
    Pairs got;
    for (const FcDepPair& p : pairs) got.emplace_back(p.fileId, p.baseId);
    EXPECT_EQ(got, (Pairs{{0x3001, 0x2001}, {0x2002, 0x2002}, {0x2003, 0x2003}}));
    EXPECT_TRUE(pAll().empty()) << "parsing pairs stores nothing";
    EXPECT_EQ(Load(t), FCDEP_OK);
    EXPECT_EQ(pAll(), got);
}

TEST_F(FcDepTest, DuplicateBaseIdsRefuseTheWholeTable) {
    // Twice in one file.
    EXPECT_EQ(Load(pTable({{0x10, 0x10, {}}, {0x11, 0x11, {}}, {0x12, 0x10, {}}})),
              FCDEP_ERR_DUPLICATE);
    EXPECT_TRUE(pAll().empty());
    // Once in the file, once already loaded: the table stays as it was.
    ASSERT_EQ(Load(pTable({{0x20, 0x20, {}}})), FCDEP_OK);
    EXPECT_EQ(Load(pTable({{0x30, 0x30, {}}, {0x21, 0x20, {}}})), FCDEP_ERR_DUPLICATE);
    EXPECT_EQ(pAll(), (Pairs{{0x20, 0x20}}));
    // Cleared, the same records load.
    FcDepClear();
    EXPECT_EQ(Load(pTable({{0x30, 0x30, {}}, {0x21, 0x20, {}}})), FCDEP_OK);
    EXPECT_EQ(pAll(), (Pairs{{0x30, 0x30}, {0x21, 0x20}}));
}

TEST_F(FcDepTest, ResolveOrdersDependenciesFirst) {
    // A(0x100) needs B and C; C needs B; D needs C. File ids differ from base ids.
    ASSERT_EQ(Load(pTable({{0x1100, 0x100, {0x200, 0x300}},
                           {0x1200, 0x200, {}},
                           {0x1300, 0x300, {0x200}},
                           {0x1400, 0x400, {0x300}},
                           {0x1500, 0x500, {}}})),
              FCDEP_OK);
    struct Case {
        const char* name;
        std::initializer_list<uint32_t> ids;
        bool noDeps;
        Pairs want;
    };
    // Worked by hand from the stack walk: the requests are pushed last to
    // first; an entry with dependencies is pushed back marked, then each
    // dependency in list order, so the last dependency is popped first.
    const Case cases[] = {
        // A: pop A -> push A*, B, C; pop C -> push C*, B; pop B -> B;
        // pop C* -> C; pop B (listed); pop A* -> A.
        {"tree", {0x100}, false, {{0x1200, 0x200}, {0x1300, 0x300}, {0x1100, 0x100}}},
        // B needed by A: B comes before A.
        {"A then B", {0x100, 0x200}, false, {{0x1200, 0x200}, {0x1300, 0x300}, {0x1100, 0x100}}},
        // D and A share C and B: listed once, ahead of D, the first request.
        {"shared",
         {0x400, 0x100},
         false,
         {{0x1200, 0x200}, {0x1300, 0x300}, {0x1400, 0x400}, {0x1100, 0x100}}},
        // Without dependencies: the requests in the order given.
        {"no deps", {0x200, 0x100}, true, {{0x1200, 0x200}, {0x1100, 0x100}}},
        {"no deps repeated", {0x500, 0x100, 0x500}, true, {{0x1500, 0x500}, {0x1100, 0x100}}},
        // Unknown ids are skipped.
        {"unknown", {0x999, 0x500, 0x998}, false, {{0x1500, 0x500}}},
        {"nothing", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pResolve(c.ids, c.noDeps), c.want);
    }
}

TEST_F(FcDepTest, WorkAreaIsReused) {
    ASSERT_EQ(Load(pTable({{0x11, 0x10, {0x20}}, {0x21, 0x20, {}}})), FCDEP_OK);
    FcDepWork* work = nullptr;
    for (int round = 0; round < 3; ++round) {
        Array<FcDepPair> pairs;
        pairs.Append(FcDepPair{0, 0x10});
        FcDepResolve(&pairs, false, &work);
        ASSERT_NE(work, nullptr);
        ASSERT_EQ(pairs.Count(), 2u);
        EXPECT_EQ(pairs[0].baseId, 0x20u);
        EXPECT_EQ(pairs[1].baseId, 0x10u);
        EXPECT_EQ(pairs[1].fileId, 0x11u);
    }
    FcDepFreeWork(work);
}

TEST_F(FcDepTest, CyclesAndMissingDependenciesAreSkipped) {
    // 1 -> 2 -> 3 -> 1 (a cycle), 3 also needs 0x77 which the table lacks,
    // 4 needs itself.
    ASSERT_EQ(Load(pTable({{0x11, 1, {2}}, {0x12, 2, {3}}, {0x13, 3, {1, 0x77}}, {0x14, 4, {4}}})),
              FCDEP_OK);
    s_lines.clear();
    LogAddSink(pCapture);
    // pop 1 -> push 1*, 2; pop 2 -> push 2*, 3; pop 3 -> push 3*, 1 (0x77 skipped);
    // pop 1: on the path, skipped; pop 3* -> 3; pop 2* -> 2; pop 1* -> 1.
    EXPECT_EQ(pResolve({1}, false), (Pairs{{0x13, 3}, {0x12, 2}, {0x11, 1}}));
    EXPECT_EQ(pResolve({4, 2}, false), (Pairs{{0x14, 4}, {0x11, 1}, {0x13, 3}, {0x12, 2}}));
    LogRemoveSink(pCapture);
    EXPECT_TRUE(pLogged(u"cycle through 0x1 skipped"));
    EXPECT_TRUE(pLogged(u"cycle through 0x4 skipped"));
    EXPECT_TRUE(pLogged(u"(0x77, 0x13:0x3) missing dependency"));
}

TEST_F(FcDepTest, DeepChainAndWideSharingStayCheap) {
    // A chain of 5000 and a diamond ladder in which every level needs both
    // files of the level below: re-expanding listed entries would take 2^40 steps.
    std::vector<Rec> recs;
    for (uint32_t i = 1; i <= 5000; ++i)
        recs.push_back(
            {i + 0x100000, i, i > 1 ? std::vector<uint32_t>{i - 1} : std::vector<uint32_t>{}});
    for (uint32_t l = 0; l < 40; ++l) {
        uint32_t a = 0x10000 + 2 * l, b = a + 1;
        std::vector<uint32_t> below =
            l ? std::vector<uint32_t>{a - 2, a - 1} : std::vector<uint32_t>{};
        recs.push_back({a, a, below});
        recs.push_back({b, b, below});
    }
    ASSERT_EQ(Load(pTable(recs)), FCDEP_OK);
    Pairs chain = pResolve({5000}, false);
    ASSERT_EQ(chain.size(), 5000u);
    for (uint32_t i = 0; i < 5000; ++i) EXPECT_EQ(chain[i].second, i + 1);
    Pairs ladder = pResolve({0x10000 + 78}, false);
    EXPECT_EQ(ladder.size(), 79u);
}

}  // namespace
