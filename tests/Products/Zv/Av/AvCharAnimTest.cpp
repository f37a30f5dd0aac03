// The animation state table and the animation sets: the cached choice of a
// (weapon letter, state) pair, its letter fallbacks, groups of sequences,
// idle emotes, link ids and the sets' life in the cache.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AvCharTestFixture.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Prop.h"
#include "Base/rtl/Random.h"
#include "Base/rtl/Time.h"
#include "Products/Zv/Av/AvCharAnim.h"

namespace {

using namespace avchar_test;

TEST(AvAnimState, RowsOfTheTable) {
    // Rows copied from the state table: {state, animRef, animRefAlt, priority,
    // firstOnly, holdFlags, entryFlags, keepFlags, seqFlags}.
    const struct {
        uint32_t state;
        AvAnimStateRow row;
    } cases[] = {
        {0, {0x33e48df5, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0}},
        {3, {0x3712868a, 0xFFFFFFFF, 1, 0, 0, 0, 0x20, 0}},
        {5, {0x370d234d, 0x33e3fea7, 16, 0, 0, 0, 0, 4}},
        {12, {0xFFFFFFFD, 0xFFFFFFFF, 32, 0, 0x2, 0, 0, 4}},
        {29, {0x35a3bf31, 0, 64, 0, 0x8, 0, 0, 0}},
        {35, {0x3712868a, 0xFFFFFFFF, 272, 0, 0, 0x20, 0, 0}},
        {44, {0x34d2901f, 0xFFFFFFFF, 288, 1, 0, 0x20, 0, 4}},
        {45, {0xFFFFFFFC, 0xFFFFFFFF, 288, 0, 0, 0, 0, 4}},
        {56, {0x3001eff5, 0xFFFFFFFF, 513, 0, 0x410, 0, 0, 4}},
        {61, {0x30213bc4, 0xFFFFFFFF, 1280, 0, 0, 0, 0, 7}},
        {62, {0x30213bc4, 0xFFFFFFFF, 1280, 0, 0x400, 0, 0, 4}},
    };
    for (const auto& c : cases) {
        const AvAnimStateRow* r = AvAnimStateGet(c.state);
        EXPECT_EQ(r->animRef, c.row.animRef) << c.state;
        EXPECT_EQ(r->animRefAlt, c.row.animRefAlt) << c.state;
        EXPECT_EQ(r->priority, c.row.priority) << c.state;
        EXPECT_EQ(r->firstOnly, c.row.firstOnly) << c.state;
        EXPECT_EQ(r->holdFlags, c.row.holdFlags) << c.state;
        EXPECT_EQ(r->entryFlags, c.row.entryFlags) << c.state;
        EXPECT_EQ(r->keepFlags, c.row.keepFlags) << c.state;
        EXPECT_EQ(r->seqFlags, c.row.seqFlags) << c.state;
    }
    // Only state 29 has 0 as its second id; the others have an id or -1.
    for (uint32_t s = 0; s < AV_ANIM_STATES; ++s) {
        if (s == 29) continue;
        EXPECT_NE(AvAnimStateGet(s)->animRefAlt, 0u) << s;
    }
}

TEST(AvAnimState, FlagChangesBetweenStates) {
    const struct {
        uint32_t from, to, raise, clear;
    } cases[] = {
        {63, 2, 0, 0x20},      // from none: only the attack mark goes
        {63, 3, 0, 0},         // combat idle keeps the attack mark
        {17, 41, 0x20, 0x28},  // walk -> attack: moving goes, the attack is marked
        {41, 7, 0, 0},         // attack -> second combat idle keeps the mark
        {36, 2, 0, 0x21},      // cast preparation -> idle: casting and the mark go
        {2, 55, 0x410, 0x20},  // knocked down: blocked and knocked-down bits held
    };
    for (const auto& c : cases) {
        uint32_t raise = 0, clear = 0;
        AvAnimStateFlags(c.from, c.to, &raise, &clear);
        EXPECT_EQ(raise, c.raise) << c.from << "->" << c.to;
        EXPECT_EQ(clear, c.clear) << c.from << "->" << c.to;
    }
}

class AvAnimSetTest : public AvCharModelTest {
protected:
    void SetUp() override {
        AvCharModelTest::SetUp();
        RandomSeed(1234);
    }
    void TearDown() override {
        AvAnimSetExit();
        EXPECT_EQ(AvAnimSetGetCount(), 0u);
        AvCharModelTest::TearDown();
    }
};

TEST_F(AvAnimSetTest, ChoicesFollowTheLetterFallbacksAndCacheMisses) {
    HModel m = Create(kCharAnimFile);
    ASSERT_EQ(ModelIsReady(m), 1u);
    AvAnimSet* set = AvAnimSetAcquire(m, 0);
    // {letter index, state, found, id}: the model's idle has only "s", its
    // walk and run only "u".
    const struct {
        uint32_t letter, state, found, id;
    } cases[] = {
        {0, 2, 1, kIdleS},            // "u" falls back to "s" first
        {1, 2, 1, kIdleS},            // "s" itself
        {11, 17, 1, kWalkU},          // "a": its fallbacks lack "u", the sweep of the rest finds it
        {2, 24, 1, kRunU},            // "w" falls back to "u" after "s" and "d"
        {0, 61, 0, AV_ANIM_ID_NONE},  // no death animation at all
        {0, 61, 0, AV_ANIM_ID_NONE},  // and the miss is remembered
    };
    for (const auto& c : cases) {
        uint32_t id = 0;
        int32_t seq = 99;
        EXPECT_EQ(AvAnimSetGetAnimation(set, c.letter, c.state, &id, &seq), c.found)
            << c.letter << "/" << c.state;
        EXPECT_EQ(id, c.id) << c.letter << "/" << c.state;
        if (!c.found) {
            EXPECT_EQ(seq, 0);
        }
    }
    // A group of one always gives its sequence; the run's three are each chosen.
    std::set<int32_t> walk, run;
    for (int i = 0; i < 60; ++i) {
        uint32_t id;
        int32_t seq;
        AvAnimSetGetAnimation(set, 0, 17, &id, &seq);
        walk.insert(seq);
        AvAnimSetGetAnimation(set, 0, 24, &id, &seq);
        run.insert(seq);
    }
    EXPECT_EQ(walk, std::set<int32_t>{kWalkUFirst});
    EXPECT_EQ(run, (std::set<int32_t>{kRunUFirst, kRunUFirst + 1, kRunUFirst + 2}));

    int32_t first = -1;
    // The idle base id with "u": "u", then its fallbacks "s" and "d", then "u".
    EXPECT_EQ(AvAnimSetFindLettered(set, 0, 0x33e46f23, &first), 1u);
    EXPECT_EQ(first, kIdleSFirst);
    EXPECT_EQ(AvAnimSetFindLettered(set, 0, 0x12345678, &first), 0u);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(AvAnimSetHasLink(set, kStreakLink), 1u);
    EXPECT_EQ(AvAnimSetHasLink(set, 12345), 0u);
    // Emotes were not asked for.
    EXPECT_EQ(AvAnimSetRandomEmote(set), AV_ANIM_ID_NONE);
    AvAnimSetRelease(set);
}

TEST_F(AvAnimSetTest, OneSetPerModelFileKeptAMinuteAfterItsLastUser) {
    PropContext* ctx = PropCreate(PROP_FLAG_INTERACTIVE);
    PropSetCurrent(ctx);
    TimeUseContextClock();
    TimeSetContextTime(100000, 126227808000000000ull);

    AvAnimSet* a = AvAnimSetAcquire(Create(kCharAnimFile), 1);
    AvAnimSet* b = AvAnimSetAcquire(Create(kCharAnimFile), 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(AvAnimSetGetCount(), 1u);
    EXPECT_EQ(AvAnimSetRandomEmote(a), kEmote);
    AvAnimSetRelease(a);
    AvAnimSetRelease(b);  // idle from t = 100 s
    EXPECT_EQ(AvAnimSetGetCount(), 1u);
    // 60 s later a sweep keeps it (not more than 60 s idle); acquiring it
    // again gives the same set.
    TimeAdvance(60000);
    AvAnimSet* c = AvAnimSetAcquire(Create(kCharAnimFile), 1);
    EXPECT_EQ(c, a);
    AvAnimSetRelease(c);  // idle again from t = 160 s
    TimeAdvance(60001);
    AvAnimSet* other = AvAnimSetAcquire(Create(kCharAnimFile), 0);
    // The sweep ran before the lookup: the old set went, a new one was made.
    EXPECT_EQ(AvAnimSetGetCount(), 1u);
    EXPECT_EQ(AvAnimSetRandomEmote(other), AV_ANIM_ID_NONE);
    AvAnimSetRelease(other);

    TimeUseRealClock();
    PropSetCurrent(nullptr);
    PropDestroy(ctx);
}

}  // namespace

namespace {

// A model file with more animation groups than the set's 16-bit cache can
// name (many-groups.mdl: 65536) keeps the first 65534 with a log line and
// still finds its animations.
TEST_F(AvAnimSetTest, GroupsPastTheCacheRangeAreLeftOutWithALogLine) {
    static std::vector<std::string> lines;
    lines.clear();
    LogSinkProc sink = [](uint32_t, const char16_t* text) {
        std::string line;
        for (const char16_t* c = text; *c; ++c) line += char(*c);
        if (line.find("animation groups") != std::string::npos) lines.push_back(line);
    };
    LogAddSink(sink);
    constexpr FileId kManyFile = 0x4110;
    ASSERT_NO_FATAL_FAILURE(Put(kManyFile, "many-groups.mdl"));
    HModel m = Create(kManyFile);
    ASSERT_EQ(ModelIsReady(m), 1u);
    AvAnimSet* set = AvAnimSetAcquire(m, 0);
    LogRemoveSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("more than 65534 animation groups; 2 sequences left out"),
              std::string::npos)
        << lines[0];
    uint32_t id = 0;
    int32_t seq = -1;
    EXPECT_EQ(AvAnimSetGetAnimation(set, 1, 2, &id, &seq), 1u);  // the idle with "s"
    EXPECT_EQ(id, kIdleS);
    EXPECT_EQ(seq, 0);
    EXPECT_EQ(AvAnimSetGetAnimation(set, 0, 61, &id, &seq), 0u);  // no death animation
    AvAnimSetRelease(set);
}

}  // namespace
