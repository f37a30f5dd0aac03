#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/net/DnApi.h"
#include "client/net/DnTrack.h"

namespace {

uint32_t g_now = 0;
uint32_t g_commits = 0;
FcProgress g_base{};

struct DnTrackTest : ::testing::Test {
    void SetUp() override {
        DnStateShutdown();
        g_now = 100000;
        g_commits = 0;
        g_base = FcProgress{};
        DnHooks h{};
        h.now = [] { return g_now; };
        h.update = [] { return 0u; };
        h.getProgress = [](FcProgress* p) {
            *p = g_base;
            return 3u;
        };
        h.archiveSetAutoCommit = [](uint32_t) { ++g_commits; };
        DnSetHooks(&h);
        DnSetEnabled(true);
    }
    void TearDown() override {
        DnTrackEnd();
        DnStateShutdown();
    }
};

FcProgress pRecord(uint32_t created, uint32_t done, uint32_t released, uint32_t bytes) {
    FcProgress r{};
    r.recordsCreated = created;
    r.filesDone = done;
    r.recordsReleased = released;
    r.bytesReceived = bytes;
    return r;
}

}  // namespace

// Position, percentage, phase and files for records whose figures are worked
// out by hand below each case.
TEST_F(DnTrackTest, PositionFollowsTheFormula) {
    struct Case {
        const char* name;
        FcProgress record;
        uint32_t state;
        uint32_t position;
        uint32_t percent;
        uint32_t phase;
        int32_t files;
    };
    FcProgress partial = pRecord(10, 4, 4, 40000);
    partial.transferSize = 1000;
    partial.transferReceived = 200;
    FcProgress big = partial;
    big.bytesReceived = 40000000;
    FcProgress busy = big;
    busy.busy = 1;
    const Case cases[] = {
        // busy: the position does not move, and the files are unknown.
        {"busy", busy, 2, 0, 0, DN_PHASE_DOWNLOADING, -1},
        // average (40000-200)/4 = 9950, blended (9950*4 + 15360*28)/32 = 14683;
        // 1 in flight, 5 remaining: estimate 5*14683 + 0x20000 + 800 = 205287;
        // target ((4+1)*4096 + 5)/10 = 2048; each step is ceil(245287/4095) = 60
        // bytes, so 40000 bytes buy 666 steps (39960 bytes); 666*25/1024 = 16.
        {"bytes bound", partial, 2, 666, 16, DN_PHASE_DOWNLOADING, 6},
        // 40 MB buy every step up to the target 2048: 2048*25/1024 = 50.
        {"target bound", big, 2, 2048, 50, DN_PHASE_DOWNLOADING, 6},
        // All received but not handed over (released 4 of 10): finishing.
        {"finishing", pRecord(10, 10, 4, 40000000), 3, 2048, 50, DN_PHASE_FINISHING, 6},
        // Everything released: 4096, done, no files left.
        {"all released", pRecord(10, 10, 10, 50000), 3, 4096, 100, DN_PHASE_DONE, 0},
        // Connecting states report no bytes, no rate, no files; with nothing
        // asked for yet the position stays 0.
        {"connecting", pRecord(0, 0, 0, 0), 1, 0, 0, DN_PHASE_CONNECTING, -1},
    };
    for (const Case& c : cases) {
        SetUp();
        DnTrackBegin(false, false);
        g_now += 1000;
        DnTrackOut o{};
        DnTrackGetProgress(c.state, &c.record, &o);
        EXPECT_EQ(o.position, c.position) << c.name;
        EXPECT_EQ(o.percent, c.percent) << c.name;
        EXPECT_EQ(o.phase, c.phase) << c.name;
        EXPECT_EQ(o.filesRemaining, c.files) << c.name;
        if (c.state == 1) {
            EXPECT_EQ(o.bytes, 0u);
            EXPECT_EQ(o.rate, 0u);
        }
    }
}

