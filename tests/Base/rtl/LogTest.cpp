#include "Base/rtl/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Each recording sink keeps what it was given.
struct Recorded {
    std::vector<std::pair<uint32_t, std::u16string>> lines;
};
Recorded g_rec[5];

template <int kIndex>
void pRecordingSink(uint32_t level, const char16_t* text) {
    g_rec[kIndex].lines.emplace_back(level, text);
}

uint32_t g_nowMs = 0;
uint32_t pTestClock() { return g_nowMs; }

class LogTest : public testing::Test {
protected:
    void SetUp() override {
        for (Recorded& r : g_rec) r.lines.clear();
        LogSetTimeProc(&pTestClock);
        g_nowMs += 100000;  // forget every throttled line of earlier tests
        LogAddSink(&pRecordingSink<0>);
    }
    void TearDown() override {
        LogRemoveSink(&pRecordingSink<0>);
        LogSetTimeProc(nullptr);
    }

    // Reads every line the reader can see.
    static std::vector<std::u16string> pReadAll(LogQueueRec* reader) {
        std::vector<std::u16string> lines;
        uint32_t level = 0;
        while (const char16_t* text = LogQueueRead(reader, &level)) lines.emplace_back(text);
        EXPECT_EQ(level, kLogNoLine);
        return lines;
    }
};

}  // namespace

TEST_F(LogTest, LevelNames) {
    EXPECT_STREQ(LogLevelName(kLogDebug), "Debug");
    EXPECT_STREQ(LogLevelName(kLogPerf), "Perf");
    EXPECT_STREQ(LogLevelName(kLogError), "Error");
    EXPECT_STREQ(LogLevelName(kLogFatal), "Fatal");
    EXPECT_STREQ(LogLevelName(4), "");
}

TEST_F(LogTest, PrintfReachesTheSinksWithLevelAndText) {
    LogPrintfA(kLogError, "%s=%d %S", "x", 5, u"w\u00E9");
    LogPrintfW(kLogPerf, u"%s=%u %S", u"y\u20AC", 6u, "n\xE9");
    ASSERT_EQ(g_rec[0].lines.size(), 2u);
    EXPECT_EQ(g_rec[0].lines[0].first, kLogError);
    EXPECT_EQ(g_rec[0].lines[0].second, u"x=5 w\u00E9");
    EXPECT_EQ(g_rec[0].lines[1].first, kLogPerf);
    EXPECT_EQ(g_rec[0].lines[1].second, u"y\u20AC=6 n\u00E9");
}

TEST_F(LogTest, EightBitLinesWidenThroughTheInstalledConversion) {
    auto upper = [](char16_t* dst, const char* src, uint32_t n) -> uint32_t {
        uint32_t i = 0;
        for (; i + 1 < n && src[i]; ++i) dst[i] = static_cast<char16_t>(src[i] & ~0x20);
        dst[i] = 0;
        return i;
    };
    LogSetAnsiToWideProc(upper);
    LogPrintfA(kLogDebug, "abc");
    LogOnceA(kLogDebug, __FILE__, __LINE__, "def");
    LogSetAnsiToWideProc(nullptr);
    LogPrintfA(kLogDebug, "ghi\xE9");
    ASSERT_EQ(g_rec[0].lines.size(), 3u);
    EXPECT_EQ(g_rec[0].lines[0].second, u"ABC");
    EXPECT_EQ(g_rec[0].lines[1].second, u"DEF");
    EXPECT_EQ(g_rec[0].lines[2].second, u"ghi\u00E9");
}

TEST_F(LogTest, LongLineIsCutTo1023Characters) {
    std::string longA(2000, 'a');
    std::u16string longW(2000, u'w');
    LogPrintfA(kLogDebug, "%s", longA.c_str());
    LogPrintfW(kLogDebug, u"%s", longW.c_str());
    ASSERT_EQ(g_rec[0].lines.size(), 2u);
    EXPECT_EQ(g_rec[0].lines[0].second, std::u16string(1023, u'a'));
    EXPECT_EQ(g_rec[0].lines[1].second, std::u16string(1023, u'w'));
}

