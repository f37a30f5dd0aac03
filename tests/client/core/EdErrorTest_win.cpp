// The crash reporter on Windows: a failed assertion and an access violation
// in a child process write the report file and the minidump and end the
// process; a breakpoint is stepped over; the report mail goes over Winsock
// only when the dialog's answer says so.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "SmtpTestServer.h"
#include "client/core/EdError.h"
#include "client/core/EdMail.h"
#include "platform/ExeThread.h"

namespace {

std::string pTempDir(const char* leaf) {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + leaf;
    CreateDirectoryA(dir.c_str(), nullptr);
    DeleteFileA((dir + "\\Halvoric.log").c_str());
    DeleteFileA((dir + "\\Crash.dmp").c_str());
    return dir;
}

std::u16string pWide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string pRead(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Declines to send; the report was shown to it.
void pDecline(const char*, const char* report, EdDialogAnswer* answer) {
    answer->send = report == nullptr;  // never true: the report is always there
}

// Runs in the child: the reporter of a real start-up, a headless dialog.
void pChildSetUp(const std::string& dir) {
    ExeSetUserDir(pWide(dir).c_str());
    EdSetDialogHook(pDecline);
    EdErrorInstall();
    LogQueueOpen(0);
    LogPrintfA(kLogError, "before the crash");
    EdAddReportInfo("Open files", "a.dat");
}

TEST(EdErrorDeathTest, AssertionWritesReportAndMinidumpAndExitsWithOne) {
    std::string dir = pTempDir("zv_ed_assert");
    EXPECT_EXIT(
        {
            pChildSetUp(dir);
            ASSERTMSG(1 + 1 == 3, "Out of memory");
        },
        testing::ExitedWithCode(1), "Assertion: Out of memory");
    std::string report = pRead(dir + "\\Halvoric.log");
    EXPECT_EQ(report.find("*--> Crash <--*\r\nAssertion: Out of memory\r\n"), 0u) << report;
    EXPECT_NE(report.find("EdErrorTest_win.cpp("), std::string::npos);
    EXPECT_NE(report.find("App: Zv.exe\r\nProgramId: 1\r\nBuild: 36652\r\nWhen: "),
              std::string::npos);
    EXPECT_NE(report.find("*--> System <--*\r\nName: "), std::string::npos);
    EXPECT_NE(report.find("*--> Thread 0xfffffffe <--*\r\neax="), std::string::npos);
    EXPECT_NE(report.find("*--> Code <--*\r\n"), std::string::npos);
    EXPECT_NE(report.find("*--> Trace <--*\r\n"), std::string::npos);
    EXPECT_NE(report.find("*--> Stack <--*\r\n"), std::string::npos);
    EXPECT_NE(report.find("*--> LogQueue <--*\r\n(2) before the crash\r\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\r\n*--> Open files <--*\r\na.dat\r\n"), std::string::npos);
    WIN32_FILE_ATTRIBUTE_DATA dump;
    ASSERT_TRUE(GetFileAttributesExA((dir + "\\Crash.dmp").c_str(), GetFileExInfoStandard, &dump));
    EXPECT_GT(dump.nFileSizeLow, 0u);
}

TEST(EdErrorDeathTest, NullFileReportsEdError) {
    std::string dir = pTempDir("zv_ed_null");
    EXPECT_EXIT(
        {
            pChildSetUp(dir);
            EdAssertFailed("", nullptr, 55);
        },
        testing::ExitedWithCode(1), "");
    std::string report = pRead(dir + "\\Halvoric.log");
    EXPECT_EQ(report.find("*--> Crash <--*\r\nAssertion: \r\nEdError(55)\r\n"), 0u) << report;
}

TEST(EdErrorDeathTest, AccessViolationOnWriteIsReported) {
    std::string dir = pTempDir("zv_ed_av");
    EXPECT_EXIT(
        {
            pChildSetUp(dir);
            volatile uintptr_t where = 0x10;
            *reinterpret_cast<volatile int*>(where) = 1;
        },
        testing::ExitedWithCode(static_cast<int>(EXCEPTION_ACCESS_VIOLATION)), "");
    std::string report = pRead(dir + "\\Halvoric.log");
    EXPECT_EQ(report.find("*--> Crash <--*\r\nException: c0000005 \r\nMemory at address 00000010 "
                          "could not be written\r\n"),
              0u)
        << report;
    EXPECT_NE(report.find("*--> LogQueue <--*"), std::string::npos);
}

TEST(EdErrorDeathTest, BreakpointIsSteppedOver) {
    std::string dir = pTempDir("zv_ed_bp");
    EXPECT_EXIT(
        {
            pChildSetUp(dir);
            asm volatile("int3");
            std::fflush(stderr);
            ExitProcess(7);
        },
        testing::ExitedWithCode(7), "");
    EXPECT_EQ(GetFileAttributesA((dir + "\\Halvoric.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

// ---- The trace of a failed check three calls deep ----

// Text symbols of this test program, listed by the build beside it (nm -n).
struct ISymbol {
    uint64_t addr;
    std::string name;
};

std::vector<ISymbol> pSymbols() {
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::ifstream f(std::string(exe) + ".syms");
    std::vector<ISymbol> out;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string addr, type, name;
        if (!(in >> addr >> type >> name) || (type != "T" && type != "t")) continue;
        out.push_back({std::stoull(addr, nullptr, 16), name});
    }
    return out;
}

// [start, end) of the named function: up to the next text symbol.
bool pRange(const std::vector<ISymbol>& syms, const std::string& name, uint64_t* start,
            uint64_t* end) {
    for (size_t i = 0; i + 1 < syms.size(); ++i) {
        // 32-bit symbols carry a leading underscore.
        if (syms[i].name != name && syms[i].name != "_" + name) continue;
        *start = syms[i].addr;
        size_t j = i + 1;
        while (j < syms.size() && syms[j].addr == *start) ++j;
        if (j == syms.size()) return false;
        *end = syms[j].addr;
        return true;
    }
    return false;
}

// The function holding addr (the last text symbol at or below it).
std::string pOwner(const std::vector<ISymbol>& syms, uint64_t addr) {
    std::string owner;
    for (const ISymbol& s : syms) {
        if (s.addr > addr) break;
        owner = s.name;
    }
    return owner;
}

// The values after "Pc:" in the report's Trace block, innermost first.
std::vector<uint64_t> pTracePcs(const std::string& report) {
    std::vector<uint64_t> pcs;
    size_t at = report.find("*--> Trace <--*\r\n");
    size_t end = report.find("*--> Stack <--*", at);
    while (at != std::string::npos && (at = report.find("Pc:", at)) != std::string::npos &&
           at < end) {
        pcs.push_back(std::stoull(report.substr(at + 3, 16), nullptr, 16));
        at += 3;
    }
    return pcs;
}

uint64_t pRegister(const std::string& report, const char* name) {
    size_t at = report.find(std::string(name) + "=");
    return at == std::string::npos ? 0 : std::stoull(report.substr(at + 4, 16), nullptr, 16);
}

}  // namespace

// Three calls in a row that end in a failed check; none can be inlined,
// cloned or turned into a jump, so each keeps a frame of its own.
extern "C" {
__attribute__((noinline, noclone)) int ZvTraceDepth3(volatile int* v) {
    ASSERTMSG(*v == 3, "three calls deep");
    return *v + 3;
}
__attribute__((noinline, noclone)) int ZvTraceDepth2(volatile int* v) {
    int r = ZvTraceDepth3(v);
    *v = r;
    return r + 2;
}
__attribute__((noinline, noclone)) int ZvTraceDepth1(volatile int* v) {
    int r = ZvTraceDepth2(v);
    *v = r;
    return r + 1;
}
}

namespace {

TEST(EdErrorDeathTest, AssertionReportWalksFromTheFailedCheck) {
    std::string dir = pTempDir("zv_ed_trace");
    const std::string where = dir + "\\where.txt";
    EXPECT_EXIT(
        {
            pChildSetUp(dir);
            // The child's own address of the first function: the parent
            // relates the symbol list to where the program was loaded.
            FILE* f = std::fopen(where.c_str(), "w");
            std::fprintf(
                f, "%llx\n",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&ZvTraceDepth1)));
            std::fclose(f);
            volatile int v = 1;
            ZvTraceDepth1(&v);
        },
        testing::ExitedWithCode(1), "three calls deep");
    std::string report = pRead(dir + "\\Halvoric.log");
    std::vector<ISymbol> syms = pSymbols();
    ASSERT_FALSE(syms.empty()) << "no symbol list beside the test program";
    uint64_t loaded = std::stoull(pRead(where), nullptr, 16);
    uint64_t start[3], end[3];
    const char* const names[3] = {"ZvTraceDepth3", "ZvTraceDepth2", "ZvTraceDepth1"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(pRange(syms, names[i], &start[i], &end[i])) << names[i];
    const uint64_t shift = loaded - start[2];

    // The registers describe the assertion routine or the handler it calls,
    // not the start-up of the C runtime.
    std::string owner = pOwner(syms, pRegister(report, "eip") - shift);
    EXPECT_TRUE(owner.find("EdAssertFailed") != std::string::npos ||
                owner.find("pAssertReport") != std::string::npos)
        << owner << "\n"
        << report;

    // The trace walks through the three functions, innermost first. A
    // return address may sit just past its call at the function's end.
    std::vector<uint64_t> pcs = pTracePcs(report);
    size_t next = 0;
    for (int i = 0; i < 3; ++i) {
        while (next < pcs.size() &&
               !(pcs[next] - 1 - shift >= start[i] && pcs[next] - 1 - shift < end[i]))
            ++next;
        EXPECT_LT(next, pcs.size()) << names[i] << " not in the trace\n" << report;
    }
}

// ---- The minidump of a stack overflow ----

__attribute__((noinline)) int pRecurse(volatile uint8_t* previous, int depth) {
    volatile uint8_t block[4096];
    block[0] = static_cast<uint8_t>(previous ? previous[0] + 1 : 0);
    if (depth < 0) return 0;  // never: the stack runs out first
    return pRecurse(block, depth + 1) + block[100];
}

TEST(EdErrorDeathTest, StackOverflowDumpNamesTheThreadThatOverflowed) {
    std::string dir = pTempDir("zv_ed_overflow");
    const std::string idFile = dir + "\\thread.txt";
    EXPECT_EXIT(
        {
            pChildSetUp(dir);
            FILE* f = std::fopen(idFile.c_str(), "w");
            std::fprintf(f, "%lu\n", static_cast<unsigned long>(GetCurrentThreadId()));
            std::fclose(f);
            pRecurse(nullptr, 0);
        },
        // The process ends with the exception's code after the report.
        testing::ExitedWithCode(static_cast<int>(EXCEPTION_STACK_OVERFLOW)), "");
    const uint32_t overflowed = static_cast<uint32_t>(std::stoul(pRead(idFile)));
    std::string report = pRead(dir + "\\Halvoric.log");
    EXPECT_EQ(report.find("*--> Crash <--*\r\nException: c00000fd "), 0u) << report;

    // MINIDUMP_HEADER, then the stream directory: type, size, offset.
    std::string dump = pRead(dir + "\\Crash.dmp");
    ByteReader header(dump.data(), dump.size());
    ASSERT_EQ(header.U32(), 0x504D444Du);  // "MDMP"
    header.U32();
    const uint32_t streams = header.U32();
    const uint32_t directory = header.U32();
    ASSERT_TRUE(header.Ok());
    ASSERT_LE(directory, dump.size());
    ByteReader entries(dump.data() + directory, dump.size() - directory);
    bool found = false, listed = false;
    for (uint32_t i = 0; i < streams && entries.Ok(); ++i) {
        const uint32_t type = entries.U32(), size = entries.U32(), offset = entries.U32();
        ASSERT_TRUE(entries.Ok());
        ASSERT_LE(offset, dump.size());
        ASSERT_LE(size, dump.size() - offset);
        ByteReader s(dump.data() + offset, size);
        if (type == 6) {  // exception stream: thread id, alignment, MINIDUMP_EXCEPTION
            const uint32_t thread = s.U32();
            s.U32();
            const uint32_t code = s.U32();
            ASSERT_TRUE(s.Ok());
            EXPECT_EQ(thread, overflowed);
            EXPECT_EQ(code, 0xC00000FDu);
            found = true;
        } else if (type == 3) {  // thread list: count, then 48-byte records led by the id
            const uint32_t count = s.U32();
            for (uint32_t t = 0; t < count && s.Ok(); ++t) {
                if (s.U32() == overflowed) listed = true;
                s.Skip(44);
            }
            EXPECT_TRUE(s.Ok());
        }
    }
    EXPECT_TRUE(found) << "no exception stream";
    EXPECT_TRUE(listed) << "the overflowed thread is not in the thread list";
}

// Agrees to send, with notes, and records that it was asked.
int s_asked;
void pAgree(const char* title, const char*, EdDialogAnswer* answer) {
    ++s_asked;
    answer->send = true;
    answer->includeAddress = false;
    std::snprintf(answer->notes, sizeof answer->notes, "%s", "it crashed");
}

TEST(EdMailWinTest, MailGoesOverWinsockOnlyWhenTheAnswerSaysSo) {
    SmtpTestOptions o;
    o.preamble = true;
    SmtpTestServer server(o);
    ASSERT_TRUE(server.Ok());
    EdMailConfig saved = EdMailGetConfig();
    EdMailConfig c = saved;
    std::snprintf(c.endpoint, sizeof c.endpoint, "127.0.0.1:%u", server.Port());
    std::snprintf(c.recipients, sizeof c.recipients, "%s", "one@zv.test;two@zv.test");
    c.timeLimitMs = 5000;
    EdMailSetConfig(c);

    // Declined: no connection at all.
    EdSetDialogHook(pDecline);
    EdShowCrashDialog("Zv.exe", "Assertion", "a\\b.cpp", 3, kEdReportTextSize, "text");
    // Agreed: the mail goes on the calling thread.
    EdSetDialogHook(pAgree);
    EdShowCrashDialog("Zv.exe", "Assertion", "a\\b.cpp", 3, kEdReportTextSize,
                      "the report\r\n.\r\n");
    EdSetDialogHook(nullptr);
    EdMailSetConfig(saved);

    ASSERT_TRUE(server.Wait(10000));
    const SmtpTestResult& r = server.Result();
    EXPECT_EQ(s_asked, 1);
    EXPECT_TRUE(r.gotPreamble);
    EXPECT_EQ(r.preambleByte, 0x08);
    ASSERT_EQ(r.commands.size(), 6u);
    EXPECT_EQ(r.commands[2], "rcpt to:<one@zv.test>");
    EXPECT_EQ(r.commands[3], "rcpt to:<two@zv.test>");
    EXPECT_NE(r.message.find("Subject: Error:Assertion Zv.exe (b.cpp:3) (notes)\r\n"),
              std::string::npos);
    EXPECT_NE(r.message.find("the report\r\n..\r\n\r\n*--> Email from <--*\r\n"), std::string::npos)
        << r.message;
    EXPECT_NE(r.message.find("User notes:\r\nit crashed\r\n"), std::string::npos);
}

TEST(EdMailWinTest, UnreachableEndpointFails) {
    uint32_t result = 0;
    // A loopback port that nothing listens on.
    EdMailStart("Zv.exe", "127.0.0.1:1", "Assertion", "f.cpp", 1, "", kEdReportTextSize, "text",
                true, false, &result);
    EXPECT_EQ(result, 1u);
}

}  // namespace