// The splash's course: held while connecting and while the dependency table
// (one record, released) comes in, released once the start set of 10 more
// records is queued. Nothing before the release counts: with 5 of the 10
// released (and 40 MB in, so bytes do not bind) the target is
// ((5+1)*4096 + 5)/10 = 2458, 2458*25/1024 = 60%; counting the table too it
// would be ((6+1)*4096 + 5)/11 = 2607.
TEST_F(DnTrackTest, BarCountsOnlyWhatWasQueuedAfterTheRelease) {
    DnTrackBegin(true, false);
    DnTrackOut o{};
    g_now += 1000;
    FcProgress connecting = pRecord(0, 0, 0, 0);
    DnTrackGetProgress(1, &connecting, &o);
    EXPECT_EQ(o.percent, 0u);
    FcProgress table = pRecord(1, 1, 1, 5000);
    g_now += 1000;
    DnTrackGetProgress(2, &table, &o);
    EXPECT_EQ(o.percent, 0u);
    EXPECT_EQ(o.filesRemaining, -1);

    g_base = table;
    DnTrackRelease();
    FcProgress queued = pRecord(11, 1, 1, 5000);
    g_now += 1000;
    DnTrackGetProgress(2, &queued, &o);
    EXPECT_EQ(o.percent, 0u);
    EXPECT_EQ(o.filesRemaining, 10);
    FcProgress half = pRecord(11, 6, 6, 5000 + 40000000);
    g_now += 1000;
    DnTrackGetProgress(2, &half, &o);
    EXPECT_EQ(o.position, 2458u);
    EXPECT_EQ(o.percent, 60u);
    EXPECT_EQ(o.phase, DN_PHASE_DOWNLOADING);
    EXPECT_EQ(o.filesRemaining, 5);
    FcProgress all = pRecord(11, 11, 11, 5000 + 40000000);
    g_now += 1000;
    DnTrackGetProgress(3, &all, &o);
    EXPECT_EQ(o.percent, 100u);
    EXPECT_EQ(o.phase, DN_PHASE_DONE);
}

// Twenty files released within 5 ms count as none (one per 10 ms at most):
// released 20 - lag 20 = 0, total 20, target (0+1)*4096+10)/20 = 205 (205*25/1024 = 5).
// The same twenty after a second count in full: total 40, target
// (21*4096 + 20)/40 = 2150.
TEST_F(DnTrackTest, ReleasedFilesCountOnePerTenMilliseconds) {
    FcProgress r = pRecord(40, 20, 20, 40000000);
    DnTrackBegin(false, false);
    g_now += 5;
    DnTrackOut o{};
    DnTrackGetProgress(2, &r, &o);
    EXPECT_EQ(o.position, 205u);
    EXPECT_EQ(o.percent, 5u);

    DnTrackEnd();
    DnTrackBegin(false, false);
    g_now += 1000;
    DnTrackGetProgress(2, &r, &o);
    EXPECT_EQ(o.position, 2150u);
}

// Samples: 1000 bytes at t=1000, 3000 at t=2000 (2000 bytes in 1000 ms): rate
// (500 + 2000*1000)/1000 = 2000. Nothing more until t=6000: the stall beyond
// the mean gap 2000 adds 6000-2000-2000 = 2000 ms: (1500 + 2000000)/3000 = 667.
TEST_F(DnTrackTest, RateFromTheSampleRingAndStalls) {
    g_now = 0;
    DnTrackBegin(false, false);
    FcProgress r = pRecord(10, 1, 0, 1000);
    r.busy = 1;
    DnTrackOut o{};
    g_now = 1000;
    DnTrackGetProgress(2, &r, &o);
    EXPECT_EQ(o.rate, 0u);  // one sample: no interval yet
    r.bytesReceived = 3000;
    g_now = 2000;
    DnTrackGetProgress(2, &r, &o);
    EXPECT_EQ(o.rate, 2000u);
    g_now = 6000;
    DnTrackGetProgress(2, &r, &o);
    EXPECT_EQ(o.rate, 667u);
    EXPECT_EQ(o.bytes, 3000u);
    // A commit request once 5000 ms have passed since the begin (plus begin's own).
    EXPECT_EQ(g_commits, 2u);
}

