// The crash-report builder: header, system, thread, "LogQueue" and extra
// blocks, the line-feed rule and the cut at the end of the text area.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "Base/rtl/Log.h"
#include "client/core/EdError.h"

namespace {

// Exercises each block writer of the crash report on its own and compares the resulting text, CRLF
// endings included. Each test starts from a zeroed report, since the writers append at the
// report's length field, and most then read it back through one helper that also checks that
// field. Thread blocks get their memory and stack frames from a fake address space passed in as
// callbacks, so no real process state is read. The log queue and the added report information are
// shared by the whole process, so those tests handle their state explicitly.
std::unique_ptr<EdReport> pNewReport() {
    auto r = std::make_unique<EdReport>();
    std::memset(r.get(), 0, sizeof(EdReport));
    return r;
}

// Equal lengths mean the terminator sits exactly at the length field and no zero byte is embedded
// earlier.
std::string pText(const EdReport& r) {
    EXPECT_EQ(std::strlen(r.text), r.length);
    return std::string(r.text, r.length);
}

TEST(EdReportTest, HeaderAndHeads) {
    struct Case {
        uint32_t flags;
        const char* flagText;
    };
    // Both cases are needed because zero prints without the 0x prefix that other values get.
    for (Case c : {Case{0, "0"}, Case{1, "0x1"}}) {
        auto r = pNewReport();
        EdReportHeader(r.get(), EdReportTime{2024, 3, 7, 9, 5, 1}, c.flags);
        EXPECT_EQ(
            pText(*r),
            std::string("App: Zv.exe\r\nProgramId: 1\r\nBuild: 36652\r\nWhen: 3/7/2024 09:05:01\r\n"
                        "Flags: ") +
                c.flagText + "\r\n\r\n");
    }
    auto r = pNewReport();
    // A null text leaves the assertion line empty, and a null file prints EdError in place of the
    // file name. Both heads go into one report, which shows that the second is appended.
    EdReportAssertionHead(r.get(), nullptr, nullptr, 77);
    EdReportAssertionHead(r.get(), "Out of memory", "Mem.cpp", -3);
    EXPECT_EQ(pText(*r),
              "*--> Crash <--*\r\nAssertion: \r\nEdError(77)\r\n"
              "*--> Crash <--*\r\nAssertion: Out of memory\r\nMem.cpp(-3)\r\n");

    auto e = pNewReport();
    // The first flag decides whether the memory line appears at all, the second chooses "written"
    // over "read".
    EdReportExceptionHead(e.get(), 0xC0000005, true, true, 0x1234);
    EdReportExceptionHead(e.get(), 0xC0000005, true, false, 0x10);
    EdReportExceptionHead(e.get(), 0xC0000094, false, false, 0);
    EXPECT_EQ(pText(*e),
              "*--> Crash <--*\r\nException: c0000005 \r\nMemory at address 00001234 could not be "
              "written\r\n"
              "*--> Crash <--*\r\nException: c0000005 \r\nMemory at address 00000010 could not be "
              "read\r\n"
              "*--> Crash <--*\r\nException: c0000094 \r\n");
}

TEST(EdReportTest, SystemBlock) {
    auto r = pNewReport();
    // The signature 0x6EA prints as 6:14:10, one hex digit each for 6, E and A. The version 0x0105
    // has its major number in the low byte, giving 5.1.
    EdReportSystemInfo info{"HOST", "10.0.0.2 127.0.0.1",
                            4,      {'G', 'e', 'n', 'u', 'i', 'n', 'e', 'I', 'n', 't', 'e', 'l'},
                            0x6EA,  0x0105};
    EdReportSystem(r.get(), info);
    EXPECT_EQ(pText(*r),
              "*--> System <--*\r\nName: HOST\r\nIpAddr: 10.0.0.2 127.0.0.1\r\n"
              "Processors: 4 [GenuineIntel:6:14:10]\r\nOSVersion: 5.1\r\n\r\n");
}

TEST(EdReportTest, LineFeedsWithoutCarriageReturnBecomeSpaces) {
    auto r = pNewReport();
    // The carriage return and the line feed arrive in separate calls, so they do not count as a
    // pair and the line feed becomes a space. The rule also covers text inserted by %s, as "x\ny"
    // shows.
    EdReportPrintf(r.get(), "a\r");
    EdReportPrintf(r.get(), "\nb\nc\r\nd%s", "x\ny");
    EXPECT_EQ(pText(*r), "a\r b c\r\ndx y");
}

TEST(EdReportTest, TextIsCutAtTheEndOfTheArea) {
    auto r = pNewReport();
    std::string big(1000, 'x');
    for (int i = 0; i < 600; ++i) EdReportPrintf(r.get(), "%s", big.c_str());
    EXPECT_EQ(r->length, kEdReportTextSize - 1);
    EXPECT_EQ(r->text[kEdReportTextSize - 1], 0);
    EdReportPrintf(r.get(), "more");
    EXPECT_EQ(r->length, kEdReportTextSize - 1);

    auto a = pNewReport();
    // Only the length is moved and the text before it stays zero, so the result is read from the
    // offset and not through pText.
    a->length = kEdReportTextSize - 20;
    const char bytes[20] = {'A', 0x01, '~', 0x7F};
    EdReportAscii(a.get(), bytes, 20);  // would reach the end: nothing
    EXPECT_EQ(a->length, kEdReportTextSize - 20);
    // Four bytes fit with room for the terminator. 0x01 and 0x7F are not printable and become
    // dots.
    EdReportAscii(a.get(), bytes, 4);
    EXPECT_EQ(std::string(a->text + kEdReportTextSize - 20), "A.~.");
}

// A fake address space: rows present in the map are readable.
struct FakeMemory {
    std::map<uintptr_t, uint8_t> bytes;
    void Fill(uintptr_t at, uint32_t n, uint8_t first) {
        for (uint32_t i = 0; i < n; ++i) bytes[at + i] = static_cast<uint8_t>(first + i);
    }
    // One missing byte fails the whole read, so a row counts as readable only when all its bytes
    // are in the map.
    static bool Read(void* user, uintptr_t addr, void* out, uint32_t size) {
        auto* m = static_cast<FakeMemory*>(user);
        for (uint32_t i = 0; i < size; ++i) {
            auto it = m->bytes.find(addr + i);
            if (it == m->bytes.end()) return false;
            static_cast<uint8_t*>(out)[i] = it->second;
        }
        return true;
    }
    // The first frame repeats eip and ebp from the context, so the Trace text also shows that the
    // registers reach the walker.
    static uint32_t Walk(void*, const EdThreadContext& c, EdStackFrame* frames, uint32_t max) {
        frames[0] = {c.eip, c.ebp, 0x401234, {1, 2, 3, 4}};
        frames[1] = {0x401234, 0x2000, 0, {5, 6, 7, 8}};
        return max < 2 ? max : 2;
    }
};

TEST(EdReportTest, ThreadBlock) {
    FakeMemory m;
    m.Fill(0x1000 - 32, 32, 0x41);  // rows -32 and -16 of eax; +0 and later unreadable
    m.Fill(0x5000 - 32, 32, 0x30);  // the first two code rows
    m.Fill(0x5000 + 16, 16, 0x00);  // code row +16 (rows 0 and +32.. unreadable)
    m.Fill(0x8000, 32, 0x61);       // two stack rows, then a gap
    m.Fill(0x8030, 16, 0x61);       // after the gap: never dumped
    EdThreadContext c{};
    c.eax = 0x1003;  // rounded down to 0x1000
    c.eip = 0x5000;
    c.esp = 0x8000;
    c.ebp = 0x9000;
    c.cs = 0x23;
    c.efl = 0x246;
    EdThreadOps ops{FakeMemory::Read, FakeMemory::Walk, &m};
    auto r = pNewReport();
    EdReportThread(r.get(), u"Main", 0xfffffffe, c, true, ops);
    std::string t = pText(*r);

    EXPECT_EQ(t.find("*--> MainThread 0xfffffffe <--*\r\neax=00001003 ebx=00000000"), 0u) << t;
    EXPECT_NE(t.find("eip=00005000 esp=00008000 ebp=00009000\r\ncs=0023 ss=0000"),
              std::string::npos);
    EXPECT_NE(t.find("efl=00000246\r\n\r\n"), std::string::npos);
    // Row addresses have pointer width, so a 64-bit build shows eight more zeros. Register values
    // and trace fields keep eight digits in both.
    const std::string p = sizeof(void*) == 4 ? "" : "00000000";
    // Memory is shown as little-endian words: the bytes 41 42 43 44 read 44434241.
    EXPECT_NE(t.find("eax-32 " + p + "00000FE0  44434241 48474645 4c4b4a49 504f4e4d \r\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("eax-16 " + p + "00000FF0  "), std::string::npos);
    EXPECT_EQ(t.find("eax +0"), std::string::npos);    // unreadable rows are skipped
    EXPECT_EQ(t.find("ebx"), t.find("ebx=00000000"));  // no memory rows for the others

    EXPECT_NE(t.find("*--> Code <--*\r\n" + p +
                     "00004FE0  30313233 34353637 38393a3b 3c3d3e3f  0123456789:;<=>?\r\n"),
              std::string::npos)
        << t;
    // The unreadable row at 0x5000 is skipped and the dump goes on at 0x5010, unlike the stack
    // dump, which ends at a gap.
    EXPECT_NE(
        t.find(p +
               "00005010  00010203 04050607 08090a0b 0c0d0e0f  ................\r\n\r\n*--> Trace"),
        std::string::npos)
        << t;
    EXPECT_NE(t.find("*--> Trace <--*\r\nPc:00005000 Fr:00009000 Rt:00401234 Arg:00000001 00000002 "
                     "00000003 00000004 "
                     "\r\nPc:00401234 Fr:00002000 Rt:00000000 Arg:00000005 00000006 00000007 "
                     "00000008 \r\n\r\n"),
              std::string::npos)
        << t;
    // The last two bytes, 0x7F and 0x80, lie outside printable ASCII and show as dots.
    EXPECT_NE(t.find("*--> Stack <--*\r\n" + p +
                     "00008000  64636261 68676665 6c6b6a69 706f6e6d abcdefghijklmnop\r\n" + p +
                     "00008010  74737271 78777675 7c7b7a79 807f7e7d qrstuvwxyz{|}~..\r\n\r\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("00008030"), std::string::npos);  // the dump stops at the first unreadable row
    EXPECT_EQ(t.substr(t.size() - 4), "\r\n\r\n");

    auto n = pNewReport();
    EdReportThread(n.get(), u"", 0x10, c, false, ops);
    std::string u = pText(*n);
    EXPECT_EQ(u.find("eax-32"), std::string::npos);
    // Without the register memory rows their closing line break remains, hence the third CRLF
    // before the Code heading.
    EXPECT_NE(u.find("efl=00000246\r\n\r\n\r\n*--> Code <--*"), std::string::npos);
}

TEST(EdReportTest, LogQueueBlockSkipsRecentRepeats) {
    LogQueueRec* keep = LogQueueOpen(0);  // the queue holds lines while a reader is open
    // The second "alpha" has only "beta" in between and the second "eps" follows directly, so both
    // are dropped. The line starting with g is logged as an error to show that the level is
    // printed in front, as (2).
    for (const char* line :
         {"alpha", "beta", "alpha", "gamma", "delta", "eps", "eps", "alpha", "two\nlines"})
        LogPrintfA(line[0] == 'g' ? kLogError : kLogDebug, "%s", line);
    auto r = pNewReport();
    EdReportLogQueue(r.get());
    LogQueueClose(keep);
    std::string t = pText(*r);
    EXPECT_EQ(t.find("*--> LogQueue <--*\r\n"), 0u);
    // "alpha" again after four other lines is written again.
    EXPECT_NE(t.find("(0) alpha\r\n(0) beta\r\n(2) gamma\r\n(0) delta\r\n(0) eps\r\n(0) "
                     "alpha\r\n(0) two lines\r\n\r\n"),
              std::string::npos)
        << t;
}

TEST(EdReportTest, ExtraInformationFollowsWithItsOwnHeadings) {
    auto r = pNewReport();
    EdReportExtraInfo(r.get());
    // Copied before the next addition, because earlier tests in the same process may have left
    // information there. Only the part after this prefix belongs to this test.
    std::string before = EdGetReportInfo();
    EdAddReportInfo("Open files", "a.dat\nb.dat");
    std::string added = std::string(EdGetReportInfo()).substr(before.size());
    EXPECT_EQ(added, "*--> Open files <--*\r\na.dat b.dat\r\n");
    auto full = pNewReport();
    EdReportPrintf(full.get(), "x");
    EdReportExtraInfo(full.get());
    // The stored text follows the "x" directly, with no separator added.
    EXPECT_EQ(pText(*full), "x" + before + added);
}

}  // namespace