TEST_F(LogTest, FifthSinkIsIgnoredAndRemovalFreesASlot) {
    LogAddSink(&pRecordingSink<1>);
    LogAddSink(&pRecordingSink<2>);
    LogAddSink(&pRecordingSink<3>);
    LogAddSink(&pRecordingSink<4>);  // all four slots are taken
    LogPrintfA(kLogDebug, "one");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_rec[i].lines.size(), 1u) << i;
    EXPECT_TRUE(g_rec[4].lines.empty());

    LogRemoveSink(&pRecordingSink<2>);
    LogAddSink(&pRecordingSink<4>);
    LogPrintfA(kLogDebug, "two");
    EXPECT_EQ(g_rec[2].lines.size(), 1u);
    EXPECT_EQ(g_rec[4].lines.size(), 1u);

    LogRemoveSink(&pRecordingSink<1>);
    LogRemoveSink(&pRecordingSink<3>);
    LogRemoveSink(&pRecordingSink<4>);
    LogRemoveSink(&pRecordingSink<4>);  // not registered: nothing happens
}

TEST_F(LogTest, DispatchCallsSinksInSlotOrder) {
    static std::vector<int> order;
    order.clear();
    LogRemoveSink(&pRecordingSink<0>);
    auto first = [](uint32_t, const char16_t*) { order.push_back(1); };
    auto second = [](uint32_t, const char16_t*) { order.push_back(2); };
    LogAddSink(first);
    LogAddSink(second);
    LogDispatch(kLogDebug, u"x");
    LogRemoveSink(first);
    LogRemoveSink(second);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    LogAddSink(&pRecordingSink<0>);
}

TEST_F(LogTest, ThrottleSuppressesRepeatsForTenSeconds) {
    static const char kFile[] = "Caller.cpp";
    static const char kOther[] = "Caller.cpp";  // equal text, another address
    LogOnceA(kLogError, kFile, 10, "lost %d", 1);
    LogOnceA(kLogError, kFile, 10, "lost %d", 1);   // suppressed
    LogOnceA(kLogError, kFile, 10, "lost %d", 2);   // other text
    LogOnceA(kLogError, kFile, 11, "lost %d", 1);   // other line
    LogOnceA(kLogError, kOther, 10, "lost %d", 1);  // other file
    EXPECT_EQ(g_rec[0].lines.size(), 4u);

    g_nowMs += 9999;
    LogOnceA(kLogError, kFile, 10, "lost %d", 1);  // still suppressed
    EXPECT_EQ(g_rec[0].lines.size(), 4u);
    g_nowMs += 1;
    LogOnceA(kLogError, kFile, 10, "lost %d", 1);  // 10 seconds on: logged again
    ASSERT_EQ(g_rec[0].lines.size(), 5u);
    EXPECT_EQ(g_rec[0].lines[4].first, kLogError);
    EXPECT_EQ(g_rec[0].lines[4].second, u"lost 1");

    LogOnceW(kLogDebug, kFile, 20, u"w %s", u"x");
    LogOnceW(kLogDebug, kFile, 20, u"w %s", u"x");
    EXPECT_EQ(g_rec[0].lines.size(), 6u);
}

TEST_F(LogTest, ThrottledTextIsNotFormattedTwice) {
    LogOnceA(kLogDebug, __FILE__, __LINE__, "%s", "100% sure %d");
    LogOnceW(kLogDebug, __FILE__, __LINE__, u"%s", u"50%s off");
    ASSERT_EQ(g_rec[0].lines.size(), 2u);
    EXPECT_EQ(g_rec[0].lines[0].second, u"100% sure %d");
    EXPECT_EQ(g_rec[0].lines[1].second, u"50%s off");
}

TEST_F(LogTest, ThrottleClockWraps) {
    g_nowMs = 0xFFFFF000u;
    LogOnceA(kLogDebug, __FILE__, 1, "wrap");
    g_nowMs = 0x00001000u;  // 8192 ms later across the wrap
    LogOnceA(kLogDebug, __FILE__, 1, "wrap");
    EXPECT_EQ(g_rec[0].lines.size(), 1u);
    g_nowMs += 2000;
    LogOnceA(kLogDebug, __FILE__, 1, "wrap");
    EXPECT_EQ(g_rec[0].lines.size(), 2u);
}