// summary = ((position * 0xC8000) & 0xFE000000) + phase * 0x400000 + bytes +
// rate + files: position 2048 gives 2048*0xC8000 = 0x64000000.
TEST_F(DnTrackTest, SummaryPacksTheFigures) {
    FcProgress r = pRecord(10, 4, 4, 40000000);
    DnTrackBegin(false, false);
    g_now += 1000;
    DnTrackOut o{};
    uint32_t summary = DnTrackGetProgress(2, &r, &o);
    EXPECT_EQ(o.position, 2048u);
    EXPECT_EQ(summary, 0x64000000u + 2u * 0x400000u + 40000000u + o.rate + 6u);
    EXPECT_EQ(summary, o.summary);
}

TEST_F(DnTrackTest, DisabledFrontEndReportsDoneUnlessHeld) {
    DnSetEnabled(false);
    FcProgress r{};
    DnTrackOut o{};
    EXPECT_EQ(DnTrackGetProgress(2, &r, &o), 100u);
    EXPECT_EQ(o.position, 4096u);
    EXPECT_EQ(o.phase, DN_PHASE_DONE);
    DnSetEnabled(true);
    DnTrackBegin(true, false);
    DnSetEnabled(false);
    EXPECT_EQ(DnTrackGetProgress(2, &r, &o), 0u);
    EXPECT_EQ(o.position, 0u);
}

TEST_F(DnTrackTest, StateFourFailsAndOtherStatesAreFatal) {
    FcProgress r = pRecord(3, 0, 0, 0);
    DnTrackBegin(false, false);
    DnTrackOut o{};
    DnTrackGetProgress(4, &r, &o);
    EXPECT_EQ(o.phase, DN_PHASE_FAILED);
    EXPECT_DEATH(DnTrackGetProgress(5, &r, &o), "state out of range");
    FcProgress bad = pRecord(3, 4, 0, 0);
    EXPECT_DEATH(DnTrackGetProgress(2, &bad, &o), "more files done than created");
}

// The status texts: kilobytes below 1000 KB, megabytes with one digit from
// 1000 KB; the rate in KB is (rate + 512) / 1024.
TEST(DnTrackText, StatusAndFilesTexts) {
    struct Case {
        uint32_t phase;
        uint32_t bytes;
        uint32_t rate;
        const char* text;
    };
    const Case cases[] = {
        {DN_PHASE_DOWNLOADING, 999 * 1024, 2000, "Downloading 999KB (2KB/sec)"},
        {DN_PHASE_DOWNLOADING, 1000 * 1024, 511, "Downloading 1.0MB (0KB/sec)"},
        {DN_PHASE_DOWNLOADING, 1599 * 1024, 1536, "Downloading 1.5MB (2KB/sec)"},
        {DN_PHASE_DOWNLOADING, 12345 * 1024, 0, "Downloading 12.3MB (0KB/sec)"},
        {DN_PHASE_CONNECTING, 0, 0, "Connecting to Halvoric"},
        {DN_PHASE_FINISHING, 0, 0, "Decompressing"},
        {DN_PHASE_DONE, 0, 0, "Loading"},
        {DN_PHASE_FAILED, 0, 0, "Download failed!"},
    };
    for (const Case& c : cases) {
        DnTrackOut o{};
        o.phase = c.phase;
        o.bytes = c.bytes;
        o.rate = c.rate;
        char text[64];
        DnTrackStatusText(o, text, sizeof(text));
        EXPECT_STREQ(text, c.text);
    }
    char files[64];
    DnTrackFilesText(1, files, sizeof(files));
    EXPECT_STREQ(files, "1 file remaining");
    DnTrackFilesText(7, files, sizeof(files));
    EXPECT_STREQ(files, "7 files remaining");
    DnTrackFilesText(-1, files, sizeof(files));
    EXPECT_STREQ(files, "");
}
