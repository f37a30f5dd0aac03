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

std::u16string pWide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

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
    EXPECT_NE(report.find("App: Zv.exe\r\nProgramId: 1\r\nBuild: 36652\r\nWhen: "), std::string::npos);
    EXPECT_NE(report.find("*--> System <--*\r\nName: "), std::string::npos);
    EXPECT_NE(report.find("*--> Thread 0xfffffffe <--*\r\neax="), std::string::npos);
    EXPECT_NE(report.find("*--> Code <--*\r\n"), std::string::npos);
    EXPECT_NE(report.find("*--> Trace <--*\r\n"), std::string::npos);
    EXPECT_NE(report.find("*--> Stack <--*\r\n"), std::string::npos);
    EXPECT_NE(report.find("*--> LogQueue <--*\r\n(2) before the crash\r\n"), std::string::npos) << report;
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
        [](int code) { return code != 0; }, "");
    std::string report = pRead(dir + "\\Halvoric.log");
    EXPECT_EQ(report.find("*--> Crash <--*\r\nException: c0000005 \r\nMemory at address 00000010 could not be written\r\n"),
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
    EdShowCrashDialog("Zv.exe", "Assertion", "a\\b.cpp", 3, kEdReportTextSize, "the report\r\n.\r\n");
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
    EXPECT_NE(r.message.find("Subject: Error:Assertion Zv.exe (b.cpp:3) (notes)\r\n"), std::string::npos);
    EXPECT_NE(r.message.find("the report\r\n..\r\n\r\n*--> Email from <--*\r\n"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("User notes:\r\nit crashed\r\n"), std::string::npos);
}

TEST(EdMailWinTest, UnreachableEndpointFails) {
    uint32_t result = 0;
    // A loopback port that nothing listens on.
    EdMailStart("Zv.exe", "127.0.0.1:1", "Assertion", "f.cpp", 1, "", kEdReportTextSize, "text", true, false,
                &result);
    EXPECT_EQ(result, 1u);
}

}  // namespace