TEST_F(LogTest, NothingIsStoredWithoutReader) {
    LogPrintfA(kLogDebug, "before");
    LogQueueRec* reader = LogQueueOpen(kLogQueueFromHead);
    EXPECT_TRUE(pReadAll(reader).empty());
    LogQueueClose(reader);
}

TEST_F(LogTest, TailReaderSeesOnlyLaterLines) {
    LogQueueRec* tail = LogQueueOpen(0);
    LogPrintfA(kLogDebug, "one");
    LogPrintfA(kLogFatal, "two");
    uint32_t level = 99;
    const char16_t* text = LogQueueRead(tail, &level);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"one");
    EXPECT_EQ(level, kLogDebug);
    text = LogQueueRead(tail, &level);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"two");
    EXPECT_EQ(level, kLogFatal);
    EXPECT_EQ(LogQueueRead(tail, &level), nullptr);
    EXPECT_EQ(level, kLogNoLine);

    // A line logged after the end was reached is read next.
    LogPrintfA(kLogError, "three");
    text = LogQueueRead(tail, &level);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"three");
    EXPECT_EQ(level, kLogError);
    EXPECT_EQ(LogQueueRead(tail, &level), nullptr);
    LogQueueClose(tail);
}

TEST_F(LogTest, HeadReaderSeesEveryHeldLine) {
    LogQueueRec* keeper = LogQueueOpen(0);
    LogPrintfA(kLogDebug, "a");
    LogPrintfA(kLogDebug, "b");
    LogQueueRec* late = LogQueueOpen(0);
    LogQueueRec* head = LogQueueOpen(kLogQueueFromHead);
    LogPrintfA(kLogDebug, "c");
    EXPECT_EQ(pReadAll(head), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    EXPECT_EQ(pReadAll(late), (std::vector<std::u16string>{u"c"}));
    LogQueueClose(head);
    LogQueueClose(late);
    EXPECT_EQ(pReadAll(keeper), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    LogQueueClose(keeper);
}

TEST_F(LogTest, LinesLiveUntilEveryReaderPassedThem) {
    LogQueueRec* first = LogQueueOpen(0);
    LogQueueRec* second = LogQueueOpen(0);
    LogPrintfA(kLogDebug, "x");
    LogPrintfA(kLogDebug, "y");
    EXPECT_EQ(pReadAll(first).size(), 2u);
    // The second reader still sees both lines.
    EXPECT_EQ(pReadAll(second), (std::vector<std::u16string>{u"x", u"y"}));
    // Both passed: a new head reader sees nothing.
    LogQueueRec* probe = LogQueueOpen(kLogQueueFromHead);
    EXPECT_TRUE(pReadAll(probe).empty());
    LogQueueClose(probe);
    LogQueueClose(first);
    LogQueueClose(second);
}

TEST_F(LogTest, ReturnedTextStaysValidUntilNextRead) {
    LogQueueRec* reader = LogQueueOpen(0);
    LogQueueRec* other = LogQueueOpen(0);
    LogPrintfA(kLogDebug, "held");
    uint32_t level = 0;
    const char16_t* held = LogQueueRead(reader, &level);
    ASSERT_NE(held, nullptr);
    // The other reader passing the line and a trim must not free it.
    pReadAll(other);
    LogQueueTrim();
    EXPECT_EQ(std::u16string(held), u"held");
    LogQueueClose(other);
    EXPECT_EQ(std::u16string(held), u"held");
    EXPECT_EQ(LogQueueRead(reader, &level), nullptr);
    LogQueueClose(reader);
}

TEST_F(LogTest, ClosingTheLastReaderUnregistersTheQueueSink) {
    LogQueueRec* reader = LogQueueOpen(0);
    LogPrintfA(kLogDebug, "kept");
    LogQueueClose(reader);
    // The queue sink is gone: with four other sinks registered there is room
    // for exactly three more.
    LogAddSink(&pRecordingSink<1>);
    LogAddSink(&pRecordingSink<2>);
    LogAddSink(&pRecordingSink<3>);
    LogPrintfA(kLogDebug, "after");
    EXPECT_EQ(g_rec[3].lines.size(), 1u);
    LogRemoveSink(&pRecordingSink<1>);
    LogRemoveSink(&pRecordingSink<2>);
    LogRemoveSink(&pRecordingSink<3>);

    reader = LogQueueOpen(kLogQueueFromHead);
    EXPECT_TRUE(pReadAll(reader).empty());  // "kept" was freed on close
    LogQueueClose(reader);
}

TEST_F(LogTest, QueueKeepsOnlyTheNewestLines) {
    LogRemoveSink(&pRecordingSink<0>);
    LogQueueRec* keeper = LogQueueOpen(0);  // never reads, as start-up's reader
    const uint32_t total = kLogQueueMaxLines + 500;
    for (uint32_t i = 0; i < total; ++i) LogPrintfA(kLogDebug, "line %u", i);
    LogQueueRec* crash = LogQueueOpen(kLogQueueFromHead);
    std::vector<std::u16string> lines = pReadAll(crash);
    ASSERT_EQ(lines.size(), kLogQueueMaxLines);
    EXPECT_EQ(lines.front(), u"line 500");
    EXPECT_EQ(lines.back(), u"line 1499");
    LogQueueClose(crash);
    LogQueueClose(keeper);
}

TEST_F(LogTest, QueueBytesAreBounded) {
    LogRemoveSink(&pRecordingSink<0>);
    LogQueueRec* keeper = LogQueueOpen(0);
    std::string big(1000, 'b');
    for (int i = 0; i < 400; ++i) LogPrintfA(kLogDebug, "%03d%s", i, big.c_str());
    LogQueueRec* crash = LogQueueOpen(kLogQueueFromHead);
    std::vector<std::u16string> lines = pReadAll(crash);
    // Each record holds 1004 characters (2 bytes each) and a small header.
    EXPECT_LE(lines.size() * 2008, kLogQueueMaxBytes);
    EXPECT_GT(lines.size(), kLogQueueMaxBytes / 2100);
    EXPECT_EQ(lines.back().substr(0, 3), u"399");
    LogQueueClose(crash);
    LogQueueClose(keeper);
}

TEST_F(LogTest, BoundNeverDropsTheLineAReaderHolds) {
    LogRemoveSink(&pRecordingSink<0>);
    LogQueueRec* reader = LogQueueOpen(0);
    LogPrintfA(kLogDebug, "oldest");
    uint32_t level = 0;
    const char16_t* held = LogQueueRead(reader, &level);
    ASSERT_NE(held, nullptr);
    for (uint32_t i = 0; i < kLogQueueMaxLines + 10; ++i) LogPrintfA(kLogDebug, "n%u", i);
    EXPECT_EQ(std::u16string(held), u"oldest");
    // The reader goes on with the oldest line still held after "oldest".
    const char16_t* next = LogQueueRead(reader, &level);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(std::u16string(next), u"n11");
    LogQueueClose(reader);
}

TEST_F(LogTest, ManyThreadsLogIntoTheQueue) {
    LogRemoveSink(&pRecordingSink<0>);
    LogQueueRec* reader = LogQueueOpen(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) {
                LogPrintfA(kLogDebug, "t%d %d", t, i);
                LogOnceA(kLogDebug, __FILE__, __LINE__, "once %d", t);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    // 400 lines plus one throttled line per thread.
    EXPECT_EQ(pReadAll(reader).size(), 404u);
    LogQueueClose(reader);
}

// Each death test starts a process of its own (slow under Wine): few of them.
TEST(LogDeathTest, LevelFourIsFatal) {
    EXPECT_EXIT(LogPrintfA(4, "x"), testing::ExitedWithCode(1), "Assertion");
}

TEST(LogDeathTest, ClosingANullReaderIsFatal) {
    EXPECT_EXIT(LogQueueClose(nullptr), testing::ExitedWithCode(1), "Assertion");
}
